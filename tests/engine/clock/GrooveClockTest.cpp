#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/clock/Clock.h"
#include "engine/clock/GrooveClockAdapter.h"

using Lumora::Clock;
using Lumora::GrooveClockAdapter;
using Lumora::TimeSignature;

namespace {
constexpr TimeSignature k44{4, 4};

// A seeded walk's choices: next(range) answers 0 .. range - 1.
class SeededChoice {
public:
    explicit SeededChoice(unsigned seed) : seed_(seed) {}
    unsigned operator()(unsigned range)
    {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 8) % range;
    }

private:
    unsigned seed_;
};

// Bit for bit, the fraction included.
bool sameCounter(const Clock::Counter& a, const Clock::Counter& b)
{
    return a.count == b.count && a.triggered == b.triggered &&
           std::memcmp(&a.fraction, &b.fraction, sizeof(double)) == 0;
}
} // namespace

TEST(GrooveClock, WithoutSwingOrShiftEqualsTheClock) {
    Clock clock;
    GrooveClockAdapter groove;
    for (int k = 0; k < 200; ++k) {
        clock.internalSync_pre(k44, 133.0, false);
        groove.process(&clock, 0.0, 0.0);
        EXPECT_EQ(groove.beatPosition(), clock.beatPosition());
        EXPECT_EQ(groove.isTriggered_16(), clock.isTriggered_16());
        EXPECT_EQ(groove.isTriggered_6(), clock.isTriggered_6());
        EXPECT_EQ(groove.beat32(), clock.beat32());
        EXPECT_EQ(groove.distanceToTrigger_8(), clock.distanceToTrigger_8());
        EXPECT_EQ(groove.bpm(), clock.bpm());
        EXPECT_EQ(groove.sampleTime(), clock.sampleTime());
        clock.internalSync_post(300, 44100.0f);
    }
}

// Where the groove's position is the clock's, it takes the clock's counted grids: its counters
// must read exactly as counted anew, triggers set against its own last counts. A seeded walk of
// host positions: forward, back, across zero, too far or not a number (held), with swing
// and shift switched on and off so that the groove's counts part from the clock's and meet again.
TEST(GrooveClock, GridsTakenFromTheClockReadAsCountedAnew) {
    Clock clock;
    GrooveClockAdapter groove;
    Clock::Counter counted[Clock::kGridCount]{};
    unsigned seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
    };
    double position = -1.0;
    for (int k = 0; k < 4000; ++k) {
        const double r = next();
        if (r < 0.02) {
            position = -position; // a jump across zero
        } else if (r < 0.03) {
            position = k % 2 ? 3.0e9 : NAN; // positions the clock holds instead
        } else if (r < 0.05 || !std::isfinite(position) || std::fabs(position) > 1.0e9) {
            position = next() * 64.0 - 8.0;
        } else {
            position += next() * 0.3 - 0.02;
        }
        const TimeSignature ts{k % 500 < 250 ? 4u : 6u, k % 500 < 250 ? 4u : 8u};
        clock.hostSync_pre(ts, 120.0, position, 0.0);
        const bool plain = (k / 40) % 3 != 0;
        const double swing = plain ? 0.0 : 0.6;
        const double shift = plain ? 0.0 : 0.1;
        groove.process(&clock, swing, shift);
        const bool silent = Clock::isSilentJump(clock.isRewinded(), groove.beatPosition());
        Clock::updateGrids(counted, groove.quaterNotePosition(), silent);
        const Clock::Counter* taken[] = {&groove.beat4Counter(),  &groove.beat6Counter(),  &groove.beat8Counter(),
                                         &groove.beat12Counter(), &groove.beat16Counter(), &groove.beat32Counter()};
        for (int i = 0; i < Clock::kGridCount; ++i) {
            ASSERT_EQ(taken[i]->triggered, counted[i].triggered) << "step " << k << " grid " << i;
            ASSERT_EQ(taken[i]->count, counted[i].count) << "step " << k << " grid " << i;
            ASSERT_EQ(std::memcmp(&taken[i]->fraction, &counted[i].fraction, sizeof(double)), 0)
                << "step " << k << " grid " << i;
        }
    }
}

// Most steps reach no grid point, and the clock and the groove then keep their counts and work the
// fractions out when read: every counter must read as counted anew at each step, whether read at
// that step or steps later. A seeded walk of short and long internal blocks (tempo changes and
// restarts among them) and host positions (forward in small steps, back, across zero, not a number),
// swing and shift switched on and off; reads at random steps.
TEST(GrooveClock, GridsReadAsCountedAnewWhenStepsOfTheClockWereMissed) {
    // A groove clock taken through some of its clock's steps only: the counts it kept from a step
    // it took may have moved at one it missed, though the clock's grids stood at the last.
    Clock clock;
    GrooveClockAdapter groove;
    Clock::Counter counted[Clock::kGridCount]{};
    SeededChoice next{5u};
    int missed = 0;
    for (int k = 0; k < 20000; ++k) {
        clock.internalSync_pre(k44, 97.0, false);
        if (next(3) == 0) {
            ++missed;
        } else {
            groove.process(&clock, 0.0, 0.0);
            Clock::updateGrids(counted, groove.quaterNotePosition(),
                               Clock::isSilentJump(clock.isRewinded(), groove.beatPosition()));
            const Clock::Counter* grooves[] = {&groove.beat4Counter(),  &groove.beat6Counter(),
                                               &groove.beat8Counter(),  &groove.beat12Counter(),
                                               &groove.beat16Counter(), &groove.beat32Counter()};
            for (int i = 0; i < Clock::kGridCount; ++i) {
                ASSERT_EQ(grooves[i]->count, counted[i].count) << "step " << k << " grid " << i;
                ASSERT_EQ(grooves[i]->triggered, counted[i].triggered) << "step " << k << " grid " << i;
                ASSERT_EQ(0, std::memcmp(&grooves[i]->fraction, &counted[i].fraction, sizeof(double)))
                    << "step " << k << " grid " << i;
            }
        }
        clock.internalSync_post(1 + next(700), 48000.0f);
    }
    EXPECT_GT(missed, 1000);
}

TEST(GrooveClock, GridsThatStandReadAsCountedAnew) {
    Clock clock;
    GrooveClockAdapter groove;
    Clock::Counter clockCounted[Clock::kGridCount]{};
    Clock::Counter grooveCounted[Clock::kGridCount]{};
    SeededChoice next{11u};
    double position = 0.5;
    double tempo = 120.0;
    int stood = 0;
    for (int k = 0; k < 20000; ++k) {
        const bool host = (k / 1000) % 2 == 1;
        if (host) {
            const unsigned r = next(100);
            position = r == 0   ? -position
                       : r == 1 ? std::numeric_limits<double>::quiet_NaN()
                       : r == 2 ? static_cast<double>(next(64)) / 8.0 - 2.0 // on a grid point
                                : position + static_cast<double>(next(1000)) / 40000.0;
            if (!std::isfinite(position)) {
                clock.hostSync_pre(k44, tempo, position, 0.0);
                position = 1.0;
            } else {
                clock.hostSync_pre(k % 3000 < 1500 ? k44 : TimeSignature{6, 8}, tempo, position, 0.0);
            }
        } else {
            if (next(300) == 0) {
                tempo = 40.0 + static_cast<double>(next(260));
            }
            clock.internalSync_pre(k44, tempo, next(500) == 0);
        }
        const bool plain = (k / 70) % 3 != 0;
        groove.process(&clock, plain ? 0.0 : 0.6, plain ? 0.0 : 0.1);
        stood += clock.gridsStood() ? 1 : 0;

        const double q = clock.beatPerQuaterNote() * clock.beatPosition();
        Clock::updateGrids(clockCounted, q, Clock::isSilentJump(clock.isRewinded(), clock.beatPosition()));
        Clock::updateGrids(grooveCounted, groove.quaterNotePosition(),
                           Clock::isSilentJump(clock.isRewinded(), groove.beatPosition()));
        // Triggers and counts, which the engine asks every step, read without working out a fraction.
        ASSERT_EQ(clock.isTriggered_16(), clockCounted[4].triggered) << "step " << k;
        ASSERT_EQ(clock.beat12(), clockCounted[3].count) << "step " << k;
        ASSERT_EQ(groove.isTriggered_16(), grooveCounted[4].triggered) << "step " << k;
        ASSERT_EQ(groove.beat32(), grooveCounted[5].count) << "step " << k;
        if (next(4) == 0) {
            const Clock::Counter* clocks[] = {&clock.beat4Counter(),  &clock.beat6Counter(),  &clock.beat8Counter(),
                                              &clock.beat12Counter(), &clock.beat16Counter(), &clock.beat32Counter()};
            for (int i = 0; i < Clock::kGridCount; ++i) {
                ASSERT_TRUE(sameCounter(*clocks[i], clockCounted[i])) << "step " << k << " grid " << i;
            }
        }
        if (next(4) == 0) {
            ASSERT_EQ(groove.distanceToTrigger_16(), Clock::distanceToTrigger(grooveCounted[4])) << "step " << k;
            const Clock::Counter* grooves[] = {&groove.beat4Counter(),  &groove.beat6Counter(),
                                               &groove.beat8Counter(),  &groove.beat12Counter(),
                                               &groove.beat16Counter(), &groove.beat32Counter()};
            for (int i = 0; i < Clock::kGridCount; ++i) {
                ASSERT_TRUE(sameCounter(*grooves[i], grooveCounted[i])) << "step " << k << " grid " << i;
            }
        }
        if (!host) {
            clock.internalSync_post(next(8) == 0 ? 1 + next(4096) : 1 + next(300), 48000.0f);
        } else {
            clock.hostSync_post(256, 48000.0f);
        }
    }
    EXPECT_GT(stood, 10000); // the walk mostly takes the standing step it is about
}

// An engine steps the groove over its own clock without virtual calls (processPlain): every reading
// must be the general step's, over a seeded walk of internal and host blocks in 4/4 and 6/8, with
// jumps, rewinds and positions the clock holds, swing and shift moving.
TEST(GrooveClock, PlainStepReadsAsTheGeneralStep) {
    Clock clock;
    GrooveClockAdapter general;
    GrooveClockAdapter plain;
    SeededChoice next{3u};
    double position = 0.25;
    double swing = 0.0;
    double shift = 0.0;
    for (int k = 0; k < 6000; ++k) {
        const TimeSignature ts = k % 1200 < 600 ? k44 : TimeSignature{6, 8};
        if ((k / 500) % 2 == 1) {
            const unsigned r = next(60);
            position = r == 0   ? -position
                       : r == 1 ? std::numeric_limits<double>::quiet_NaN()
                       : r == 2 ? static_cast<double>(next(64)) / 8.0 - 2.0
                                : position + static_cast<double>(next(1000)) / 20000.0;
            clock.hostSync_pre(ts, 120.0, position, 0.0);
            position = std::isfinite(position) ? position : 1.0;
        } else {
            clock.internalSync_pre(ts, 60.0 + static_cast<double>(next(3) * 70), next(300) == 0);
        }
        if (next(50) == 0) {
            swing = next(3) == 0 ? 0.0 : static_cast<double>(next(101)) / 100.0;
            shift = next(3) == 0 ? 0.0 : (static_cast<double>(next(41)) - 20.0) / 100.0;
        }
        general.process(&clock, swing, shift);
        plain.processPlain(clock, swing, shift);
        const double positions[][2] = {{general.beatPosition(), plain.beatPosition()},
                                       {general.quaterNotePosition(), plain.quaterNotePosition()},
                                       {general.beatPosition_bar(), plain.beatPosition_bar()}};
        for (const auto& p : positions) {
            ASSERT_EQ(std::memcmp(&p[0], &p[1], sizeof(double)), 0) << "step " << k;
        }
        const Clock::Counter* a[] = {&general.beat4Counter(),  &general.beat6Counter(),  &general.beat8Counter(),
                                     &general.beat12Counter(), &general.beat16Counter(), &general.beat32Counter()};
        const Clock::Counter* b[] = {&plain.beat4Counter(),  &plain.beat6Counter(),  &plain.beat8Counter(),
                                     &plain.beat12Counter(), &plain.beat16Counter(), &plain.beat32Counter()};
        for (int i = 0; i < Clock::kGridCount; ++i) {
            ASSERT_TRUE(sameCounter(*a[i], *b[i])) << "step " << k << " grid " << i;
        }
        if ((k / 500) % 2 == 0) {
            clock.internalSync_post(1 + next(400), 48000.0f);
        } else {
            clock.hostSync_post(64, 48000.0f);
        }
    }
}

TEST(GrooveClock, FullSwingDelaysOffbeatSixteenthToAThirdOfABeat) {
    EXPECT_DOUBLE_EQ(GrooveClockAdapter::swingWarp(0.5, 1.0) / 2.0, 0.1875);
    Clock clock;
    GrooveClockAdapter groove;
    clock.hostSync_pre(k44, 120.0, 0.25, 0.0);
    groove.process(&clock, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(groove.beatPosition(), 0.1875);
    EXPECT_EQ(groove.beat16(), 0);
    // Scan: the groove's sixteenth 1 starts where the clock reaches 1/3 beat.
    double firstPastOne = -1.0;
    for (double p = 0.0; p < 0.5; p += 0.001) {
        clock.hostSync_pre(k44, 120.0, p, 0.0);
        groove.process(&clock, 1.0, 0.0);
        if (groove.beat16() == 1 && firstPastOne < 0.0) {
            firstPastOne = p;
        }
    }
    EXPECT_NEAR(firstPastOne, 1.0 / 3.0, 0.001);
    // Eighth-note points are not moved by swing.
    EXPECT_DOUBLE_EQ(GrooveClockAdapter::swingWarp(3.0, 1.0), 3.0);
}

TEST(GrooveClock, SwingWarpIsMonotonicAndContinuousAcrossZero) {
    for (double w : {0.25, 0.5, 1.0}) {
        double previous = GrooveClockAdapter::swingWarp(-3.0, w);
        for (double x = -3.0 + 0.01; x < 3.0; x += 0.01) {
            double const y = GrooveClockAdapter::swingWarp(x, w);
            EXPECT_GT(y, previous) << "x " << x << " w " << w;
            EXPECT_LT(y - previous, 0.02) << "x " << x << " w " << w;
            previous = y;
        }
    }
}

TEST(GrooveClock, PositiveShiftDelaysGridAndFiresDownbeatAfterZero) {
    Clock clock;
    GrooveClockAdapter groove;
    int clockFirst = -1;
    int grooveFirst = -1;
    bool grooveDownbeat = false;
    for (int k = 0; k < 100; ++k) { // 0.02 beats per block
        clock.internalSync_pre(k44, 120.0, false);
        groove.process(&clock, 0.0, 0.2);
        EXPECT_NEAR(groove.beatPosition(), clock.beatPosition() - 0.2, 1e-12);
        // The third sixteenth (0.75 beats, 37.5 blocks) lies inside a block for both clocks; a
        // point on a block start would fire there on the exact clock but a block later on the
        // groove clock, whose position less 0.2 is rounded.
        if (k > 0 && clock.isTriggered_16() && clock.beat16() == 3 && clockFirst < 0) {
            clockFirst = k;
        }
        if (k > 0 && groove.isTriggered_16() && groove.beat16() == 3 && grooveFirst < 0) {
            grooveFirst = k;
        }
        if (k > 0 && groove.isTriggered_16() && groove.beat16() == 0) {
            grooveDownbeat = true;
        }
        clock.internalSync_post(480, 48000.0f);
    }
    EXPECT_EQ(grooveFirst - clockFirst, 10); // 0.2 beats = 10 blocks
    EXPECT_TRUE(grooveDownbeat);
}

TEST(GrooveClock, FirstProcessTriggersEveryGrid) {
    Clock clock;
    GrooveClockAdapter groove;
    clock.internalSync_pre(k44, 120.0, false);
    groove.process(&clock, 0.5, 0.0);
    EXPECT_TRUE(groove.isTriggered_4());
    EXPECT_TRUE(groove.isTriggered_6());
    EXPECT_TRUE(groove.isTriggered_8());
    EXPECT_TRUE(groove.isTriggered_12());
    EXPECT_TRUE(groove.isTriggered_16());
    EXPECT_TRUE(groove.isTriggered_32());
}
