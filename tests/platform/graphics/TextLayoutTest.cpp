// Text through the text layout: names in every script the fonts of the project's dependencies
// cover are drawn with real glyphs (none unknown, ink in every character's box), in the line
// of the designed face; lines break between words and between characters of scripts written
// without spaces; a line cut to its room ends in an ellipsis inside the room.

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Platform;

namespace {

struct Name {
    char const* script;
    char const* text;
};

// Names as a musician might type them, one per script, and one that mixes them.
Name const names[] = {
    {"Latin with accents", "Crème Brûlée Ñandú Ærø"},
    {"Greek with accents", "Ελληνικό Πλήκτρο ῥυθμός"},
    {"Cyrillic", "Тёплый бас Ёжик"},
    {"Japanese", "温かいパッド音色"},
    {"Arabic", "صوت دافئ"},
    {"emoji", "Pad 🎹✨🌊"},
    {"mixed", "Bass Ω 低音 бас 🎸"},
};

// Pixels with ink in a box of the image (in pixels, clipped to the image).
int inkIn(Image const& image, Rect const& box)
{
    int ink = 0;
    int const x0 = std::max(0, static_cast<int>(std::floor(box.minX())));
    int const x1 = std::min(image.pixelWidth(), static_cast<int>(std::ceil(box.maxX())));
    int const y0 = std::max(0, static_cast<int>(std::floor(box.minY())));
    int const y1 = std::min(image.pixelHeight(), static_cast<int>(std::ceil(box.maxY())));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.pixel(x, y).alpha() > 0.3)
                ++ink;
    return ink;
}

TEST(TextLayoutTest, NamesInEveryScriptDrawGlyphsInEachCharactersBox)
{
    Font const font = Font::systemFont(32);
    for (Name const& name : names) {
        SCOPED_TRACE(name.script);
        std::string const text = name.text;
        EXPECT_EQ(TextLayout::unknownGlyphCount(text, font), 0) << "boxes for " << text;
        std::vector<TextLayout::Character> const characters = TextLayout::characters(text, font);
        ASSERT_FALSE(characters.empty());
        double const width = StringDrawing::advance(text, font);
        BitmapContext bitmap(Size{std::ceil(width) + 20, std::ceil(font.lineHeight()) + 20});
        Point const origin{10, 10};
        TextAttributes attributes;
        attributes.font = font;
        StringDrawing::drawAtPoint(text, origin, attributes);
        Image const image = bitmap.makeImage();
        std::string joined;
        for (TextLayout::Character const& character : characters) {
            joined += character.text;
            Rect const box = character.box.offsetBy(origin.x, origin.y);
            EXPECT_GE(box.minX(), origin.x - 1);
            EXPECT_LE(box.maxX(), origin.x + width + 1);
            if (character.text != " ") {
                EXPECT_GT(inkIn(image, box), 4) << "no ink for \"" << character.text << "\" of " << text;
            }
        }
        EXPECT_EQ(joined, text);
    }
}

// A name in another script keeps the line of the designed face, so that layouts made for Latin
// text hold; its letters are as wide as their own font draws them.
TEST(TextLayoutTest, EveryScriptKeepsTheDesignedLine)
{
    EXPECT_EQ(Font::systemFont(14).family(), Font::designedFamily());
    EXPECT_EQ(Font::withName("Helvetica-Bold", 14).family(), Font::designedFamily());
    EXPECT_EQ(Font::withName("HelveticaNeue-Thin", 14).family(), Font::designedFamily());
    EXPECT_TRUE(Font::withName("Helvetica-Bold", 14).isBold());
    TextAttributes attributes;
    attributes.font = Font::systemFont(14);
    double const line = StringDrawing::size("Warm pad", attributes).height;
    EXPECT_DOUBLE_EQ(line, attributes.font.lineHeight());
    EXPECT_GT(attributes.font.ascender(), 0);
    EXPECT_LT(attributes.font.descender(), 0);
    for (Name const& name : names) {
        SCOPED_TRACE(name.script);
        EXPECT_DOUBLE_EQ(StringDrawing::size(name.text, attributes).height, line);
    }
    // Japanese letters take about a square each, not the width of a narrow box.
    EXPECT_GT(StringDrawing::advance("温かいパッド", attributes.font), 6 * 14 * 0.8);
}

TEST(TextLayoutTest, LinesBreakBetweenWordsAndBetweenCharactersOfUnspacedScripts)
{
    Font const font = Font::systemFont(14);
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    std::string const longWord(60, 'x');
    Case const cases[] = {
        {"one two three", 1e9, {"one two three"}},
        {"one\ntwo", 1e9, {"one", "two"}},
        {"one\n", 1e9, {"one", ""}},
        {"", 100, {""}},
        {"one two three", StringDrawing::advance("one two", font) + 1, {"one two", "three"}},
        // A word wider than the line stays whole, on a line of its own.
        {"a " + longWord + " b", 100, {"a", longWord, "b"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringDrawing::lines(c.text, c.width, font), c.lines);
    }
    // Japanese breaks between its characters; each line within the width, nothing lost.
    std::string const japanese = "温かいパッドの音色と柔らかい弦楽器の響き";
    double const width = StringDrawing::advance("温かいパッド", font) + 1;
    std::vector<std::string> const lines = StringDrawing::lines(japanese, width, font);
    EXPECT_GT(lines.size(), 2u);
    std::string joined;
    for (std::string const& line : lines) {
        EXPECT_LE(StringDrawing::advance(line, font), width);
        joined += line;
    }
    EXPECT_EQ(joined, japanese);
}

// A line wider than its room, cut at its tail or in its middle, draws within the room: its
// ellipsis marks the cut. Text that is no UTF-8 (a file's name from another system) shows with
// replacement characters rather than failing.
TEST(TextLayoutTest, CutLinesStayInTheirRoom)
{
    TextAttributes attributes;
    attributes.font = Font::systemFont(16);
    attributes.alignment = TextAlignment::Center;
    std::string const longName = std::string(200, 'W') + "?";
    for (std::string const& text : {longName, std::string("صوت دافئ جدا مع أوتار ناعمة وطويلة للغاية")}) {
        for (Truncation truncation : {Truncation::Tail, Truncation::Middle}) {
            attributes.truncation = truncation;
            BitmapContext bitmap(Size{300, 40});
            Rect const room(50, 10, 200, 20);
            StringDrawing::drawLineInRect(text, room, attributes);
            Image const image = bitmap.makeImage();
            EXPECT_EQ(inkIn(image, Rect(0, 0, 49, 40)), 0);
            EXPECT_EQ(inkIn(image, Rect(251, 0, 49, 40)), 0);
            EXPECT_GT(inkIn(image, Rect(50, 0, 30, 40)), 0) << "the room is filled from its left";
            EXPECT_GT(inkIn(image, Rect(220, 0, 30, 40)), 0) << "to its right";
        }
    }
    attributes.truncation = Truncation::None;
    std::string const broken = "Pad \xff\xfe name";
    EXPECT_GT(StringDrawing::advance(broken, attributes.font), StringDrawing::advance("Pad  name", attributes.font));
    EXPECT_EQ(StringDrawing::lines(broken, 1e9, attributes.font).size(), 1u);
    std::string const zero("Pad\0name", 8);
    EXPECT_EQ(StringDrawing::advance(zero, attributes.font), StringDrawing::advance("Pad", attributes.font));
}

} // namespace
