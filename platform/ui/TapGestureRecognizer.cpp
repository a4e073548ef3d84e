/*
 * Judges a tap from the touch callbacks. The first tap of a series records the fingers' centroid
 * and resets the finger count. Any move farther than allowableMovement from that point fails the
 * tap. When the last finger lifts, the finger count and tap count decide between failing, ending
 * and waiting for another tap.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void TapGestureRecognizer::began(TouchSet const& touches, Event const&)
{
    Touch* touch = touches.anyObject();
    // Later taps of a series keep the first start point, so movement is measured across the whole
    // series.
    if (touch && (touch->tapCount() <= 1 || everyTap_)) {
        start_ = centroidInWindow();
        maxFingers_ = 0;
    }
    maxFingers_ = std::max(maxFingers_, numberOfTouches());
    // Fails as soon as more fingers than required have touched.
    if (maxFingers_ > static_cast<std::size_t>(fingers_))
        setState(State::Failed);
}

void TapGestureRecognizer::moved(TouchSet const&, Event const&)
{
    Point p = centroidInWindow();
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::ended(TouchSet const& touches, Event const&)
{
    // Judged when the last finger lifts.
    if (touches.count() < numberOfTouches())
        return;
    Touch* touch = touches.anyObject();
    int count = touch ? touch->tapCount() : 0;
    // In every-tap mode any lift with a count counts as the full series.
    if (everyTap_ && count > 0)
        count = taps_;
    // With two taps required, the first lift (count 1) neither fails nor ends and so waits; the
    // second lift (count 2) ends the gesture.
    if (maxFingers_ != static_cast<std::size_t>(fingers_) || count > taps_)
        setState(State::Failed);
    else if (count == taps_)
        setState(State::Ended);
    // Fewer taps so far: wait for the next one.
}

} // namespace Platform
