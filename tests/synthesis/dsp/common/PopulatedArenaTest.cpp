#include "synthesis/dsp/common/PopulatedArena.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using Lumora::DSP::PopulatedArena;

namespace {

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t residentPages(const void* p, std::size_t bytes) {
    const std::size_t pages = (bytes + pageSize() - 1) / pageSize();
    std::vector<unsigned char> in(pages);
    if (::mincore(const_cast<void*>(p), pages * pageSize(), in.data()) != 0)
        return 0;
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

} // namespace

// Every slot starts on the alignment asked (a cache line at least), the next one the object's size
// rounded up to it further on, so slots are packed and never overlap; all are resident before any
// write, read as zeros and take their object to its last byte without touching a neighbour.
TEST(PopulatedArenaTest, SlotsArePackedAlignedResidentAndApart) {
    struct Case {
        std::size_t objectBytes;
        std::size_t slots;
        std::size_t alignment;
        std::size_t stride;
    };
    const std::size_t page = pageSize();
    const Case cases[] = {
        {1, 3, 8, 64},          {64, 5, 64, 64},         {65, 7, 64, 128},       {21040, 48, 64, 21056},
        {21040, 48, 128, 21120}, {page, 4, 64, page},   {page + 1, 3, 64, page + 64}, {100, 1, 256, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.objectBytes << " bytes x " << c.slots << " at " << c.alignment);
        PopulatedArena arena(c.objectBytes, c.slots, c.alignment);
        EXPECT_EQ(arena.stride(), c.stride);
        EXPECT_EQ(arena.bytes(), c.stride * c.slots);
        EXPECT_EQ(residentPages(arena.begin(), arena.bytes()), (arena.bytes() + page - 1) / page);
        std::vector<std::uint8_t*> slots;
        for (std::size_t i = 0; i < c.slots; ++i) {
            auto* slot = static_cast<std::uint8_t*>(arena.take());
            ASSERT_NE(slot, nullptr) << i;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % std::max<std::size_t>(c.alignment, 64), 0u) << i;
            EXPECT_EQ(slot, static_cast<const std::uint8_t*>(arena.begin()) + i * c.stride) << i;
            EXPECT_TRUE(arena.holds(slot) && arena.holds(slot + c.objectBytes - 1)) << i;
            EXPECT_TRUE(std::all_of(slot, slot + c.objectBytes, [](std::uint8_t b) { return b == 0; })) << i;
            std::fill(slot, slot + c.objectBytes, static_cast<std::uint8_t>(i + 1));
            slots.push_back(slot);
        }
        EXPECT_EQ(arena.taken(), c.slots);
        for (std::size_t i = 0; i < c.slots; ++i) {
            EXPECT_TRUE(std::all_of(slots[i], slots[i] + c.objectBytes,
                                    [i](std::uint8_t b) { return b == static_cast<std::uint8_t>(i + 1); }))
                << "slot " << i << " was written by a neighbour";
        }
        EXPECT_FALSE(arena.holds(static_cast<const std::uint8_t*>(arena.begin()) + arena.bytes()));
        EXPECT_FALSE(arena.holds(static_cast<const std::uint8_t*>(arena.begin()) - 1));
    }
}

// A full arena answers no slot rather than one past its end, and an empty one maps nothing.
TEST(PopulatedArenaTest, NoSlotBeyondTheRoom) {
    PopulatedArena arena(100, 2);
    EXPECT_NE(arena.take(), nullptr);
    EXPECT_NE(arena.take(), nullptr);
    EXPECT_EQ(arena.take(), nullptr);
    EXPECT_EQ(arena.take(), nullptr);
    EXPECT_EQ(arena.taken(), 2u);

    PopulatedArena empty(100, 0);
    EXPECT_EQ(empty.begin(), nullptr);
    EXPECT_EQ(empty.take(), nullptr);
    EXPECT_FALSE(empty.holds(&arena));
}
