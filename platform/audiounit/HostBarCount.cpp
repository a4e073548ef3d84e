#include "platform/audiounit/HostBarCount.h"

namespace Platform {

double HostBarCount::barStart(double bar, double beatsPerBar, double beatUnit) {
    if (known_ && (beatsPerBar != beatsPerBar_ || beatUnit != beatUnit_)) {
        if (bar <= 0.0) {
            offset_ = 0.0;
        } else {
            // A note value a host leaves unset (0, not a number) converts nothing.
            double const toNewUnit = beatUnit > 0.0 && beatUnit_ > 0.0 ? beatUnit / beatUnit_ : 1.0;
            double const formerBarLine = bar * beatsPerBar_ + offset_;
            offset_ = formerBarLine * toNewUnit - bar * beatsPerBar;
        }
    }
    known_ = true;
    beatsPerBar_ = beatsPerBar;
    beatUnit_ = beatUnit;
    return bar * beatsPerBar + offset_;
}

} // namespace Platform
