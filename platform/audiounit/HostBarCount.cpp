#include "platform/audiounit/HostBarCount.h"

namespace Platform {

double HostBarCount::barStart(double bar, double beatsPerBar, double beatUnit) {
    if (known_ && (beatsPerBar != beatsPerBar_ || beatUnit != beatUnit_)) {
        if (bar <= 0.0) {
            offset_ = 0.0;
        } else {
            double const formerBarLine = bar * beatsPerBar_ + offset_;
            offset_ = formerBarLine * beatUnit / beatUnit_ - bar * beatsPerBar;
        }
    }
    known_ = true;
    beatsPerBar_ = beatsPerBar;
    beatUnit_ = beatUnit;
    return bar * beatsPerBar + offset_;
}

} // namespace Platform
