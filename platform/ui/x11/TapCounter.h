#pragma once

#include "platform/graphics/Geometry.h"

namespace Platform {

// Counts the taps of a multiple tap the way a touch screen does, for input that reports only
// presses and releases (a mouse button, a touch-screen sequence): a press that begins soon after
// the last tap ended, near where that tap was made, is the next tap of the same series; any
// other press starts a new series. A tap is a press let go without having moved away or been
// held long enough for a long press. Positions are in points, times in seconds on one clock.
class TapCounter {
public:
    // How long after a tap ends the next press still continues the series.
    static constexpr double interval = 0.4;
    // How far from the series' first press a press may land, or a tap move, and still count.
    static constexpr double distance = 10;
    // A press held this long is a long press, not a tap.
    static constexpr double longestTap = 0.5;

    // A press begins: answers its tap count (1 for the first tap of a series).
    int pressed(Point location, double time);
    // The press moved.
    void moved(Point location);
    // The press was let go.
    void released(Point location, double time);
    // The press was taken away (cancelled): no series goes on from it.
    void cancelled();

private:
    bool near(Point a, Point b) const;

    Point origin_;          // where the series began
    double pressTime_ = 0;  // when the current press began
    double releaseTime_ = 0;
    int count_ = 0;         // taps of the series so far, the current press included
    bool tapping_ = false;  // the current press is still a tap
    bool series_ = false;   // the last press ended as a tap, so a series may go on
};

} // namespace Platform
