/*
 * Writes text as a one-line double-quoted literal. appendQuotedText escapes quotes, backslashes,
 * line breaks and tabs by name, and hands any other control byte to appendControl in the chosen
 * style. quotedForLog uses it in Hex style, and first cuts a long text back to the start of a
 * UTF-8 character and appends its full length.
 */
#include "platform/foundation/QuotedText.h"

namespace Platform {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

void appendControl(std::string& out, unsigned char byte, ControlEscape style) {
    if (style == ControlEscape::Hex) {
        out += "\\x";
        out += kLowerHex[byte >> 4];
        out += kLowerHex[byte & 0xf];
    } else {
        out += "\\u00";
        out += kUpperHex[byte >> 4];
        out += kUpperHex[byte & 0xf];
    }
}

bool isEscapedControl(unsigned char byte, ControlEscape style) {
    // DEL counts only in Hex style; bytes from 0x80 up never match, so UTF-8 passes whole.
    return byte < 0x20 || (byte == 0x7f && style == ControlEscape::Hex);
}

} // namespace

void appendQuotedText(std::string& out, std::string_view text, ControlEscape style) {
    out += '"';
    for (char c : text) {
        auto const byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (isEscapedControl(byte, style))
                appendControl(out, byte, style);
            else
                out += c;
        }
    }
    out += '"';
}

std::string quotedForLog(std::string_view text, std::size_t maximumBytes) {
    if (text.size() <= maximumBytes) {
        std::string out;
        appendQuotedText(out, text, ControlEscape::Hex);
        return out;
    }
    // Back to the first byte of the character the cut falls in (UTF-8 continuation bytes are
    // 10xxxxxx).
    std::size_t cut = maximumBytes;
    // text is longer than maximumBytes here, so text[cut] is in range. For "abcdé" with maximum 5,
    // é takes bytes 4 and 5, and byte 5 is a continuation byte, so the cut moves back to 4 and
    // keeps "abcd".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string out;
    appendQuotedText(out, text.substr(0, cut), ControlEscape::Hex);
    out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

} // namespace Platform
