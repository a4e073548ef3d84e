/*
 * Maps each touch id that is down to the window's Touch, with the mouse as id -1, and forwards
 * begin, move, end and cancel to the window. Mouse calls, touch calls and raw XInput2 events all
 * pass through the same four private steps, so the bookkeeping is shared. Only the touch that
 * began last feeds the TapCounter, whose count is handed to beginTouch.
 */
#include "platform/ui/x11/TouchTranslator.h"

#include "platform/ui/Window.h"

#include <X11/extensions/XI2.h>

namespace Platform {

// The tap count comes from taps_.pressed before the window sees the touch, so a quick second press
// at the same spot begins with count 2.
void TouchTranslator::begin(int id, double x, double y, double time)
{
    // A sequence whose end we missed (the server restarted the id) is cancelled first.
    if (touches_.count(id))
        cancel(id, time);
    Point const p = toPoints(x, y);
    // Each begin hands tap counting to the new touch; fingers already down keep their Touch but no
    // longer feed taps_.
    tappingId_ = id;
    Touch* touch = window_.beginTouch(p, time, taps_.pressed(p, time));
    touches_[id] = touch;
    lastBegan_ = touch;
}

void TouchTranslator::move(int id, double x, double y, double time)
{
    auto it = touches_.find(id);
    if (it == touches_.end())
        return;
    Point const p = toPoints(x, y);
    // A move that lands on the touch's current location in points is dropped before it reaches
    // either the tap counter or the window.
    if (p == it->second->locationInWindow())
        return;
    if (id == tappingId_)
        taps_.moved(p);
    window_.moveTouch(it->second, p, time);
}

Touch* TouchTranslator::release(int id)
{
    auto it = touches_.find(id);
    if (it == touches_.end())
        return nullptr;
    Touch* touch = it->second;
    touches_.erase(it);
    // lastBegan_ is cleared only when that very touch ends; no other takes its place, so it may be
    // null while fingers remain down.
    if (lastBegan_ == touch)
        lastBegan_ = nullptr;
    return touch;
}

void TouchTranslator::end(int id, double x, double y, double time)
{
    Touch* touch = release(id);
    if (!touch)
        return;
    Point const p = toPoints(x, y);
    if (id == tappingId_)
        taps_.released(p, time);
    window_.endTouch(touch, p, time);
}

void TouchTranslator::cancel(int id, double time)
{
    Touch* touch = release(id);
    if (!touch)
        return;
    if (id == tappingId_)
        taps_.cancelled();
    window_.cancelTouch(touch, time);
}

void TouchTranslator::buttonPressed(double x, double y, double time) { begin(kMouse, x, y, time); }
void TouchTranslator::pointerMoved(double x, double y, double time) { move(kMouse, x, y, time); }
void TouchTranslator::buttonReleased(double x, double y, double time) { end(kMouse, x, y, time); }

void TouchTranslator::touchBegan(int id, double x, double y, double time) { begin(id, x, y, time); }
void TouchTranslator::touchMoved(int id, double x, double y, double time) { move(id, x, y, time); }
void TouchTranslator::touchEnded(int id, double x, double y, double time) { end(id, x, y, time); }
void TouchTranslator::touchCancelled(int id, double time) { cancel(id, time); }

void TouchTranslator::handle(XITouchEvent const& event, double time)
{
    // Touch ids are 32-bit server counters; below the mouse's id they never reach.
    int const id = static_cast<int>(static_cast<unsigned>(event.detail) & 0x7FFFFFFF);
    // Only begin, update and end are dispatched; handle never reaches touchCancelled.
    switch (event.evtype) {
    case XI_TouchBegin: touchBegan(id, event.event_x, event.event_y, time); break;
    case XI_TouchUpdate: touchMoved(id, event.event_x, event.event_y, time); break;
    case XI_TouchEnd: touchEnded(id, event.event_x, event.event_y, time); break;
    default: break;
    }
}

void TouchTranslator::cancelAll(double time)
{
    // Each cancel erases its entry through release, which is why the loop ends once the map is
    // empty.
    while (!touches_.empty())
        cancel(touches_.begin()->first, time);
}

} // namespace Platform
