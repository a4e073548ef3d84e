#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/audio/SyncInformation.h"

namespace Lumora {

class MidiClockTracker;

// The musical time of one render block. Before each block one "pre" step fixes tempo, time
// signature and the position of the block's first frame and derives which grid points were
// passed; after the block the matching "post" step predicts where the next block starts.
// Render thread only.
class Clock {
public:
    // One grid: how many grid points lie at or before the position (floor), whether that
    // number changed with this block, and how far past the last point the block starts.
    struct Counter {
        bool triggered = false;
        int32_t count = -1;
        double fraction = 0.0;
    };

    enum SyncMode : uint32_t { SyncInternal = 0, SyncMidi = 1, SyncHost = 2 };

    Clock();
    virtual ~Clock();

    Clock(Clock const&) = delete;
    Clock& operator=(Clock const&) = delete;

    virtual TimeSignature const& timeSignature() const;
    virtual double bpm() const;
    virtual bool isTempoChanged() const;
    virtual uint64_t sampleTime() const;
    virtual double absoluteTime() const;
    virtual double beatPosition() const;
    virtual double beatPosition_bar() const;
    virtual double quaterNotePosition() const;
    virtual bool isRewinded() const;
    virtual double secPerBeat() const;
    virtual double beatPerSec() const;
    virtual double beatPerQuaterNote() const;
    virtual double secPerQuaterNote() const;

    virtual bool isTriggered_beat() const;
    virtual bool isTriggered_4() const;
    virtual bool isTriggered_6() const;
    virtual bool isTriggered_8() const;
    virtual bool isTriggered_12() const;
    virtual bool isTriggered_16() const;
    virtual bool isTriggered_32() const;

    virtual double distanceToTrigger_beat() const;
    virtual double distanceToTrigger_4() const;
    virtual double distanceToTrigger_6() const;
    virtual double distanceToTrigger_8() const;
    virtual double distanceToTrigger_12() const;
    virtual double distanceToTrigger_16() const;
    virtual double distanceToTrigger_32() const;

    virtual double distanceToNextTrigger_beat() const;
    virtual double distanceToNextTrigger_4() const;
    virtual double distanceToNextTrigger_6() const;
    virtual double distanceToNextTrigger_8() const;
    virtual double distanceToNextTrigger_12() const;
    virtual double distanceToNextTrigger_16() const;
    virtual double distanceToNextTrigger_32() const;

    virtual int32_t beat() const;
    virtual int32_t beat4() const;
    virtual int32_t beat6() const;
    virtual int32_t beat8() const;
    virtual int32_t beat12() const;
    virtual int32_t beat16() const;
    virtual int32_t beat32() const;

    virtual Counter const& beatCounter() const;
    virtual Counter const& beat4Counter() const;
    virtual Counter const& beat6Counter() const;
    virtual Counter const& beat8Counter() const;
    virtual Counter const& beat12Counter() const;
    virtual Counter const& beat16Counter() const;
    virtual Counter const& beat32Counter() const;

    void internalSync_pre(TimeSignature const& ts, double bpm, bool restart);
    void internalSync_post(unsigned frames, float sampleRate);
    void midiSync_pre(TimeSignature const& ts, double bpm, bool restart, unsigned ticks);
    void midiSync_post(unsigned frames, float sampleRate);
    void hostSync_pre(TimeSignature const& ts, double bpm, double beatPosition, double barPosition);
    void hostSync_post(unsigned frames, float sampleRate);

    uint32_t syncMode() const { return syncMode_; }
    // Whether the MIDI clock currently drives the position (lock state 1 or 2). The MIDI clock
    // steps are for a clock of its own, not a view.
    bool isMidiClockLocked() const;
    // 0 idle, 1 starting, 2 locked, 3 dropping out.
    uint32_t midiClockLockState() const;
    double midiClockTempo() const;

    // Grid helpers shared with the groove clock. A counter triggers when its count changes,
    // unless silent (a jump back to before the downbeat, which is no grid point reached).
    // Floor, not truncation: a position moving up through 0 from below (host pre-roll, a timing
    // shift) changes the count from -1 to 0 and so fires the downbeat. The fraction is therefore
    // always in [0, 1). Inline: the beat counter is counted again before every block.
    static void updateCounter(Counter& counter, double position, bool silent = false) {
        // A count beyond 32 bits (or of no number) cannot be taken: the counter holds still.
        if (!inCountingRange(position)) {
            counter.triggered = false;
            return;
        }
        // Floor through truncation, which rounds a negative position up.
        auto count = static_cast<int32_t>(position);
        count -= static_cast<double>(count) > position ? 1 : 0;
        counter.triggered = !silent && count != counter.count;
        counter.count = count;
        // The count of -0 converts to +0, and -0 - +0 is -0 where floor's -0 gave +0: adding +0
        // turns that one case into +0 and leaves every other difference as it is.
        counter.fraction = (position - static_cast<double>(count)) + 0.0;
    }
    // The floor of a position in this range is a 32-bit count, |floor(p)| < 2^31 - 1.
    static bool inCountingRange(double position) { return position >= -2147483646.0 && position < 2147483647.0; }
    // A rewind that lands before position 0 (MIDI clock just locked, host pre-roll after a
    // jump, a positive timing shift after a restart) fires no grid: the downbeat fires when
    // position 0 is then crossed.
    static bool isSilentJump(bool rewound, double position) { return rewound && position < 0.0; }
    static double distanceToTrigger(Counter const& counter);
    static double distanceToNextTrigger(Counter const& counter);
    // Position within the bar: fraction plus the whole beats modulo the numerator.
    static double barPositionOf(double beatPosition, uint32_t numerator);

    // Points per quarter note of the grids 4, 6, 8, 12, 16 and 32.
    static constexpr int kGridCount = 6;
    static constexpr double kGridScale[kGridCount] = {1.0, 1.5, 2.0, 3.0, 4.0, 8.0};
    // updateCounter for each grid at a position q in quarter notes, the grid's position being
    // q x its scale. Answers whether every grid was within counting range.
    static bool updateGrids(Counter (&grids)[kGridCount], double q, bool silent);
    // Whether this clock's last pre step counted its grids at position q (in quarter notes) with
    // this silence, every grid within counting range: its grids then hold what updateGrids counts
    // for q, each counter's trigger aside (that compares with the counter's own last count).
    bool countedGridsAt(double q, bool silent) const { return q == countedAt_ && silent == countedSilent_; }
    // updateGrids for a position countedGridsAt answered true for: takes the counts and fractions
    // of this clock's grids, each trigger set against the counter's own last count.
    void takeCountedGrids(Counter (&grids)[kGridCount], bool silent) const;
    // Whether the last pre step found every grid's count where the step before left it: no grid
    // point was reached, none triggered.
    bool gridsStood() const { return gridsStood_; }
    // How many pre steps this clock has taken: a view that took the counts of step n keeps them at
    // step n + 1 if gridsStood(), not after a step it missed.
    std::uint64_t steps() const { return steps_; }
    // The fractions of this clock's grids, for grids that hold its counts already.
    void takeCountedFractions(Counter (&grids)[kGridCount]) const;

protected:
    // A view of another clock (ClockAdapter) is never synchronised itself: it keeps no MIDI clock
    // tracker, so that making one inside a render call allocates nothing. Asked about the MIDI
    // clock, it answers unlocked, idle, at its own tempo.
    struct View {};
    explicit Clock(View);

    void pre_process(TimeSignature const& ts, double bpm, double beatPosition, double barPosition);

private:
    void advance(unsigned frames, float sampleRate);
    // internalSync_pre of a block that does not move on steadily.
    void internalSyncAfresh(TimeSignature const& ts, double bpm, bool restart);
    // preFromNext where the position the last post step left lies where the last pre step's beat and
    // grid counts all stand, moving forward, at the same tempo and signature: what pre_process would
    // leave, the counts untouched and every trigger clear. False, nothing changed, for any other step.
    bool stepsOnSteadily(TimeSignature const& ts, double bpm)
    {
        const double position = nextBeatPosition_;
        const double q = quartersPerBeat_ * position;
        // A position of 0 is a rewind. The comparisons are quiet ones: a NaN position fails them all
        // without raising the invalid-operation flag, which a thread may trap.
        if (!(std::isgreaterequal(position, beatFrom_) && std::isless(position, beatBelow_) &&
              std::isgreaterequal(q, gridsFrom_) && std::isless(q, gridsBelow_) &&
              std::isgreaterequal(q, lastQuarterPosition_) && position != 0.0 &&
              std::bit_cast<std::uint64_t>(bpm) == std::bit_cast<std::uint64_t>(tempo_) &&
              ts.numerator == timeSignature_.numerator && ts.denominator == timeSignature_.denominator))
            return false;
        previousTempo_ = tempo_;
        beatPosition_ = position;
        barLeft_ = true;
        barNumerator_ = nextBarNumerator_;
        rewound_ = false;
        lastQuarterPosition_ = q;
        beatCounter_.triggered = false;
        beatCounter_.fraction = (position - beatFrom_) + 0.0;
        if (!gridsStood_) {
            gridsStood_ = true;
            for (Counter& counter : grids_)
                counter.triggered = false;
        }
        fractionsLeftAt_ = q;
        countedAt_ = q;
        countedSilent_ = false;
        ++steps_;
        return true;
    }
    // Where the counts of the last pre step stand (see standingRanges): the positions from beatFrom_ to
    // below beatBelow_ keep the beat count, the quarter-note positions from gridsFrom_ to below
    // gridsBelow_ every grid's. Empty (+inf to -inf) where that step did not take its counts in full.
    [[gnu::cold]] void standingRanges(bool gridsCounted);
    // The least q whose product with scale rounds to bound or above (the product grows with q).
    static double leastReaching(double bound, double scale);
    // pre_process at the position the last post step left.
    void preFromNext(TimeSignature const& ts, double bpm);
    // Counts the grids at q, or, where no count moves (the usual step: the finest grids' points lie an
    // eighth and a third of a quarter note apart), leaves the counts and works the fractions out only
    // when they are read.
    void countGrids(double q, bool silent);
    // A grid whose fraction is read: worked out first if a step left it (fractionsLeftAt_ not NaN).
    Counter const& grid(int i) const
    {
        if (!std::isnan(fractionsLeftAt_))
            workOutFractions();
        return grids_[i];
    }
    void workOutFractions() const;

    uint32_t syncMode_ = SyncInternal;
    TimeSignature timeSignature_{};
    // Of timeSignature_, worked out with it: the groove clock asks for it before every block.
    double quartersPerBeat_ = 1.0;
    double tempo_ = 120.0;
    double previousTempo_ = 0.0;
    uint64_t sampleTime_ = 0;
    double absoluteTime_ = 0.0;
    double beatPosition_ = 0.0;
    // Worked out from beatPosition_ in barNumerator_ when first read, where barLeft_.
    mutable double barPosition_ = 0.0;
    mutable bool barLeft_ = false;
    uint32_t barNumerator_ = 0;
    double nextBeatPosition_ = 0.0;
    // The numerator the next block's place in the bar is counted in (see preFromNext).
    uint32_t nextBarNumerator_ = TimeSignature{}.numerator;
    bool rewound_ = false;
    double lastQuarterPosition_ = -1.0;
    // Free-running time is counted from the block where the tempo, the sample rate or the
    // position last changed by other means: the position there and the frames since.
    double anchorBeat_ = 0.0;
    uint64_t anchorFrames_ = 0;
    double anchorTempo_ = 0.0;
    float anchorRate_ = 0.0f;
    Counter beatCounter_{};
    mutable Counter grids_[kGridCount]{};
    // The position (in quarter notes) whose grid fractions are not worked out yet; NaN when none is.
    mutable double fractionsLeftAt_ = std::numeric_limits<double>::quiet_NaN();
    bool gridsStood_ = false;
    std::uint64_t steps_ = 0;
    // Where the last pre step counted the grids (NaN where any held still) and its silence.
    double countedAt_ = std::numeric_limits<double>::quiet_NaN();
    bool countedSilent_ = false;
    double beatFrom_ = std::numeric_limits<double>::infinity();
    double beatBelow_ = -std::numeric_limits<double>::infinity();
    double gridsFrom_ = std::numeric_limits<double>::infinity();
    double gridsBelow_ = -std::numeric_limits<double>::infinity();
    std::unique_ptr<MidiClockTracker> tracker_;
};

} // namespace Lumora
