/*
 * Follows one tap series with two flags and two times. pressed decides whether a press continues
 * the series; moved clears tapping_ once the press strays; released arms series_ only for a short
 * tap.
 */
#include "platform/ui/x11/TapCounter.h"

#include <cmath>

namespace Platform {

bool TapCounter::near(Point a, Point b) const { return std::hypot(a.x - b.x, a.y - b.y) <= distance; }

int TapCounter::pressed(Point location, double time)
{
    // Example: a tap released at 1.0 s and a press at 1.3 s within 10 points gives count 2; a
    // press at 1.5 s instead (0.5 > 0.4) restarts at 1.
    bool const continues = series_ && time - releaseTime_ <= interval && near(location, origin_);
    if (!continues) {
        origin_ = location;
        count_ = 0;
    }
    ++count_;
    pressTime_ = time;
    tapping_ = true;
    series_ = false;
    return count_;
}

void TapCounter::moved(Point location)
{
    if (tapping_ && !near(location, origin_))
        tapping_ = false;
}

void TapCounter::released(Point location, double time)
{
    moved(location);
    series_ = tapping_ && time - pressTime_ < longestTap;
    tapping_ = false;
    releaseTime_ = time;
}

void TapCounter::cancelled()
{
    tapping_ = false;
    series_ = false;
}

} // namespace Platform
