#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/clock/Clock.h"
#include "engine/clock/GrooveClockAdapter.h"

using Lumora::Clock;
using Lumora::GrooveClockAdapter;
using Lumora::TimeSignature;

namespace {
constexpr TimeSignature k44{4, 4};
}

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
