#include "engine/clock/GrooveClockAdapter.h"

#include <algorithm>
#include <cmath>

namespace Lumora {

// With f the fraction of x (floor split, so the warp repeats every unit also below 0 and is
// continuous there) and s = 0.5 + w / 6:
//   f <= s: 0.5 * f / s          f > s: 0.5 + 0.5 * (f - s) / (1 - s)
double GrooveClockAdapter::swingWarp(double x, double swing) {
    if (swing == 0.0) {
        return x;
    }
    // The swing amount is stored in 0..1; outside it the split point could reach 1.
    swing = std::clamp(swing, 0.0, 1.0);
    double const whole = std::floor(x);
    double const f = x - whole;
    double const s = 0.5 + swing / 6.0;
    double const warped = f <= s ? 0.5 * f / s : 0.5 + 0.5 * (f - s) / (1.0 - s);
    return whole + warped;
}

// The warp's unit is half a beat, so every eighth note (in 4/4) is swung and the sixteenth in
// its middle falls later.
void GrooveClockAdapter::process(Clock const* clock, double swing, double shift) {
    step(clock, clock->beatPosition(), clock->isRewinded(), clock->beatPerQuaterNote(), swing, shift);
}

void GrooveClockAdapter::processPlain(Clock const& clock, double swing, double shift) {
    step(&clock, clock.Clock::beatPosition(), clock.Clock::isRewinded(), clock.Clock::beatPerQuaterNote(), swing,
         shift);
}

void GrooveClockAdapter::step(Clock const* clock, double position, bool rewound, double quartersPerBeat,
                              double swing, double shift) {
    setAdaptedClock(clock);
    warpedBeatPosition_ = swingWarp(2.0 * (position - shift), swing) / 2.0;
    swing_ = swing;
    shift_ = shift;
    // As quaterNotePosition() works it out, with the adapted clock's factor.
    double const q = warpedBeatPosition_ * quartersPerBeat;
    bool const silent = isSilentJump(rewound, warpedBeatPosition_);
    // Without swing or shift the position is the clock's, whose grids are counted already; where
    // they stood and this clock took them at the step before, its own stand as well.
    const bool tookLastStep = tookGridsOf_ == clock && tookAtStep_ + 1 == clock->steps();
    const bool stoodBefore = stood_;
    stood_ = false;
    if (!clock->countedGridsAt(q, silent)) {
        fractionsLeft_ = false;
        tookGridsOf_ = nullptr;
        updateGrids(grids_, q, silent);
        return;
    }
    if (tookLastStep && clock->gridsStood()) {
        // A step that stood cleared them already, and only a count or a take sets them.
        if (!stoodBefore) {
            for (Counter& counter : grids_) {
                counter.triggered = false;
            }
        }
        fractionsLeft_ = true;
        stood_ = true;
    } else {
        fractionsLeft_ = false;
        tookGridsOf_ = clock;
        clock->takeCountedGrids(grids_, silent);
    }
    tookAtStep_ = clock->steps();
}

double GrooveClockAdapter::beatPosition_bar() const {
    Clock const* clock = adaptedClock();
    return clock == nullptr ? 0.0 : swingWarp(2.0 * (clock->beatPosition_bar() - shift_), swing_) / 2.0;
}

} // namespace Lumora
