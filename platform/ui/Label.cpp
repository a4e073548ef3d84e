#include "platform/ui/Label.h"

#include "platform/graphics/StringDrawing.h"

#include <algorithm>
#include <limits>

namespace Platform {

Label::Label(Rect frame) : View(frame)
{
    setOpaque(false);
}

void Label::setText(std::string text)
{
    text_ = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    attributes_.font = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color)
{
    attributes_.color = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    attributes_.alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    lines_ = lines;
    setNeedsDisplay();
}

std::string Label::shownText() const
{
    std::string shown;
    shown.reserve(text_.size());
    for (char c : text_) {
        if (c == '\t')
            shown.append(kTabSpaces, ' ');
        else
            shown.push_back(c);
    }
    return shown;
}

void Label::drawRect(Rect const&)
{
    if (text_.empty())
        return;
    Rect b = bounds();
    // A one-line label never wraps: its text stays on one line, cut at the tail with an
    // ellipsis when wider than the label. Wrapped, a word wider than the label is cut in its
    // middle, so that what follows it (a closing quote, a question mark) still shows; text
    // beyond the lines allowed runs on in the last one, which then ends in an ellipsis.
    double const wrapWidth = lines_ == 1 ? std::numeric_limits<double>::infinity() : b.width();
    auto lines = StringDrawing::lines(shownText(), wrapWidth, attributes_.font);
    auto const allowed = static_cast<std::size_t>(lines_);
    bool const cut = lines_ > 0 && lines.size() > allowed;
    if (cut) {
        for (std::size_t i = allowed; i < lines.size(); ++i)
            lines[allowed - 1] += " " + lines[i];
        lines.resize(allowed);
    }
    TextAttributes attributes = attributes_;
    double lineHeight = attributes_.font.lineHeight();
    double height = lineHeight * static_cast<double>(lines.size());
    double y = b.minY() + (b.height() - height) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool const last = i + 1 == lines.size();
        attributes.truncation = lines_ == 1 || (cut && last) ? Truncation::Tail : Truncation::Middle;
        StringDrawing::drawLineInRect(lines[i], Rect(b.minX(), y, b.width(), lineHeight), attributes);
        y += lineHeight;
    }
}

Size Label::sizeThatFits(Size size) const
{
    std::string const shown = shownText();
    if (lines_ == 1 || size.width <= 0)
        return StringDrawing::size(shown, attributes_);
    return StringDrawing::boundingRect(shown, Size{size.width, 0}, attributes_).size;
}

} // namespace Platform
