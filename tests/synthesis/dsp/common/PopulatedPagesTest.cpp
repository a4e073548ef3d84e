#include "synthesis/dsp/common/PopulatedPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using Lumora::DSP::populatedPages;
using Lumora::DSP::releasePopulatedPages;

namespace {

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// How many of the pages holding bytes at p the system has resident.
std::size_t residentPages(void* p, std::size_t bytes) {
    const std::size_t pages = (bytes + pageSize() - 1) / pageSize();
    std::vector<unsigned char> in(pages);
    if (::mincore(p, pages * pageSize(), in.data()) != 0)
        return 0;
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

} // namespace

// Whatever the size, the block starts on a page, reads as zeros, is resident before anything is
// written (what makes it worth taking) and can be written to its last byte.
TEST(PopulatedPagesTest, BlocksAreZeroAlignedAndResidentAtOnce) {
    const std::size_t page = pageSize();
    for (std::size_t bytes : {std::size_t{1}, page - 1, page, page + 1, std::size_t{21040}, std::size_t{300000}}) {
        auto* block = static_cast<std::uint8_t*>(populatedPages(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % page, 0u) << bytes;
        const std::size_t pages = (bytes + page - 1) / page;
        EXPECT_EQ(residentPages(block, bytes), pages) << bytes << " bytes: populated before any write";
        EXPECT_TRUE(std::all_of(block, block + bytes, [](std::uint8_t b) { return b == 0; })) << bytes;
        std::fill(block, block + bytes, std::uint8_t{0xA5});
        EXPECT_EQ(block[bytes - 1], 0xA5);
        releasePopulatedPages(block, bytes);
    }
    releasePopulatedPages(nullptr, 100);
}

// Many taken and given back in turn, as instances come and go: each block is its own, and what
// was given back is not handed out still written.
TEST(PopulatedPagesTest, BlocksTakenAndGivenBackInTurnStayApart) {
    std::vector<std::uint8_t*> held;
    for (int round = 0; round < 200; ++round) {
        const std::size_t bytes = 1000 + static_cast<std::size_t>(round) * 97;
        auto* block = static_cast<std::uint8_t*>(populatedPages(bytes));
        ASSERT_TRUE(std::all_of(block, block + bytes, [](std::uint8_t b) { return b == 0; })) << round;
        std::fill(block, block + bytes, static_cast<std::uint8_t>(round + 1));
        held.push_back(block);
        if (round % 3 == 2) {
            for (std::size_t i = 0; i < held.size(); ++i) {
                const std::size_t size = 1000 + static_cast<std::size_t>(round - 2 + static_cast<int>(i)) * 97;
                EXPECT_EQ(held[i][size - 1], static_cast<std::uint8_t>(round - 1 + static_cast<int>(i)));
                releasePopulatedPages(held[i], size);
            }
            held.clear();
        }
    }
}
