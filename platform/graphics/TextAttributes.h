#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace Platform {

// Numbered as the phone's paragraph alignments.
enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// How a line wider than its room ends: whole (running past the room), or cut at its tail or in
// its middle with an ellipsis.
enum class Truncation { None, Tail, Middle };

// The attributes of drawn text: font, foreground colour, the paragraph's alignment and what
// becomes of a line too wide for its room.
struct TextAttributes {
    Font font = Font::systemFont(Font::systemFontSize());
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::Left;
    Truncation truncation = Truncation::None;
};

} // namespace Platform
