// Where bars start when a host numbers them through changes of time signature.

#include "platform/audiounit/HostBarCount.h"

#include <gtest/gtest.h>

namespace {

struct Bar {
    double bar, beatsPerBar, beatUnit;
    double start;  // in beats of the note value in force
};

void expectStarts(std::initializer_list<Bar> bars) {
    Platform::HostBarCount count;
    for (Bar const& b : bars) {
        SCOPED_TRACE(testing::Message() << "bar " << b.bar << " in " << b.beatsPerBar << "/" << b.beatUnit);
        EXPECT_DOUBLE_EQ(count.barStart(b.bar, b.beatsPerBar, b.beatUnit), b.start);
    }
}

} // namespace

TEST(HostBarCount, ASignatureChangeCountsOnFromItsBarLine) {
    // 4/4 for ten bars (40 beats), then 3/4: bar 12 starts 6 beats later, not at 36.
    expectStarts({{9, 4, 4, 36}, {10, 3, 4, 40}, {12, 3, 4, 46}});
    // Then back to 4/4: the 3/4 bars keep their length.
    expectStarts({{9, 4, 4, 36}, {10, 3, 4, 40}, {12, 4, 4, 46}, {13, 4, 4, 50}});
    // A new note value: bar 10 of 4/4 lies 40 quarter notes in, which are 80 eighths.
    expectStarts({{10, 4, 4, 40}, {10, 6, 8, 80}, {11, 6, 8, 86}});
    // 6/8 to 2/2: 60 eighths are 15 halves.
    expectStarts({{10, 6, 8, 60}, {10, 2, 2, 15}, {12, 2, 2, 19}});
    // A note value left unset converts nothing, and the count stays a number.
    expectStarts({{10, 4, 0, 40}, {10, 3, 4, 40}, {11, 3, 0, 43}});
}

TEST(HostBarCount, TheFirstBarAndAWholeSongBeatCountFromZero) {
    // The first signature a host gives is the song's own: no change to count across.
    expectStarts({{10, 3, 4, 30}});
    // A jump back to the first bar with another signature starts the count again.
    expectStarts({{10, 4, 4, 40}, {10, 3, 4, 40}, {0, 4, 4, 0}, {1, 4, 4, 4}});

    Platform::HostBarCount count;
    count.barStart(10, 4, 4);
    count.barStart(10, 3, 4);
    count.countFromStart();
    EXPECT_DOUBLE_EQ(count.barStart(12, 3, 4), 36.0);
}
