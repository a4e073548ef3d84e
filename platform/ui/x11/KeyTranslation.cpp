/*
 * Turns X key symbols into UTF-8 text and key events into calls on the keyboard input.
 * textForKeysym keeps only printable code points and encodes them through appendUtf8. applyKey
 * handles Alt and the editing keys by their symbol, and otherwise inserts whatever text the caller
 * passes.
 */
#include "platform/ui/x11/KeyTranslation.h"

#include "platform/ui/KeyboardInput.h"

#include <X11/keysym.h>

namespace Platform::X11 {

namespace {

// Picks one to four bytes by the code point's size. The callers pass nothing above 0x10FFFF and no
// surrogate. Example: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string textForKeysym(unsigned long keysym)
{
    std::string text;
    // Printable ASCII and upper Latin-1 map to themselves; control codes 0x00–0x1F and 0x7F–0x9F
    // give nothing.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        appendUtf8(text, keysym);
    else if (keysym >= 0x1000000 && keysym <= 0x110FFFF) {
        // Example: keysym 0x10020AC gives code point 0x20AC, encoded in three bytes.
        unsigned long const cp = keysym - 0x1000000;
        bool const surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (cp >= 0x20 && !surrogate && !(cp >= 0x7F && cp < 0xA0))
            appendUtf8(text, cp);
    }
    return text;
}

void applyKey(KeyboardInput& keyboard, unsigned long keysym, std::string_view text, bool pressed, bool control)
{
    // Alt is tracked on release as well as press, ahead of the release check below, so the input
    // knows whether it is still held.
    if (keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L || keysym == XK_Meta_R) {
        keyboard.setAltDown(pressed);
        return;
    }
    // Releases of every other key do nothing.
    if (!pressed)
        return;
    switch (keysym) {
    case XK_BackSpace: keyboard.deleteBackward(); return;
    case XK_Delete:
    case XK_KP_Delete: keyboard.deleteForward(); return;
    case XK_Left:
    case XK_KP_Left: keyboard.moveCaret(TextField::CaretMove::Left); return;
    case XK_Right:
    case XK_KP_Right: keyboard.moveCaret(TextField::CaretMove::Right); return;
    case XK_Home:
    case XK_KP_Home: keyboard.moveCaret(TextField::CaretMove::Start); return;
    case XK_End:
    case XK_KP_End: keyboard.moveCaret(TextField::CaretMove::End); return;
    case XK_Return:
    case XK_KP_Enter: keyboard.enter(); return;
    case XK_Escape: keyboard.escape(); return;
    default: break;
    }
    // Without Control, any key not named above inserts its text, which may be empty.
    if (!control) {
        keyboard.insertText(text);
        return;
    }
    // With Control, only A acts; other Control combinations are dropped without typing.
    if (keysym == XK_a || keysym == XK_A)
        keyboard.selectAll();
}

} // namespace Platform::X11
