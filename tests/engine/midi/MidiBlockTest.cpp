#include "engine/midi/MidiBlock.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace Lumora {
namespace {

MidiBlock filled(std::size_t capacity, int count) {
    MidiBlock block(capacity);
    for (int i = 0; i < count; ++i) {
        block.emplace_back(0x90, i % 128, 100);
    }
    return block;
}

// Copies, assignments and moves keep the messages in order, the room and the drop count, also
// into a block with less room than the messages need.
TEST(MidiBlockTest, CopiesAndMovesKeepMessagesRoomAndDrops) {
    const MidiBlock full = filled(4, 6);
    ASSERT_EQ(full.size(), 4u);
    EXPECT_EQ(full.dropped(), 2u);

    const MidiBlock copy(full);
    EXPECT_EQ(copy, full);
    EXPECT_EQ(copy.capacity(), 4u);
    EXPECT_EQ(copy.dropped(), 2u);

    MidiBlock narrow(0);
    narrow = full;
    EXPECT_EQ(narrow, full);
    EXPECT_EQ(narrow.back().data1(), 3);

    MidiBlock moved(std::move(narrow));
    EXPECT_EQ(moved, full);
    EXPECT_TRUE(narrow.empty());
    moved.clear();
    EXPECT_TRUE(moved.push_back(MidiMessage(0x80, 60, 0)));
    EXPECT_EQ(moved[0], MidiMessage(0x80, 60, 0));
}

// Room for the busiest cycle costs resident memory only where messages were written: a block
// with room for millions of messages, a few written, keeps nearly all of its pages untouched.
TEST(MidiBlockTest, UnwrittenRoomTakesNoMemory) {
    constexpr std::size_t kRoom = std::size_t{3} << 20; // 72 MiB of slots
    const MidiBlock block = filled(kRoom, 100);
    const long page = sysconf(_SC_PAGESIZE);
    const auto start = reinterpret_cast<std::uintptr_t>(block.begin()) & ~static_cast<std::uintptr_t>(page - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(block.begin() + kRoom) - start;
    std::vector<unsigned char> resident((length + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(start), length, resident.data()), 0);
    std::size_t touched = 0;
    for (unsigned char r : resident) {
        touched += r & 1;
    }
    EXPECT_LE(touched, 4u) << "of " << resident.size() << " pages";
}

} // namespace
} // namespace Lumora
