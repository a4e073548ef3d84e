/*
 * Scrolls by moving the view's bounds origin, so that the content subviews shift while the view
 * itself stays in place. The constructor installs a pan recogniser whose callback, handlePan, sets
 * the offset to the offset at the pan's start less the finger's travel. Every offset from a pan or
 * a wheel step goes through clampedOffset, whose range comes from maximumContentOffset and the
 * content insets. setContentOffset writes the bounds and tells the delegate. The same range sizes
 * the two indicator bars drawn over the subviews, and gestureRecognizerShouldBegin decides whether
 * the pan may take touches from the content.
 */
#include "platform/ui/ScrollView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Control.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>

namespace Platform {

ScrollView::ScrollView(Rect frame) : View(frame), pan_(std::make_shared<PanGestureRecognizer>())
{
    // Clipping keeps content scrolled outside the bounds from being drawn over neighbouring views.
    setClipsToBounds(true);
    // The pan drives scrolling through handlePan; gestureRecognizerShouldBegin below can stop it
    // from beginning.
    pan_->addTarget(this, &ScrollView::handlePan);
    addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size size)
{
    contentSize_ = size;
    // A content that shrank below the offset (a list reloaded with fewer rows) is shown from its
    // end, not as an empty stretch beyond it.
    Point const offset = contentOffset();
    Point const end = clampedOffset(offset);
    // std::min only ever pulls the offset back, never forward. For example, content 1000 high in a
    // view 400 high has a largest y of 600; shrinking the content to 500 makes it 100, so 600
    // becomes 100. An offset pulled above the top inset is kept, because the minimum keeps the
    // smaller value.
    Point const kept{std::min(offset.x, end.x), std::min(offset.y, end.y)};
    if (kept != offset)
        setContentOffset(kept);
}

Point ScrollView::clampedOffset(Point offset) const
{
    Point const max = maximumContentOffset();
    // The std::max keeps the upper bound at or above the lower one, as std::clamp requires; the
    // two can cross when an inset is negative.
    return {std::clamp(offset.x, -contentInset_.left, std::max(max.x, -contentInset_.left)),
            std::clamp(offset.y, -contentInset_.top, std::max(max.y, -contentInset_.top))};
}

Point ScrollView::maximumContentOffset() const
{
    Rect b = bounds();
    // This is the content's length plus its trailing inset, less the visible length, floored at 0.
    // For example, content 1000 high with a bottom inset of 20 in bounds 400 high gives 620.
    return {std::max(0.0, contentSize_.width + contentInset_.right - b.width()),
            std::max(0.0, contentSize_.height + contentInset_.bottom - b.height())};
}

void ScrollView::setContentOffset(Point offset, bool)
{
    Rect b = bounds();
    // An unchanged offset returns early, so the delegate hears only of real moves.
    if (b.origin == offset)
        return;
    b.origin = offset;
    // View::setBounds redraws the view's area, which shows the content at its new offset.
    setBounds(b);
    if (auto* d = delegate())
        d->scrollViewDidScroll(this);
}

bool ScrollView::showsScrollIndicator(Axis axis) const
{
    if (!scrollEnabled_)
        return false;
    Point const max = maximumContentOffset();
    if (axis == Axis::Vertical)
        return showsVertical_ && max.y + contentInset_.top > 0.5;
    return showsHorizontal_ && max.x + contentInset_.left > 0.5;
}

Rect ScrollView::scrollIndicatorFrame(Axis axis) const
{
    // Past this check the range is above 0.5, so the division by range below cannot be by zero.
    if (!showsScrollIndicator(axis))
        return {};
    Rect const b = bounds();
    bool const vertical = axis == Axis::Vertical;
    Axis const other = vertical ? Axis::Horizontal : Axis::Vertical;
    // Each bar leaves the corner to the other one when both show.
    double const corner = showsScrollIndicator(other) ? scrollIndicatorThickness + scrollIndicatorInset : 0;
    double const visible = vertical ? b.height() : b.width();
    // The track is the visible length less an inset at each end and less the corner left to the
    // other bar.
    double const track = std::max(0.0, visible - 2 * scrollIndicatorInset - corner);
    double const before = vertical ? contentInset_.top : contentInset_.left;
    double const range = (vertical ? maximumContentOffset().y : maximumContentOffset().x) + before;
    double const extent = visible + range;
    // For example, bounds 400 high and content 1000 high with no insets give range 600, extent
    // 1000 and track 395. The length is then min(395, max(36, 395 × 400 / 1000)) = 158.
    double const length = std::min(track, std::max(scrollIndicatorMinimumLength, track * visible / extent));
    double const offset = (vertical ? b.minY() : b.minX()) + before;
    // Continuing the example, an offset of 300 gives a fraction of 0.5, so along = 2.5 + (395 −
    // 158) × 0.5 = 121.
    double const along = scrollIndicatorInset + (track - length) * std::clamp(offset / range, 0.0, 1.0);
    // In a view 300 wide, across = 300 − 2.5 − 3 = 294.5, which places the bar against the
    // trailing edge.
    double const across = (vertical ? b.width() : b.height()) - scrollIndicatorInset - scrollIndicatorThickness;
    // Adding the bounds origin keeps the bar at the visible edge, since bounds coordinates move
    // with the offset.
    if (vertical)
        return Rect(b.minX() + across, b.minY() + along, scrollIndicatorThickness, length);
    return Rect(b.minX() + along, b.minY() + across, length, scrollIndicatorThickness);
}

void ScrollView::drawOverSubviews(Rect const&)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return;
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        Rect const bar = scrollIndicatorFrame(axis);
        // An empty frame means that axis shows no bar.
        if (bar.width() <= 0 || bar.height() <= 0)
            continue;
        // A middle grey with a light rim: as plain on the editor's dark panels as on the white
        // lists (a darker grey all but vanished on the panels' dark red).
        BezierPath path = BezierPath::withRoundedRect(bar, scrollIndicatorThickness / 2);
        context->setFillColor(Color::withWhite(0.55, 0.9));
        context->fillPath(path);
        path.setLineWidth(0.5);
        context->setStrokeColor(Color::withWhite(1, 0.5));
        context->strokePath(path);
    }
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    // Disabling scrolling also disables the recogniser, so no pan begins; scrollBy checks the flag
    // on its own.
    pan_->setEnabled(enabled);
}

void ScrollView::setCanCancelContentTouches(bool can)
{
    canCancelContentTouches_ = can;
    // The recogniser's cancelling of content touches follows this flag.
    pan_->setCancelsTouchesInView(can);
}

bool ScrollView::touchesShouldCancelInContentView(View* view)
{
    // Any view that is not a Control lets the pan take its touches.
    return dynamic_cast<Control*>(view) == nullptr;
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer* recognizer)
{
    // Recognisers other than the view's own pan get the base answer.
    if (recognizer != pan_.get())
        return View::gestureRecognizerShouldBegin(recognizer);
    // Without cancelling, the pan leaves the content its touches and scrolls alongside.
    if (!canCancelContentTouches_)
        return true;
    for (Touch* touch : pan_->touches()) {
        View* content = touch->view();
        // isDescendantOfView counts the view itself, hence the separate check against this. A
        // single content view that refuses cancellation stops the pan.
        if (content && content != this && content->isDescendantOfView(this)
            && !touchesShouldCancelInContentView(content))
            return false;
    }
    return true;
}

bool ScrollView::movesOnlySideways() const
{
    Point const max = maximumContentOffset();
    // This is true only with no vertical range and some horizontal range.
    return max.y <= 0 && max.x > 0;
}

bool ScrollView::scrollBy(Point delta)
{
    if (!scrollEnabled_)
        return false;
    Point const from = contentOffset();
    Point const to = clampedOffset({from.x + delta.x, from.y + delta.y});
    // A clamp that leaves the offset unchanged means scrolling is at its edge. For example, at the
    // largest offset a positive delta clamps back to the same point, and the method answers false.
    if (to == from)
        return false;
    setContentOffset(to);
    return true;
}

void ScrollView::handlePan(PanGestureRecognizer* pan)
{
    using State = GestureRecognizer::State;
    // The start offset is recorded before the Began move below reads it.
    if (pan->state() == State::Began)
        panStartOffset_ = contentOffset();
    // Other states, such as ended or cancelled, leave the offset where the last move put it.
    if (pan->state() != State::Began && pan->state() != State::Changed)
        return;
    // The translation is read in the window, as the offset itself moves this view's coordinates.
    Point t = pan->translationInView(nullptr);
    // The offset moves against the finger: a drag 50 points down (t.y = 50) lowers the offset by
    // 50, which shows content further up.
    setContentOffset(clampedOffset({panStartOffset_.x - t.x, panStartOffset_.y - t.y}));
}

} // namespace Platform
