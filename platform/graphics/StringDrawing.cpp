/*
 * Measures and draws text by asking TextLayout for line breaks and widths, then stacking the lines
 * one font line height apart. Measuring breaks the text for a width and keeps its widest line.
 * Each draw call fetches the current GraphicsContext and returns if there is none or the text is
 * empty; it then hands the lines to drawLines, which moves down one line height per line while
 * drawLine places each line across and sets its baseline one ascender below its top.
 */
#include "platform/graphics/StringDrawing.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {

double StringDrawing::advance(std::string_view text, Font const& font)
{
    return TextLayout::width(text, font);
}

std::vector<std::string> StringDrawing::lines(std::string_view text, double width, Font const& font)
{
    return TextLayout::lines(text, width, font);
}

Size StringDrawing::size(std::string_view text, TextAttributes const& attributes)
{
    // An infinite width means lines break only at line feeds, and the constraint's height is never
    // read.
    Rect const r = boundingRect(text, Size{std::numeric_limits<double>::infinity(), 0}, attributes);
    return r.size;
}

Rect StringDrawing::boundingRect(std::string_view text, Size constraint, TextAttributes const& attributes)
{
    // Empty text measures as an empty box rather than as one line high.
    if (text.empty())
        return Rect(0, 0, 0, 0);
    auto const broken = lines(text, constraint.width, attributes.font);
    double widest = 0;
    for (auto const& line : broken)
        widest = std::max(widest, advance(line, attributes.font));
    // The height is one line height per line, so three lines at a line height of 20 give 60.
    return Rect(0, 0, widest, attributes.font.lineHeight() * static_cast<double>(broken.size()));
}

namespace {

void drawLine(GraphicsContext& context, std::string_view line, Point origin, double width,
              TextAttributes const& attributes)
{
    double x = origin.x;
    bool const finite = std::isfinite(width);
    bool const cut = finite && attributes.truncation != Truncation::None;
    if (attributes.alignment != TextAlignment::Left && finite) {
        // A line wider than the width leaves negative free room: uncut, a centred line starts half
        // its overflow left of x. With width 100 and advance 140, free is -40, so a centred line
        // moves by -20, while a cut line stays at x.
        double free = width - StringDrawing::advance(line, attributes.font);
        // A line that is cut fills its room.
        if (cut)
            free = std::max(0.0, free);
        x += attributes.alignment == TextAlignment::Center ? free / 2 : free;
    }
    // Only a cut line passes its width as the room; an uncut line gets an infinite room.
    context.showText(line, Point{x, origin.y + attributes.font.ascender()}, attributes.font, attributes.color,
                     cut ? width : std::numeric_limits<double>::infinity(), attributes.truncation);
}

void drawLines(GraphicsContext& context, std::vector<std::string> const& lines, Point origin,
               double width, TextAttributes const& attributes)
{
    double const lineHeight = attributes.font.lineHeight();
    double y = origin.y;
    for (auto const& line : lines) {
        drawLine(context, line, Point{origin.x, y}, width, attributes);
        y += lineHeight;
    }
}

} // namespace

void StringDrawing::drawLineInRect(std::string_view line, Rect const& rect, TextAttributes const& attributes)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || line.empty() || rect.isNull())
        return;
    Rect const r = rect.standardized();
    drawLine(*context, line, r.origin, r.width(), attributes);
}

void StringDrawing::drawInRect(std::string_view text, Rect const& rect, TextAttributes const& attributes)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || text.empty() || rect.isNull())
        return;
    Rect const r = rect.standardized();
    // The rectangle's height limits nothing, so lines below its bottom are drawn too.
    drawLines(*context, lines(text, r.width(), attributes.font), r.origin, r.width(), attributes);
}

void StringDrawing::drawAtPoint(std::string_view text, Point point, TextAttributes const& attributes)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || text.empty())
        return;
    // The width here is infinite, so neither alignment nor truncation applies.
    TextAttributes left = attributes;
    left.alignment = TextAlignment::Left;
    drawLines(*context, lines(text, std::numeric_limits<double>::infinity(), attributes.font), point,
              std::numeric_limits<double>::infinity(), left);
}

} // namespace Platform
