#include "platform/ui/TextField.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Utf8Steps.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

constexpr double kInset = 4;
constexpr double kCaretWidth = 1;
// The selection is the tint, light enough for black text on it.
constexpr double kSelectionAlpha = 0.3;

} // namespace

TextField::TextField(Rect frame) : Control(frame) {}

void TextField::setText(std::string text)
{
    text_ = std::move(text);
    caret_ = text_.size();
    anchor_ = caret_;
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::typeText(std::string text)
{
    setText(std::move(text));
    sendActionsForControlEvents(ControlEvents::EditingChanged);
}

void TextField::setFont(Font font)
{
    font_ = std::move(font);
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::moveCaret(CaretMove move)
{
    std::size_t to = caret_;
    switch (move) {
    case CaretMove::Left: to = hasSelection() ? selectionStart() : Utf8::previousBoundary(text_, caret_); break;
    case CaretMove::Right: to = hasSelection() ? selectionEnd() : Utf8::nextBoundary(text_, caret_); break;
    case CaretMove::Start: to = 0; break;
    case CaretMove::End: to = text_.size(); break;
    }
    if (to == caret_ && !hasSelection())
        return;
    caret_ = to;
    anchor_ = to;
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::selectAll()
{
    if (anchor_ == 0 && caret_ == text_.size())
        return;
    anchor_ = 0;
    caret_ = text_.size();
    keepCaretVisible();
    setNeedsDisplay();
}

// Removes the selected text and leaves the caret where it began; answers whether there was any.
bool TextField::deleteSelection()
{
    if (!hasSelection())
        return false;
    std::size_t const from = selectionStart();
    text_.erase(from, selectionEnd() - from);
    caret_ = from;
    anchor_ = from;
    return true;
}

void TextField::insertText(std::string_view utf8)
{
    if (utf8.empty())
        return;
    deleteSelection();
    text_.insert(caret_, utf8);
    edited(caret_ + utf8.size());
}

void TextField::deleteBackward()
{
    if (deleteSelection()) {
        edited(caret_);
        return;
    }
    std::size_t const from = Utf8::previousBoundary(text_, caret_);
    if (from == caret_)
        return;
    text_.erase(from, caret_ - from);
    edited(from);
}

void TextField::deleteForward()
{
    if (deleteSelection()) {
        edited(caret_);
        return;
    }
    std::size_t const to = Utf8::nextBoundary(text_, caret_);
    if (to == caret_)
        return;
    text_.erase(caret_, to - caret_);
    edited(caret_);
}

void TextField::edited(std::size_t caret)
{
    caret_ = caret;
    anchor_ = caret;
    keepCaretVisible();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvents::EditingChanged);
}

// The bounds less a margin each side, one line high and centred.
Rect TextField::textArea() const
{
    Rect const b = bounds();
    double const h = font_.lineHeight();
    return Rect(b.minX() + kInset, b.midY() - h / 2, std::max(0.0, b.width() - 2 * kInset), h);
}

// The distance from the start of the text to a character boundary.
double TextField::offsetOf(std::size_t byte) const
{
    return StringDrawing::advance(std::string_view(text_).substr(0, byte), font_);
}

Rect TextField::caretRect() const
{
    Rect const area = textArea();
    return Rect(area.minX() + offsetOf(caret_) - scroll_, area.minY(), kCaretWidth, area.height());
}

Rect TextField::selectionRect() const
{
    if (!hasSelection())
        return Rect();
    Rect const area = textArea();
    double const start = offsetOf(selectionStart());
    return Rect(area.minX() + start - scroll_, area.minY(), offsetOf(selectionEnd()) - start, area.height());
}

// Scrolls as little as it takes to bring the caret into the text area, and never further than
// the text's end needs, so that deleting at the end pulls the text back rather than leave
// empty room behind it.
void TextField::keepCaretVisible()
{
    double const room = std::max(0.0, textArea().width() - kCaretWidth);
    double const caret = offsetOf(caret_);
    double const whole = StringDrawing::advance(text_, font_);
    if (caret - scroll_ > room)
        scroll_ = caret - room;
    if (caret < scroll_)
        scroll_ = caret;
    scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, whole - room));
}

bool TextField::beginTracking(Touch* touch, Event const* event)
{
    placeCaretAt(touch->locationInView(this).x);
    return Control::beginTracking(touch, event);
}

// Measures the text up to each boundary in turn: a name is short, and this runs once a touch.
void TextField::placeCaretAt(double x)
{
    double const target = x - textArea().minX() + scroll_;
    std::size_t nearest = 0;
    double nearestDistance = std::abs(target);
    for (std::size_t at = 0, next = Utf8::nextBoundary(text_, 0); next != at; next = Utf8::nextBoundary(text_, at)) {
        at = next;
        double const distance = std::abs(StringDrawing::advance(std::string_view(text_).substr(0, at), font_) - target);
        if (distance < nearestDistance) {
            nearest = at;
            nearestDistance = distance;
        }
    }
    if (nearest == caret_ && !hasSelection())
        return;
    caret_ = nearest;
    anchor_ = nearest;
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setFrame(Rect const& frame)
{
    Control::setFrame(frame);
    keepCaretVisible();
}

void TextField::setBounds(Rect const& bounds)
{
    Control::setBounds(bounds);
    keepCaretVisible();
}

void TextField::drawRect(Rect const&)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return;
    TextAttributes a;
    a.font = font_;
    a.color = text_.empty() ? Color::lightGrayColor() : Color::blackColor();
    std::string const& shown = text_.empty() ? placeholder_ : text_;
    Rect const area = textArea();
    context->saveGState();
    // Nothing is drawn past the field, so redrawing the field's own area clears all it drew.
    context->clipToRect(bounds());
    if (hasSelection()) {
        context->setFillColor(tintColor().withAlphaComponent(kSelectionAlpha));
        context->fillRect(selectionRect());
    }
    StringDrawing::drawAtPoint(shown, Point{area.minX() - (text_.empty() ? 0 : scroll_), area.minY()}, a);
    if (isEnabled()) {
        context->setFillColor(tintColor());
        context->fillRect(caretRect());
    }
    context->restoreGState();
}

} // namespace Platform
