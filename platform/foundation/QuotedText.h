#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// How a control character other than \n, \r and \t is written inside quotes.
enum class ControlEscape {
    Hex,     // \xhh in lower-case hex; DEL (0x7f) too
    Unicode, // \u00HH in upper-case hex, as Turtle and JSON read it; DEL stays as it is
};

// Appends text between double quotes with quotes and backslashes escaped, line breaks and tabs
// as \n, \r and \t, and every other control character in the given style, so that the literal
// stays on one line and reads back to the same bytes. Bytes from 0x80 up (UTF-8) pass unchanged.
void appendQuotedText(std::string& out, std::string_view text, ControlEscape style);

// A text that came from outside, for one log line: quoted as above (Hex style) and, beyond
// `maximumBytes`, cut at a character boundary and followed by how long it was, so that a huge or
// multi-line text can never flood the log or forge lines of its own.
std::string quotedForLog(std::string_view text, std::size_t maximumBytes = 200);

} // namespace Platform
