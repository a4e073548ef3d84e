#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include <xmmintrin.h>

#include "engine/clock/Clock.h"
#include "engine/clock/GrooveClockAdapter.h"
#include "tests/common/FloatTraps.h"

using Lumora::Clock;
using Lumora::GrooveClockAdapter;
using Lumora::TimeSignature;

namespace {

constexpr TimeSignature k44{4, 4};

// Runs one internal block: pre, then post.
void internalBlock(Clock& clock, double bpm, unsigned frames, float rate, bool restart = false) {
    clock.internalSync_pre(k44, bpm, restart);
    clock.internalSync_post(frames, rate);
}

} // namespace

class InternalClockGrid : public ::testing::TestWithParam<std::tuple<float, unsigned>> {};

// Every block must report exactly the sixteenths crossed since the previous block's start, and
// its fraction must show that it is the first block past the point.
TEST_P(InternalClockGrid, SixteenthsTriggerInFirstBlockPastEachPoint) {
    auto const [rate, frames] = GetParam();
    Clock clock;
    double const advance = 120.0 / 60.0 * frames / rate; // beats per block
    int triggers = 0;
    int const blocks = int(std::ceil(8.0 / advance)); // about two bars
    for (int k = 0; k < blocks; ++k) {
        clock.internalSync_pre(k44, 120.0, false);
        EXPECT_NEAR(clock.beatPosition(), k * advance, 1e-9);
        if (clock.isTriggered_16()) {
            ++triggers;
            EXPECT_EQ(clock.beat16(), int(std::floor(clock.beatPosition() * 4.0 + 1e-12)));
            // past the point by less than one block (in sixteenths)
            EXPECT_LT(clock.beat16Counter().fraction, advance * 4.0 + 1e-9);
        } else {
            EXPECT_GE(clock.beat16Counter().fraction, advance * 4.0 - 1e-9);
        }
        clock.internalSync_post(frames, rate);
    }
    double const last = (blocks - 1) * advance;
    EXPECT_EQ(triggers, int(std::floor(last * 4.0 + 1e-9)) + 1);
}

INSTANTIATE_TEST_SUITE_P(BlockSizesAndRates, InternalClockGrid,
                         ::testing::Values(std::make_tuple(48000.0f, 480u), std::make_tuple(44100.0f, 64u),
                                           std::make_tuple(44100.0f, 1024u), std::make_tuple(96000.0f, 512u),
                                           std::make_tuple(44100.0f, 4096u)));

TEST(Clock, InternalAdvancesTwoHundredthsOfABeatPerBlockAt48k) {
    Clock clock;
    internalBlock(clock, 120.0, 480, 48000.0f);
    clock.internalSync_pre(k44, 120.0, false);
    EXPECT_NEAR(clock.beatPosition(), 0.02, 1e-12);
    EXPECT_NEAR(clock.quaterNotePosition(), 0.02, 1e-12);
    EXPECT_EQ(clock.sampleTime(), 480u);
    EXPECT_NEAR(clock.absoluteTime(), 0.01, 1e-12);
}

TEST(Clock, FirstBlockTriggersEveryGridAndTempoChangeDependsOnTempo) {
    Clock at120;
    at120.internalSync_pre(k44, 120.0, false);
    EXPECT_TRUE(at120.isTriggered_beat());
    EXPECT_TRUE(at120.isTriggered_4());
    EXPECT_TRUE(at120.isTriggered_6());
    EXPECT_TRUE(at120.isTriggered_8());
    EXPECT_TRUE(at120.isTriggered_12());
    EXPECT_TRUE(at120.isTriggered_16());
    EXPECT_TRUE(at120.isTriggered_32());
    EXPECT_EQ(at120.beat16(), 0);
    EXPECT_FALSE(at120.isTempoChanged());

    Clock at100;
    at100.internalSync_pre(k44, 100.0, false);
    EXPECT_TRUE(at100.isTempoChanged());
    EXPECT_DOUBLE_EQ(at100.secPerBeat(), 0.6);
    at100.internalSync_post(64, 44100.0f);
    at100.internalSync_pre(k44, 100.0, false);
    EXPECT_FALSE(at100.isTempoChanged());
}

TEST(Clock, RestartReturnsToZeroRewindsAndRetriggersMovedGrids) {
    Clock clock;
    for (int k = 0; k < 30; ++k) { // 0.6 beats in
        internalBlock(clock, 120.0, 480, 48000.0f);
    }
    clock.internalSync_pre(k44, 120.0, false);
    ASSERT_EQ(clock.beat4(), 0);
    ASSERT_EQ(clock.beat16(), 2);
    clock.internalSync_post(480, 48000.0f);

    clock.internalSync_pre(k44, 120.0, true);
    EXPECT_EQ(clock.beatPosition(), 0.0);
    EXPECT_TRUE(clock.isRewinded());
    EXPECT_FALSE(clock.isTriggered_4()); // count was already 0
    EXPECT_FALSE(clock.isTriggered_beat());
    EXPECT_TRUE(clock.isTriggered_16());
    EXPECT_TRUE(clock.isTriggered_32());
    EXPECT_EQ(clock.beat16(), 0);
}

TEST(Clock, HostJumpBackwardsRewinds) {
    Clock clock;
    clock.hostSync_pre(k44, 120.0, 8.0, 8.0);
    clock.hostSync_post(256, 44100.0f);
    clock.hostSync_pre(k44, 120.0, 8.1, 8.0);
    EXPECT_FALSE(clock.isRewinded());
    clock.hostSync_post(256, 44100.0f);
    clock.hostSync_pre(k44, 120.0, 4.0, 4.0);
    EXPECT_TRUE(clock.isRewinded());
    EXPECT_EQ(clock.syncMode(), Clock::SyncHost);
}

// A change of note value counts the same time in other beats: 59.5 eighths and 15 halves are
// 29.75 and 30 quarter notes, a step on; 14 halves (28 quarter notes) is a step back.
TEST(Clock, AChangeOfNoteValueRewindsOnlyWhenTimeMovesBack) {
    Clock clock;
    clock.hostSync_pre(TimeSignature{6, 8}, 120.0, 59.5, 54.0);
    clock.hostSync_post(256, 48000.0f);
    clock.hostSync_pre(TimeSignature{2, 2}, 120.0, 15.0, 15.0);
    EXPECT_FALSE(clock.isRewinded());
    clock.hostSync_post(256, 48000.0f);
    clock.hostSync_pre(TimeSignature{6, 8}, 120.0, 56.0, 54.0);
    EXPECT_TRUE(clock.isRewinded());
}

// A host position that cannot be counted leaves the clock where it stands: no trigger, no jump,
// and a usable position afterwards counts on as before.
TEST(Clock, HostPositionThatCannotBeCountedHoldsTheClock) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double beat, bar;
    };
    for (const Case c : {Case{nan, 8.0}, Case{inf, 8.0}, Case{-inf, 0.0}, Case{3.0e9, 8.0}, Case{-5.0e12, 8.0},
                         Case{8.25, nan}, Case{8.25, 1.0e300}}) {
        Clock clock;
        clock.hostSync_pre(k44, 120.0, 8.0, 8.0);
        clock.hostSync_post(256, 44100.0f);
        clock.hostSync_pre(k44, 120.0, c.beat, c.bar);
        EXPECT_DOUBLE_EQ(clock.beatPosition(), 8.0) << c.beat << " " << c.bar;
        EXPECT_FALSE(clock.isTriggered_beat());
        EXPECT_FALSE(clock.isTriggered_16());
        EXPECT_FALSE(clock.isRewinded());
        clock.hostSync_post(256, 44100.0f);
        clock.hostSync_pre(k44, 120.0, 9.0, 8.0);
        EXPECT_TRUE(clock.isTriggered_beat());
    }
}

// The counters and the bar position hold the very bits that floor and fmod give, zeros' signs
// included, over negative, whole, tiny and limit positions.
TEST(Clock, CountersAndBarPositionMatchFloorAndFmodBitForBit) {
    const double positions[] = {0.0,    -0.0,    0.25,   -0.25,  3.0,           -3.0,          -4.0,
                                7.999,  -7.999,  1e-300, -1e-300, 2147483646.5, -2147483646.0, -2147483645.5,
                                4.0e15, -4.0e15, 9.1e15, -9.1e15, 1.0e300};
    for (const double p : positions) {
        Clock::Counter counter;
        Clock::updateCounter(counter, p);
        const double whole = std::floor(p);
        const double fraction = p - whole;
        if (std::fabs(whole) < 2147483647.0) {
            EXPECT_EQ(counter.count, static_cast<int32_t>(whole)) << p;
            EXPECT_EQ(std::signbit(counter.fraction), std::signbit(fraction)) << p;
            EXPECT_EQ(counter.fraction, fraction) << p;
        } else {
            EXPECT_EQ(counter.count, -1) << p;
            EXPECT_FALSE(counter.triggered) << p;
        }
        for (const uint32_t numerator : {3u, 4u, 7u}) {
            double beats = std::fmod(whole, double(numerator));
            if (beats < 0.0) {
                beats += double(numerator);
            }
            const double bar = Clock::barPositionOf(p, numerator);
            EXPECT_EQ(std::signbit(bar), std::signbit(fraction + beats)) << p << " / " << numerator;
            EXPECT_EQ(bar, fraction + beats) << p << " / " << numerator;
        }
    }
}

// All grids counted at once give each grid's counter as counting it alone does, bit for bit and
// from block to block: over a seeded walk through negative, whole and fractional positions, the
// limits of a count and positions that cannot be counted, silent or not.
TEST(Clock, GridsCountedTogetherMatchEachCountedAlone) {
    const double edges[] = {0.0,          -0.0,          1.0 / 3.0,      -1.0 / 3.0,     2.0 / 3.0,
                            268435455.0,  268435455.9,   -268435455.75,  -268435456.0,   268435456.0,
                            2147483646.5, -2147483646.0, 4.0e15,         -1e-300,        1e-300,
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    Clock::Counter together[Clock::kGridCount];
    Clock::Counter alone[Clock::kGridCount];
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    double q = -2.0;
    for (int step = 0; step < 4000; ++step) {
        if (step % 50 == 0) {
            q = edges[(step / 50) % std::size(edges)];
        } else {
            q += (static_cast<double>(next() % 1000) - 300.0) / 4096.0;
        }
        const bool silent = next() % 5 == 0;
        Clock::updateGrids(together, q, silent);
        for (int i = 0; i < Clock::kGridCount; ++i) {
            Clock::updateCounter(alone[i], q * Clock::kGridScale[i], silent);
            ASSERT_EQ(together[i].triggered, alone[i].triggered) << q << " grid " << i;
            ASSERT_EQ(together[i].count, alone[i].count) << q << " grid " << i;
            ASSERT_EQ(std::signbit(together[i].fraction), std::signbit(alone[i].fraction)) << q << " grid " << i;
            ASSERT_EQ(together[i].fraction, alone[i].fraction) << q << " grid " << i;
        }
    }
}

// The place in the bar is worked out when read, in the numerator of the block that left the position:
// read at any step, or steps later, it holds the bits barPositionOf gives. A seeded walk of internal
// blocks with numerators changing between them (0 among them) and restarts, MIDI clock steps
// locked and not, and host positions that cannot be counted (which keep the place the clock has);
// the groove clock's place is the clock's, warped.
TEST(Clock, PlaceInTheBarReadsAsWorkedOutAtEveryStep) {
    Clock clock;
    GrooveClockAdapter groove;
    const uint32_t numerators[] = {4, 3, 7, 0, 5};
    uint32_t seed = 5;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    uint32_t numerator = 4;
    uint32_t posted = 4; // the numerator of the last internal or MIDI block, which left the position
    double expected = 0.0;
    for (int step = 0; step < 6000; ++step) {
        const uint32_t previous = numerator;
        numerator = next(4) == 0 ? numerators[next(5)] : numerator;
        const TimeSignature ts{numerator, 4};
        const unsigned kind = (step / 40) % 3;
        const bool restart = next(100) == 0;
        if (kind == 0) {
            clock.internalSync_pre(ts, 133.0, restart);
            expected = restart ? 0.0 : Clock::barPositionOf(clock.beatPosition(), posted);
        } else if (kind == 1) {
            clock.midiSync_pre(ts, 120.0, restart, next(4)); // locks after a few ticks, and drops out
            expected = Clock::barPositionOf(clock.beatPosition(), restart ? numerator : posted);
        } else {
            const double held = expected; // the place the clock had, not read from it here
            clock.hostSync_pre(ts, 120.0, std::numeric_limits<double>::quiet_NaN(), 0.0);
            expected = held != 0.0 ? held : Clock::barPositionOf(clock.beatPosition(), previous);
        }
        const double swing = next(2) == 0 ? 0.0 : 0.5;
        groove.process(&clock, swing, 0.0);
        if (next(3) == 0) {
            const double bar = clock.beatPosition_bar();
            ASSERT_EQ(std::signbit(bar), std::signbit(expected)) << "step " << step;
            ASSERT_EQ(bar, expected) << "step " << step;
            ASSERT_EQ(groove.beatPosition_bar(), GrooveClockAdapter::swingWarp(2.0 * bar, swing) / 2.0)
                << "step " << step;
        }
        if (kind == 1) {
            clock.midiSync_post(1 + next(300), 48000.0f);
        } else if (kind == 2) {
            clock.hostSync_post(1 + next(300), 48000.0f);
        } else {
            clock.internalSync_post(1 + next(300), 48000.0f);
        }
        posted = kind == 2 ? posted : numerator;
    }
}

TEST(Clock, HostWithoutBarStartGivesPositionWithinBar) {
    Clock clock;
    clock.hostSync_pre(k44, 120.0, 9.5, 0.0);
    EXPECT_DOUBLE_EQ(clock.beatPosition_bar(), 1.5);
    clock.hostSync_pre(k44, 120.0, 9.5, 8.0);
    EXPECT_DOUBLE_EQ(clock.beatPosition_bar(), 8.0);
}

// A host pre-roll counts in from below zero; the downbeat at 0 must fire when it is crossed.
TEST(Clock, HostPreRollCrossingZeroFiresDownbeat) {
    Clock clock;
    double const step = 120.0 / 60.0 * 512 / 44100.0;
    double p = -1.0;
    bool sawNegative = false;
    for (; p < 0.0; p += step) {
        clock.hostSync_pre(k44, 120.0, p, 0.0);
        sawNegative = true;
        EXPECT_EQ(clock.beatCounter().count, -1);
        EXPECT_GE(clock.beatCounter().fraction, 0.0);
        EXPECT_GE(clock.beatPosition_bar(), 3.0); // last beat of the previous bar
        clock.hostSync_post(512, 44100.0f);
    }
    ASSERT_TRUE(sawNegative);
    clock.hostSync_pre(k44, 120.0, p, 0.0);
    EXPECT_TRUE(clock.isTriggered_beat());
    EXPECT_TRUE(clock.isTriggered_4());
    EXPECT_TRUE(clock.isTriggered_16());
    EXPECT_EQ(clock.beatCounter().count, 0);
    EXPECT_EQ(clock.beat16(), 0);
    EXPECT_EQ(clock.beat(), 0);
}

// Looping back into the pre-roll is a rewind, not a grid point; the downbeat fires on the way
// up through 0.
TEST(Clock, HostJumpBackIntoPreRollIsSilentUntilZero) {
    Clock clock;
    clock.hostSync_pre(k44, 120.0, 8.25, 0.0);
    clock.hostSync_post(512, 44100.0f);
    clock.hostSync_pre(k44, 120.0, -0.05, 0.0);
    EXPECT_TRUE(clock.isRewinded());
    EXPECT_FALSE(clock.isTriggered_beat());
    EXPECT_FALSE(clock.isTriggered_16());
    EXPECT_EQ(clock.beat16(), -1);
    clock.hostSync_post(512, 44100.0f);
    clock.hostSync_pre(k44, 120.0, 0.02, 0.0);
    EXPECT_TRUE(clock.isTriggered_beat());
    EXPECT_TRUE(clock.isTriggered_16());
    EXPECT_EQ(clock.beat16(), 0);
}

TEST(Clock, DistancesToTriggers) {
    Clock clock;
    clock.hostSync_pre(k44, 120.0, 0.1875, 0.0); // sixteenths: 0.75
    EXPECT_DOUBLE_EQ(clock.distanceToTrigger_16(), -0.25);
    EXPECT_DOUBLE_EQ(clock.distanceToNextTrigger_16(), 0.25);
    EXPECT_DOUBLE_EQ(clock.distanceToTrigger_32(), 0.5 - 1.0);
    EXPECT_DOUBLE_EQ(clock.distanceToTrigger_8(), 0.375);
}

TEST(Clock, DenominatorScalesQuarterNoteGrids) {
    Clock clock;
    clock.hostSync_pre(TimeSignature{6, 8}, 120.0, 3.0, 0.0); // three eighths = 1.5 quarters
    EXPECT_DOUBLE_EQ(clock.beatPerQuaterNote(), 0.5);
    EXPECT_DOUBLE_EQ(clock.quaterNotePosition(), 1.5);
    EXPECT_EQ(clock.beat4(), 1);
    EXPECT_EQ(clock.beat6(), 2); // 1.5 x 1.5 = 2.25
    EXPECT_EQ(clock.beat16(), 6);
    EXPECT_EQ(clock.beat(), 3);
    EXPECT_DOUBLE_EQ(clock.secPerQuaterNote(), 0.25);
}

// Sixteenths that fall exactly on a block start fire in that block, however long the clock has
// run: the count of every block equals the sixteenths passed by its start, worked out in whole
// frames (120 beats per minute: eight sixteenths per second).
TEST(Clock, GridPointsOnABlockStartFireInThatBlock) {
    struct Case {
        unsigned rate;
        unsigned frames;
    };
    for (Case const c : {Case{48000, 480}, Case{44100, 441}, Case{48000, 64}, Case{44100, 1024}}) {
        Clock clock;
        int late = 0;
        for (uint64_t k = 0; k < 20000; ++k) {
            clock.internalSync_pre(k44, 120.0, false);
            auto const passed = static_cast<int32_t>(k * c.frames * 8 / c.rate);
            late += clock.beat16() != passed ? 1 : 0;
            clock.internalSync_post(c.frames, float(c.rate));
        }
        EXPECT_EQ(late, 0) << c.rate << " Hz, blocks of " << c.frames;
    }
}

namespace {

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// A render thread's floating-point mode: denormal results flushed to zero, denormal inputs read as zero.
class RenderThreadFlushMode {
public:
    RenderThreadFlushMode() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
    ~RenderThreadFlushMode() { _mm_setcsr(saved_); }
    RenderThreadFlushMode(const RenderThreadFlushMode&) = delete;
    RenderThreadFlushMode& operator=(const RenderThreadFlushMode&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
};

// Every reading of a clock, the fractions and positions bit for bit.
void expectSameReadings(const Clock& a, const Clock& b, int step) {
    ASSERT_EQ(bitsOf(a.bpm()), bitsOf(b.bpm())) << "step " << step;
    ASSERT_EQ(a.isTempoChanged(), b.isTempoChanged()) << "step " << step;
    ASSERT_EQ(bitsOf(a.beatPosition()), bitsOf(b.beatPosition())) << "step " << step;
    ASSERT_EQ(bitsOf(a.quaterNotePosition()), bitsOf(b.quaterNotePosition())) << "step " << step;
    ASSERT_EQ(a.isRewinded(), b.isRewinded()) << "step " << step;
    ASSERT_EQ(a.sampleTime(), b.sampleTime()) << "step " << step;
    ASSERT_EQ(a.beat(), b.beat()) << "step " << step;
    ASSERT_EQ(a.gridsStood(), b.gridsStood()) << "step " << step;
    ASSERT_EQ(a.steps(), b.steps()) << "step " << step;
    const Clock::Counter* counters[][2] = {
        {&a.beatCounter(), &b.beatCounter()},     {&a.beat4Counter(), &b.beat4Counter()},
        {&a.beat6Counter(), &b.beat6Counter()},   {&a.beat8Counter(), &b.beat8Counter()},
        {&a.beat12Counter(), &b.beat12Counter()}, {&a.beat16Counter(), &b.beat16Counter()},
        {&a.beat32Counter(), &b.beat32Counter()}};
    for (std::size_t i = 0; i < std::size(counters); ++i) {
        ASSERT_EQ(counters[i][0]->triggered, counters[i][1]->triggered) << "step " << step << " counter " << i;
        ASSERT_EQ(counters[i][0]->count, counters[i][1]->count) << "step " << step << " counter " << i;
        ASSERT_EQ(bitsOf(counters[i][0]->fraction), bitsOf(counters[i][1]->fraction))
            << "step " << step << " counter " << i;
    }
    ASSERT_EQ(bitsOf(a.beatPosition_bar()), bitsOf(b.beatPosition_bar())) << "step " << step;
}

} // namespace

// An internal block that moves on steadily (no beat or grid point reached, the same tempo and signature)
// takes a short step of its own; it must leave every reading a full step at that position leaves. The
// full step is a host step at the internal clock's position, with no bar start given. A seeded walk of
// blocks of random lengths with tempo, sample rate and signature (denominators that are not powers of
// two among them) changing between them, restarts, and grid points landing on block starts. It runs as a
// render call does, flushing denormals, with the invalid-operation trap on, as the audio tests have it.
TEST(Clock, SteadyInternalStepsReadAsFullStepsAtTheSamePosition) {
    const RenderThreadFlushMode flushMode;
    const FloatTraps traps;
    const double tempos[] = {120.0, 133.3, 97.0, 999.0, 20.0, 120.000000001};
    const TimeSignature signatures[] = {{4, 4}, {3, 4}, {6, 8}, {7, 8}, {5, 3}, {4, 16}, {4, 0}, {9, 12}};
    const float rates[] = {48000.0f, 44100.0f, 96000.0f, 22050.0f, 88200.0f, 192000.0f};
    for (const uint32_t firstSeed : {11u, 23u, 71u}) {
        SCOPED_TRACE("seed " + std::to_string(firstSeed));
        uint32_t seed = firstSeed;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        Clock internal;
        Clock full;
        double tempo = 120.0;
        TimeSignature ts = k44;
        float rate = 48000.0f;
        for (int step = 0; step < 30000; ++step) {
            // A tempo change takes a listed tempo or any in 20..999 to a thousandth.
            if (next(200) == 0)
                tempo = next(2) == 0 ? tempos[next(std::size(tempos))] : 20.0 + 0.001 * next(979001);
            ts = next(300) == 0 ? signatures[next(std::size(signatures))] : ts;
            rate = next(400) == 0 ? rates[next(std::size(rates))] : rate;
            const bool restart = next(700) == 0;
            internal.internalSync_pre(ts, tempo, restart);
            full.hostSync_pre(ts, tempo, internal.beatPosition(), 0.0);
            expectSameReadings(internal, full, step);
            // Now and then a block of up to 2^22 frames carries the walk to positions hours away.
            const unsigned frames = next(500) == 0 ? 1 + next(1u << 22)
                                    : next(3) == 0 ? 32
                                                   : 1 + next(next(2) == 0 ? 64 : 1500);
            internal.internalSync_post(frames, rate);
            full.hostSync_post(frames, rate);
        }
    }
}
