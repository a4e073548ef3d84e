#include "platform/audio/CycleMidi.h"

#include <gtest/gtest.h>

#include <vector>

using Platform::CycleMidi;
using Platform::MidiEvent;
using Platform::MidiRoom;

namespace {

MidiEvent at(uint64_t time, uint8_t status, uint8_t data1, uint8_t data2, uint8_t port) {
    return MidiEvent{time, status, data1, data2, port};
}

} // namespace

// Two inputs fill a small store past its ordinary room in one cycle. The merge puts them in time
// order, the earlier input first at a shared time; once the ordinary room is full only messages
// that end notes are kept (a note-off, a note-on at velocity 0, the pedal lifted, All Sound Off,
// All Notes Off) until the reserve is full too, and every message left out is counted.
TEST(CycleMidi, AFullStoreKeepsRoomForNoteEndingMessagesAndCountsWhatItDrops) {
    constexpr std::size_t kOrdinary = 4;
    CycleMidi midi;
    midi.allocate(kOrdinary);
    ASSERT_EQ(midi.capacity(), kOrdinary + MidiRoom::kReserve);

    midi.beginCycle();
    midi.beginRun();
    EXPECT_TRUE(midi.add(at(0, 0x90, 60, 100, 0)));
    for (uint8_t i = 0; i < 4; ++i) midi.add(at(7, 0xB0, 1, i, 0));   // the fourth finds no room
    const std::vector<MidiEvent> endings = {at(7, 0x80, 60, 0, 0), at(7, 0x91, 62, 0, 0), at(7, 0xB0, 64, 63, 0),
                                            at(7, 0xB2, 120, 0, 0), at(7, 0xBF, 123, 0, 0)};
    for (const MidiEvent& e : endings) EXPECT_TRUE(midi.add(e));
    const std::vector<MidiEvent> refused = {at(7, 0xB0, 64, 64, 0), at(7, 0x90, 64, 1, 0), at(7, 0xE0, 0, 64, 0)};
    for (const MidiEvent& e : refused) EXPECT_FALSE(midi.add(e));
    midi.beginRun();
    EXPECT_TRUE(midi.add(at(3, 0x80, 61, 0, 1)));
    EXPECT_TRUE(midi.add(at(7, 0xB0, 123, 0, 1)));
    EXPECT_EQ(midi.dropped(), 1u + refused.size());

    const auto merged = midi.merged();
    const std::vector<std::pair<uint64_t, uint8_t>> order = {{0, 0}, {3, 1}, {7, 0}, {7, 0}, {7, 0}, {7, 0},
                                                             {7, 0}, {7, 0}, {7, 0}, {7, 0}, {7, 1}};
    ASSERT_EQ(merged.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(merged[i].sampleTime, order[i].first) << i;
        EXPECT_EQ(merged[i].port, order[i].second) << i;
    }
    EXPECT_EQ(merged[1].data1, 61);
    for (std::size_t i = 0; i < endings.size(); ++i) EXPECT_EQ(merged[5 + i].status, endings[i].status) << i;

    // The reserve runs out as well: the note-offs beyond it are dropped and counted.
    const std::size_t reserveLeft = midi.capacity() - merged.size();
    for (std::size_t i = 0; i < reserveLeft + 3; ++i) midi.add(at(9, 0x80, static_cast<uint8_t>(i % 128), 0, 1));
    EXPECT_EQ(midi.merged().size(), midi.capacity());
    EXPECT_EQ(midi.dropped(), 1u + refused.size() + 3u);

    // A new cycle has all its room again; the count stays for the report.
    midi.beginCycle();
    for (uint8_t i = 0; i < kOrdinary; ++i) EXPECT_TRUE(midi.add(at(0, 0xB0, 1, i, 0)));
    EXPECT_EQ(midi.dropped(), 1u + refused.size() + 3u);
}
