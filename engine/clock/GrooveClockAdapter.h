#pragma once

#include "engine/clock/ClockAdapter.h"

namespace Lumora {

// The engine's clock with swing and a timing shift applied to its position and note grids.
// Tempo, signature, beat counter and running totals stay those of the adapted clock.
// Render thread only; process() once per cycle, after the clock's pre step.
class GrooveClockAdapter final : public ClockAdapter {
public:
    GrooveClockAdapter() = default;
    ~GrooveClockAdapter() override = default;

    // swing: 0 for none, 1 for full triplet swing; shift: in beats, positive is later.
    void process(Clock const* clock, double swing, double shift);
    // process for a clock that is a Clock itself, not a view of another (an engine's own clock): the
    // same step, its readings taken without a virtual call.
    void processPlain(Clock const& clock, double swing, double shift);

    // Moves the midpoint of every unit of x to 0.5 + swing / 6 and stretches both halves
    // linearly around it.
    static double swingWarp(double x, double swing);

    double beatPosition() const override { return warpedBeatPosition_; }
    // Worked out when read: most blocks never ask.
    double beatPosition_bar() const override;
    double quaterNotePosition() const override { return warpedBeatPosition_ * beatPerQuaterNote(); }

    bool isTriggered_4() const override { return grids_[0].triggered; }
    bool isTriggered_6() const override { return grids_[1].triggered; }
    bool isTriggered_8() const override { return grids_[2].triggered; }
    bool isTriggered_12() const override { return grids_[3].triggered; }
    bool isTriggered_16() const override { return grids_[4].triggered; }
    bool isTriggered_32() const override { return grids_[5].triggered; }

    double distanceToTrigger_4() const override { return distanceToTrigger(grid(0)); }
    double distanceToTrigger_6() const override { return distanceToTrigger(grid(1)); }
    double distanceToTrigger_8() const override { return distanceToTrigger(grid(2)); }
    double distanceToTrigger_12() const override { return distanceToTrigger(grid(3)); }
    double distanceToTrigger_16() const override { return distanceToTrigger(grid(4)); }
    double distanceToTrigger_32() const override { return distanceToTrigger(grid(5)); }

    double distanceToNextTrigger_4() const override { return distanceToNextTrigger(grid(0)); }
    double distanceToNextTrigger_6() const override { return distanceToNextTrigger(grid(1)); }
    double distanceToNextTrigger_8() const override { return distanceToNextTrigger(grid(2)); }
    double distanceToNextTrigger_12() const override { return distanceToNextTrigger(grid(3)); }
    double distanceToNextTrigger_16() const override { return distanceToNextTrigger(grid(4)); }
    double distanceToNextTrigger_32() const override { return distanceToNextTrigger(grid(5)); }

    int32_t beat4() const override { return grids_[0].count; }
    int32_t beat6() const override { return grids_[1].count; }
    int32_t beat8() const override { return grids_[2].count; }
    int32_t beat12() const override { return grids_[3].count; }
    int32_t beat16() const override { return grids_[4].count; }
    int32_t beat32() const override { return grids_[5].count; }

    Counter const& beat4Counter() const override { return grid(0); }
    Counter const& beat6Counter() const override { return grid(1); }
    Counter const& beat8Counter() const override { return grid(2); }
    Counter const& beat12Counter() const override { return grid(3); }
    Counter const& beat16Counter() const override { return grid(4); }
    Counter const& beat32Counter() const override { return grid(5); }

private:
    // What a step reads of the clock: its position, whether it moved back, its quarter notes per beat.
    // Inline in both: a call of its own cost the engine's step as much as the virtual calls it spares.
    [[gnu::always_inline]] inline void step(Clock const* clock, double position, bool rewound, double quartersPerBeat,
                                            double swing, double shift);
    // A grid whose fraction is read: the clock's, when the last step left it there.
    Counter const& grid(int i) const
    {
        if (fractionsLeft_) {
            fractionsLeft_ = false;
            adaptedClock()->takeCountedFractions(grids_);
        }
        return grids_[i];
    }

    double warpedBeatPosition_ = 0.0;
    // The swing and shift of the last step, which the position in the bar is warped with.
    double swing_ = 0.0;
    double shift_ = 0.0;
    mutable Counter grids_[kGridCount]{};
    // The clock whose counts the last step took (null: it counted its own), and whether the fractions
    // are that clock's, not taken yet.
    Clock const* tookGridsOf_ = nullptr;
    // That clock's step (Clock::steps) at which this clock last stepped with its counts.
    std::uint64_t tookAtStep_ = 0;
    mutable bool fractionsLeft_ = false;
    // The last step found the clock's grids standing and so left its own standing, every trigger clear.
    bool stood_ = false;
};

} // namespace Lumora
