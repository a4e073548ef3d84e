#include "platform/ui/ScrollView.h"

#include "platform/ui/Control.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>

namespace Platform {

ScrollView::ScrollView(Rect frame) : View(frame), pan_(std::make_shared<PanGestureRecognizer>())
{
    setClipsToBounds(true);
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
    Point const kept{std::min(offset.x, end.x), std::min(offset.y, end.y)};
    if (kept != offset)
        setContentOffset(kept);
}

Point ScrollView::clampedOffset(Point offset) const
{
    Point const max = maximumContentOffset();
    return {std::clamp(offset.x, -contentInset_.left, std::max(max.x, -contentInset_.left)),
            std::clamp(offset.y, -contentInset_.top, std::max(max.y, -contentInset_.top))};
}

Point ScrollView::maximumContentOffset() const
{
    Rect b = bounds();
    return {std::max(0.0, contentSize_.width + contentInset_.right - b.width()),
            std::max(0.0, contentSize_.height + contentInset_.bottom - b.height())};
}

void ScrollView::setContentOffset(Point offset, bool)
{
    Rect b = bounds();
    if (b.origin == offset)
        return;
    b.origin = offset;
    setBounds(b);
    if (auto* d = delegate())
        d->scrollViewDidScroll(this);
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::setCanCancelContentTouches(bool can)
{
    canCancelContentTouches_ = can;
    pan_->setCancelsTouchesInView(can);
}

bool ScrollView::touchesShouldCancelInContentView(View* view)
{
    return dynamic_cast<Control*>(view) == nullptr;
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer* recognizer)
{
    if (recognizer != pan_.get())
        return View::gestureRecognizerShouldBegin(recognizer);
    // Without cancelling, the pan leaves the content its touches and scrolls alongside.
    if (!canCancelContentTouches_)
        return true;
    for (Touch* touch : pan_->touches()) {
        View* content = touch->view();
        if (content && content != this && content->isDescendantOfView(this)
            && !touchesShouldCancelInContentView(content))
            return false;
    }
    return true;
}

bool ScrollView::scrollBy(Point delta)
{
    if (!scrollEnabled_)
        return false;
    Point const from = contentOffset();
    Point const to = clampedOffset({from.x + delta.x, from.y + delta.y});
    if (to == from)
        return false;
    setContentOffset(to);
    return true;
}

void ScrollView::handlePan(PanGestureRecognizer* pan)
{
    using State = GestureRecognizer::State;
    if (pan->state() == State::Began)
        panStartOffset_ = contentOffset();
    if (pan->state() != State::Began && pan->state() != State::Changed)
        return;
    // The translation is read in the window, as the offset itself moves this view's coordinates.
    Point t = pan->translationInView(nullptr);
    setContentOffset(clampedOffset({panStartOffset_.x - t.x, panStartOffset_.y - t.y}));
}

} // namespace Platform
