#include "engine/clock/Clock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/clock/MidiClockTracker.h"

namespace Lumora {

namespace {
enum GridIndex { G4 = 0, G6, G8, G12, G16, G32 };

double quarterNotesPerBeat(TimeSignature const& ts) {
    return ts.denominator != 0 ? 4.0 / double(ts.denominator) : 1.0;
}
} // namespace

Clock::Clock() : tracker_(std::make_unique<MidiClockTracker>()) {}

Clock::Clock(View) {}

Clock::~Clock() = default;

double Clock::distanceToTrigger(Counter const& counter) {
    double const f = counter.fraction;
    return f < 0.5 ? f : f - 1.0;
}

double Clock::distanceToNextTrigger(Counter const& counter) {
    return 1.0 - counter.fraction;
}

double Clock::barPositionOf(double beatPosition, uint32_t numerator) {
    // Below 2^53 every whole beat is an integer of 64 bits, and the remainder of integers is
    // exact either way. A zero remainder of a negative count is -0 from fmod and +0 here; both
    // leave the fraction, never -0 itself, as it is.
    constexpr double kExactIntegers = 9007199254740992.0;
    if (numerator != 0 && std::fabs(beatPosition) < kExactIntegers) {
        auto whole = static_cast<int64_t>(beatPosition);
        whole -= static_cast<double>(whole) > beatPosition ? 1 : 0;
        double const fraction = (beatPosition - static_cast<double>(whole)) + 0.0;
        auto beats = static_cast<double>(whole % static_cast<int64_t>(numerator));
        if (beats < 0.0) {
            beats += double(numerator);
        }
        return fraction + beats;
    }
    double const whole = std::floor(beatPosition);
    double const fraction = beatPosition - whole;
    if (numerator == 0) {
        return beatPosition;
    }
    double beats = std::fmod(whole, double(numerator));
    if (beats < 0.0) {
        beats += double(numerator);
    }
    return fraction + beats;
}

// Every grid's position lies between q and 8q (rounding keeps the order of the products), so where
// 8q can be counted all six can, and they are counted two at a time: the same truncation, floor
// and difference as updateCounter's, in pairs.
bool Clock::updateGrids(Counter (&grids)[kGridCount], double q, bool silent) {
    if (!inCountingRange(q * kGridScale[kGridCount - 1])) {
        for (int i = 0; i < kGridCount; ++i) {
            updateCounter(grids[i], q * kGridScale[i], silent);
        }
        return false;
    }
    using Pair = double __attribute__((vector_size(16)));
    using Counts = std::int32_t __attribute__((vector_size(8)));
    using Masks = std::int64_t __attribute__((vector_size(16)));
    for (int i = 0; i < kGridCount; i += 2) {
        const Pair position = Pair{q, q} * Pair{kGridScale[i], kGridScale[i + 1]};
        Counts count = __builtin_convertvector(position, Counts);
        // A true comparison is -1: one less where truncation rounded a negative position up.
        const Masks roundedUp = __builtin_convertvector(count, Pair) > position;
        count += __builtin_convertvector(roundedUp, Counts);
        const Pair fraction = (position - __builtin_convertvector(count, Pair)) + 0.0;
        for (int k = 0; k < 2; ++k) {
            Counter& counter = grids[i + k];
            counter.triggered = !silent && count[k] != counter.count;
            counter.count = count[k];
            counter.fraction = fraction[k];
        }
    }
    return true;
}

void Clock::pre_process(TimeSignature const& ts, double bpm, double beatPosition, double barPosition) {
    timeSignature_ = ts;
    previousTempo_ = tempo_;
    tempo_ = bpm;
    beatPosition_ = beatPosition;
    barPosition_ = barPosition;
    barLeft_ = false;

    // Compared in quarter notes: a change of note value (4/4 to 6/8) counts the same time in
    // other beats, and only a move back in time is a rewind.
    quartersPerBeat_ = quarterNotesPerBeat(ts);
    double const q = quartersPerBeat_ * beatPosition;
    rewound_ = beatPosition == 0.0 || lastQuarterPosition_ > q;
    lastQuarterPosition_ = q;

    bool const silent = isSilentJump(rewound_, beatPosition);
    updateCounter(beatCounter_, beatPosition, silent);
    countGrids(q, silent);
    standingRanges(!gridsStood_);
    countedSilent_ = silent;
    ++steps_;
}

// A count that stands stays in its range; one taken anew has its range worked out again. The grids'
// ranges are those of the grids of 8 and 3 points per quarter note, which fix every other count (see
// countGrids).
// A range that holds no position runs from +inf to below -inf.
void Clock::standingRanges(bool gridsCounted) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (inCountingRange(beatPosition_)) {
        beatFrom_ = static_cast<double>(beatCounter_.count);
        beatBelow_ = beatFrom_ + 1.0;
    } else {
        beatFrom_ = kInf;
        beatBelow_ = -kInf;
    }
    if (std::isnan(countedAt_)) {
        gridsFrom_ = kInf;
        gridsBelow_ = -kInf;
        return;
    }
    if (!gridsCounted && gridsFrom_ < gridsBelow_) {
        return;
    }
    const auto from = [this](int grid, double offset) {
        return leastReaching(static_cast<double>(grids_[grid].count) + offset, kGridScale[grid]);
    };
    gridsFrom_ = std::max(from(G32, 0.0), from(G12, 0.0));
    gridsBelow_ = std::min(from(G32, 1.0), from(G12, 1.0));
}

namespace {

// The next double above or below a finite x, as nextafter gives it, inline.
double nextUp(double x) {
    if (x == 0.0) {
        return std::numeric_limits<double>::denorm_min();
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return std::bit_cast<double>(x > 0.0 ? bits + 1 : bits - 1);
}

double nextDown(double x) { return -nextUp(-x); }

} // namespace

// From a quotient near the answer, down to a q whose product falls short, then up one step at a time
// to the first whose product reaches the bound: each q passed is tried, so that one is the least. The
// bounds are counts, which the quotient and product by a power of two hold exactly. A bound of 0 is
// reached from -0 up; the walk would pass through the denormals one by one to find it, and never end
// under a thread's flush guard, which reads them all as 0. Any other count is at least 1 away from 0,
// so its walk takes a few steps among normal numbers.
double Clock::leastReaching(double bound, double scale) {
    if (bound == 0.0) {
        return 0.0;
    }
    double q = bound / scale;
    while (q * scale >= bound) {
        q = nextDown(q);
    }
    while (q * scale < bound) {
        q = nextUp(q);
    }
    return q;
}

// The grids' positions are q times 1, 1.5, 2, 3, 4 and 8. Scaling by a power of two is exact, so
// fl(4q) = fl(8q) / 2 and fl(1.5q) = fl(3q) / 2, and floor(x / 2) = floor(floor(x) / 2): the counts
// of the grids of 8 and 3 points per quarter note fix every other count. Where both stand, so do
// all six, whatever the silence (a count that stands never triggers).
void Clock::countGrids(double q, bool silent) {
    const auto standsAt = [this, q](int grid) {
        const double position = q * kGridScale[grid];
        const auto count = static_cast<double>(grids_[grid].count);
        return position >= count && position < count + 1.0;
    };
    // A NaN countedAt_: the last count was not taken in full (a position beyond counting).
    const bool stoodBefore = gridsStood_;
    gridsStood_ = !std::isnan(countedAt_) && standsAt(G32) && standsAt(G12);
    if (gridsStood_) {
        // A step that stood cleared them already, and only a count sets them.
        if (!stoodBefore) {
            for (Counter& counter : grids_) {
                counter.triggered = false;
            }
        }
        fractionsLeftAt_ = q;
        countedAt_ = q;
        return;
    }
    fractionsLeftAt_ = std::numeric_limits<double>::quiet_NaN();
    countedAt_ = updateGrids(grids_, q, silent) ? q : std::numeric_limits<double>::quiet_NaN();
}

// As updateGrids works them out, the counts being those it finds.
void Clock::workOutFractions() const {
    const double q = fractionsLeftAt_;
    fractionsLeftAt_ = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < kGridCount; ++i) {
        grids_[i].fraction = (q * kGridScale[i] - static_cast<double>(grids_[i].count)) + 0.0;
    }
}

void Clock::takeCountedGrids(Counter (&grids)[kGridCount], bool silent) const {
    takeCountedFractions(grids);
    for (int i = 0; i < kGridCount; ++i) {
        grids[i].triggered = !silent && grids_[i].count != grids[i].count;
        grids[i].count = grids_[i].count;
    }
}

void Clock::takeCountedFractions(Counter (&grids)[kGridCount]) const {
    for (int i = 0; i < kGridCount; ++i) {
        grids[i].fraction = grid(i).fraction;
    }
}

void Clock::advance(unsigned frames, float sampleRate) {
    sampleTime_ += frames;
    if (sampleRate > 0.0f) {
        absoluteTime_ += double(frames) / double(sampleRate);
    }
}

// A block that moves on from the last one at the same tempo and signature, reaching no beat and no grid
// point, takes the steady step alone.
void Clock::internalSync_pre(TimeSignature const& ts, double bpm, bool restart) {
    syncMode_ = SyncInternal;
    if (restart || !stepsOnSteadily(ts, bpm)) {
        internalSyncAfresh(ts, bpm, restart);
    }
}

void Clock::internalSyncAfresh(TimeSignature const& ts, double bpm, bool restart) {
    if (restart) {
        pre_process(ts, bpm, 0.0, 0.0);
    } else {
        preFromNext(ts, bpm);
    }
}

// The position the last post step left; its place in the bar is worked out when read (nobody asks
// for it in most blocks), in the numerator of the block that left it.
void Clock::preFromNext(TimeSignature const& ts, double bpm) {
    pre_process(ts, bpm, nextBeatPosition_, 0.0);
    barLeft_ = true;
    barNumerator_ = nextBarNumerator_;
}

// The position is worked out from the frames since the anchor rather than added up block by
// block: a sum of rounded steps falls just short of a grid point that lies on a block start
// (0.02 beats per block added 25 times is not 0.5), and that point then fired one block late.
// frames x tempo / (60 x rate) is exact whenever the true position is a representable number.
void Clock::internalSync_post(unsigned frames, float sampleRate) {
    if (sampleRate > 0.0f) {
        bool const continues = anchorFrames_ != 0 && beatPosition_ == nextBeatPosition_ && tempo_ == anchorTempo_ &&
                               sampleRate == anchorRate_;
        if (!continues) {
            anchorBeat_ = beatPosition_;
            anchorFrames_ = 0;
            anchorTempo_ = tempo_;
            anchorRate_ = sampleRate;
        }
        anchorFrames_ += frames;
        nextBeatPosition_ = anchorBeat_ + double(anchorFrames_) * tempo_ / (60.0 * double(sampleRate));
    } else {
        anchorFrames_ = 0;
        nextBeatPosition_ = beatPosition_;
    }
    nextBarNumerator_ = timeSignature_.numerator;
    advance(frames, sampleRate);
}

void Clock::hostSync_pre(TimeSignature const& ts, double bpm, double beatPosition, double barPosition) {
    syncMode_ = SyncHost;
    // A position that cannot be counted (not a number, infinite, or beyond 1e7 beats, about 58
    // days at 120 bpm) leaves the clock where it stands, with no trigger.
    constexpr double kLargestPosition = 1.0e7;
    if (!(std::fabs(beatPosition) <= kLargestPosition) || !(std::fabs(barPosition) <= kLargestPosition)) {
        beatPosition = beatPosition_;
        barPosition = beatPosition_bar();
    }
    if (barPosition == 0.0) {
        // Without a bar start from the host, the position within the bar, counted in the
        // signature the clock had until now.
        barPosition = barPositionOf(beatPosition, timeSignature_.numerator);
    }
    pre_process(ts, bpm, beatPosition, barPosition);
}

void Clock::hostSync_post(unsigned frames, float sampleRate) {
    anchorFrames_ = 0;
    advance(frames, sampleRate);
}

// A Start restarts the tick count, and the first tick after it is the downbeat (as for any
// tick, its position is reached by the block after it). The block of the Start itself stands
// one tick before the downbeat: a jump back that fires no grid but ends what sounds, so the
// downbeat fires once, with the ticks, rather than at the Start and again one tick later, and
// the ticks after a Start on a running clock count on from it instead of from the old count.
void Clock::midiSync_pre(TimeSignature const& ts, double bpm, bool restart, unsigned ticks) {
    if (restart) {
        tracker_->restart();
    }
    tracker_->addTicks(ticks);
    double const tempo = tracker_->isLocked() ? tracker_->tempo() : bpm;
    if (restart) {
        double const oneTickBefore =
            -1.0 / double(MidiClockTracker::kTicksPerQuarterNote) / quarterNotesPerBeat(ts);
        pre_process(ts, tempo, oneTickBefore, barPositionOf(oneTickBefore, ts.numerator));
    } else if (tracker_->isLocked()) {
        preFromNext(ts, tempo);
    } else {
        internalSync_pre(ts, bpm, false);
    }
    syncMode_ = SyncMidi;
}

// While locked, the next block starts at the last tick received: with n ticks counted since
// the lock began the position is (n - 1) / 24 quarter notes. Just after the lock begins n is 0,
// one tick before zero, so the position is slightly negative and the first tick then crosses 0.
void Clock::midiSync_post(unsigned frames, float sampleRate) {
    tracker_->update(frames, sampleRate);
    if (!tracker_->isLocked()) {
        internalSync_post(frames, sampleRate);
        return;
    }
    anchorFrames_ = 0;
    double const ticks = double(int64_t(tracker_->tickCount()) - 1);
    double const beatsPerQuarterNote = 1.0 / quarterNotesPerBeat(timeSignature_);
    nextBeatPosition_ = ticks / double(MidiClockTracker::kTicksPerQuarterNote) * beatsPerQuarterNote;
    nextBarNumerator_ = timeSignature_.numerator;
    advance(frames, sampleRate);
}

bool Clock::isMidiClockLocked() const { return tracker_ != nullptr && tracker_->isLocked(); }
uint32_t Clock::midiClockLockState() const { return tracker_ != nullptr ? tracker_->lockState() : MidiClockTracker::Idle; }
double Clock::midiClockTempo() const { return tracker_ != nullptr ? tracker_->tempo() : tempo_; }

TimeSignature const& Clock::timeSignature() const { return timeSignature_; }
double Clock::bpm() const { return tempo_; }
bool Clock::isTempoChanged() const { return tempo_ != previousTempo_; }
uint64_t Clock::sampleTime() const { return sampleTime_; }
double Clock::absoluteTime() const { return absoluteTime_; }
double Clock::beatPosition() const { return beatPosition_; }
double Clock::beatPosition_bar() const {
    if (barLeft_) {
        barLeft_ = false;
        barPosition_ = barPositionOf(beatPosition_, barNumerator_);
    }
    return barPosition_;
}
double Clock::quaterNotePosition() const { return beatPosition() * beatPerQuaterNote(); }
bool Clock::isRewinded() const { return rewound_; }
double Clock::secPerBeat() const { return 60.0 / bpm(); }
double Clock::beatPerSec() const { return bpm() / 60.0; }
double Clock::beatPerQuaterNote() const { return quartersPerBeat_; }
double Clock::secPerQuaterNote() const { return beatPerQuaterNote() * secPerBeat(); }

bool Clock::isTriggered_beat() const { return beatCounter().triggered; }
// Triggers and counts stand as counted; only the fractions may be left for their reader.
bool Clock::isTriggered_4() const { return grids_[G4].triggered; }
bool Clock::isTriggered_6() const { return grids_[G6].triggered; }
bool Clock::isTriggered_8() const { return grids_[G8].triggered; }
bool Clock::isTriggered_12() const { return grids_[G12].triggered; }
bool Clock::isTriggered_16() const { return grids_[G16].triggered; }
bool Clock::isTriggered_32() const { return grids_[G32].triggered; }

double Clock::distanceToTrigger_beat() const { return distanceToTrigger(beatCounter()); }
double Clock::distanceToTrigger_4() const { return distanceToTrigger(beat4Counter()); }
double Clock::distanceToTrigger_6() const { return distanceToTrigger(beat6Counter()); }
double Clock::distanceToTrigger_8() const { return distanceToTrigger(beat8Counter()); }
double Clock::distanceToTrigger_12() const { return distanceToTrigger(beat12Counter()); }
double Clock::distanceToTrigger_16() const { return distanceToTrigger(beat16Counter()); }
double Clock::distanceToTrigger_32() const { return distanceToTrigger(beat32Counter()); }

double Clock::distanceToNextTrigger_beat() const { return distanceToNextTrigger(beatCounter()); }
double Clock::distanceToNextTrigger_4() const { return distanceToNextTrigger(beat4Counter()); }
double Clock::distanceToNextTrigger_6() const { return distanceToNextTrigger(beat6Counter()); }
double Clock::distanceToNextTrigger_8() const { return distanceToNextTrigger(beat8Counter()); }
double Clock::distanceToNextTrigger_12() const { return distanceToNextTrigger(beat12Counter()); }
double Clock::distanceToNextTrigger_16() const { return distanceToNextTrigger(beat16Counter()); }
double Clock::distanceToNextTrigger_32() const { return distanceToNextTrigger(beat32Counter()); }

int32_t Clock::beat() const {
    auto const denominator = static_cast<int32_t>(timeSignature().denominator);
    if (denominator == 0) {
        return beatCounter().count;
    }
    int32_t const b = beatCounter().count % denominator;
    return b < 0 ? b + denominator : b;
}
int32_t Clock::beat4() const { return grids_[G4].count; }
int32_t Clock::beat6() const { return grids_[G6].count; }
int32_t Clock::beat8() const { return grids_[G8].count; }
int32_t Clock::beat12() const { return grids_[G12].count; }
int32_t Clock::beat16() const { return grids_[G16].count; }
int32_t Clock::beat32() const { return grids_[G32].count; }

Clock::Counter const& Clock::beatCounter() const { return beatCounter_; }
Clock::Counter const& Clock::beat4Counter() const { return grid(G4); }
Clock::Counter const& Clock::beat6Counter() const { return grid(G6); }
Clock::Counter const& Clock::beat8Counter() const { return grid(G8); }
Clock::Counter const& Clock::beat12Counter() const { return grid(G12); }
Clock::Counter const& Clock::beat16Counter() const { return grid(G16); }
Clock::Counter const& Clock::beat32Counter() const { return grid(G32); }

} // namespace Lumora
