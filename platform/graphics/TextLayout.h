#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextAttributes.h"

#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace Platform {

// The one place where text meets the system's text layout (Pango over Cairo). A font names the
// face the design was made with; characters that face lacks are drawn from whichever installed
// font has them (fontconfig's fallback), runs of right-to-left scripts are put in display order,
// and lines break where Unicode's line-breaking rules allow (between words; between characters
// of scripts written without spaces).
//
// Measuring lays text out for a context with the identity transform, so that a size does not
// depend on the scale a view is later drawn at; drawing lays it out again for the context drawn
// into. Lines are as high as the font's own ascender and descender say, whatever a fallback
// font needs, so that a name in another script keeps the layout of a Latin one.
class TextLayout {
public:
    struct Metrics {
        double ascender = 0;  // above the baseline, positive
        double descender = 0; // below the baseline, negative
    };
    static Metrics metrics(Font const& font);

    // The width of the text's widest line, without wrapping.
    static double width(std::string_view text, Font const& font);
    // The text broken into lines no wider than `width` where it can be (a word wider than the
    // width stays whole on its own line); infinite: at line feeds only. Spaces at a break are
    // dropped.
    static std::vector<std::string> lines(std::string_view text, double width, Font const& font);
    // Characters that no installed font can draw, which show as boxes.
    static int unknownGlyphCount(std::string_view text, Font const& font);
    // Each character (each grapheme: a letter with its accents, an emoji sequence) of a one-line
    // text and the box it takes as laid out, in logical order, from the line's left end and its
    // top (the font's line: ascender above the baseline, descender below).
    struct Character {
        std::string text;
        Rect box;
    };
    static std::vector<Character> characters(std::string_view text, Font const& font);

    // Draws one line with its baseline starting at `baseline` in the context's current source.
    // A line wider than `room` is cut with an ellipsis where `truncation` says.
    static void drawLine(cairo_t* cr, std::string_view line, Point baseline, Font const& font, double room,
                         Truncation truncation);
};

} // namespace Platform
