// Once render resources are allocated for the largest block, rendering allocates nothing: notes
// starting, stealing and ending, all effects running, blocks of every size up to that maximum.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFixture.h"

#include "common/CountingAllocator.h"

using namespace EngineTest;

TEST(CorvaneEngineAllocation, RenderingAllocatesNothingOnceResourcesAreAllocated) {
    EngineRig rig(512);
    rig.set(11100, 0.5f);
    rig.set(11200, 0.5f);
    rig.set(11400, 0.5f);
    rig.set(10303, 0.3f);
    rig.set(10400, 0.5f); // resonator
    rig.set(10212, 0.5f); // sub oscillator
    rig.set(10204, 0.5f); // FM

    // Twelve notes against eight voices: stealing and fades; then all of them end.
    Lumora::MidiBlock on;
    Lumora::MidiBlock off;
    for (int i = 0; i < 12; ++i) {
        on.emplace_back(0x90, 48 + 3 * i, 100);
        off.emplace_back(0x80, 48 + 3 * i, 0);
    }
    const Lumora::MidiBlock none;
    const auto cycle = [&] {
        const unsigned sizes[] = {512, 64, 128, 333, 1, 512};
        rig.renderBlock(512, on);
        for (unsigned n : sizes) rig.renderBlock(n, none);
        rig.renderBlock(256, off);
        for (int i = 0; i < 20; ++i) rig.renderBlock(512, none);
    };
    // No warm-up: the first notes after allocation already find every buffer sized.
    counting = true;
    for (int i = 0; i < 3; ++i) cycle();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

// The voices' modules hold the rate they were prepared at: a block at another rate prepares them
// again, placing their buffers where they were, and the note sounds at its pitch at the new rate
// (run at the old one it would sound 48 / 44.1 higher).
TEST(CorvaneEngineAllocation, ABlockAtARateNotAllocatedForPreparesTheVoicesWithoutAllocating) {
    EngineRig rig(512);
    const Lumora::MidiBlock none;
    rig.renderBlock(512, {{0x90, 69, 100}});
    for (int i = 0; i < 8; ++i) rig.renderBlock(512, none);
    rig.changeRateUnannounced(48000.0f);
    counting = true;
    for (unsigned n : {512u, 64u, 333u, 512u}) rig.renderBlock(n, none);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    const Stereo out = rig.render(48000, 512);
    EXPECT_NEAR(DspTest::peakFrequency(out.left, 48000.0), 440.0, 2.0);
}

// An engine prepared for blocks shorter than a control span still renders the spans it gathers
// short calls into while it sleeps, and what wakes it (a volume change, a note) without allocating.
TEST(CorvaneEngineAllocation, GatheredSpansOfAnEnginePreparedForShortBlocksAllocateNothing) {
    constexpr unsigned kShort = 32;
    EngineRig rig(kShort);
    rig.set(11200, 0.5f);
    const Lumora::MidiBlock none;
    // Past the chain's rest: nothing has sounded, so it sleeps from there on.
    for (uint64_t done = 0; done < (1u << 18) + 4096; done += kShort) rig.renderBlock(kShort, none);
    ASSERT_TRUE(rig.engine().instrument().effectChainResting());

    const Lumora::MidiBlock on{Lumora::MidiMessage(0x90, 60, 100)};
    const Lumora::MidiBlock off{Lumora::MidiMessage(0x80, 60, 0)};
    counting = true;
    rig.set(2200, 0.3f); // the common volume, changed in the silence
    for (int i = 0; i < 40; ++i) rig.renderBlock(kShort, none);
    rig.renderBlock(kShort, on);
    for (int i = 0; i < 40; ++i) rig.renderBlock(kShort, none);
    rig.renderBlock(kShort, off);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

// A host that hands blocks longer than it announced gets them rendered in slices, each at its own
// sample time: the slices allocate nothing either.
TEST(CorvaneEngineAllocation, BlocksLongerThanAnnouncedRenderInSlicesWithoutAllocating) {
    EngineRig rig(1024);
    rig.engine().setMaximumFramesToRender(64);
    rig.engine().allocateRenderResources(EngineRig::kRate);
    ASSERT_LT(rig.engine().instrument().blockFrames(), 1000u);
    const Lumora::MidiBlock on{Lumora::MidiMessage(0x90, 60, 100)};
    const Lumora::MidiBlock none;
    counting = true;
    rig.renderBlock(1024, on);
    for (int i = 0; i < 4; ++i) rig.renderBlock(1000, none);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

// An engine prepared for any longest block renders blocks up to it from the first note without
// allocating: every module's envelope keeps room to record such a block's control spans. The longest
// blocks: the edges of the envelopes' inside room and of a control span, and a seeded table up to 8192
// frames; each renders a chord through every module in blocks of seeded lengths up to the longest.
TEST(CorvaneEngineAllocation, BlocksOfEveryLengthAllocateNothingFromTheFirstNote) {
    std::mt19937 seeds(2026);
    std::vector<unsigned> longest = {1, 127, 128, 129, 1023, 1024, 1025, 1152, 4096, 8192};
    for (int i = 0; i < 10; ++i) longest.push_back(1 + seeds() % 8192);
    const Lumora::MidiBlock on{Lumora::MidiMessage(0x90, 60, 100), Lumora::MidiMessage(0x90, 64, 100)};
    const Lumora::MidiBlock off{Lumora::MidiMessage(0x80, 60, 0), Lumora::MidiMessage(0x80, 64, 0)};
    const Lumora::MidiBlock none;
    for (unsigned maxFrames : longest) {
        EngineRig rig(maxFrames);
        rig.set(10400, 0.5f); // resonator
        rig.set(10212, 0.5f); // sub oscillator
        rig.set(10204, 0.5f); // FM
        std::mt19937 walk(maxFrames);
        const auto length = [&] { return 1 + unsigned(walk() % maxFrames); };
        allocations = 0;
        counting = true;
        rig.renderBlock(maxFrames, on);
        for (int i = 0; i < 6; ++i) rig.renderBlock(length(), none);
        rig.renderBlock(length(), off);
        for (int i = 0; i < 6; ++i) rig.renderBlock(length(), none);
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "longest block " << maxFrames;
    }
}
