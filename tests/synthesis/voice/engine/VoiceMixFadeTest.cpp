// The fade of the voice mix around a sound load: a load handed to the render thread between blocks
// does not wait for a fade that no block can render while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "engine/math/SmoothStep.h"
#include "synthesis/voice/engine/VoiceMixFade.h"

using Lumora::Corvane::VoiceMixFade;
using namespace std::chrono_literals;

TEST(VoiceMixFade, TheRenderThreadLoadingBetweenBlocksDoesNotWaitForTheFade)
{
    VoiceMixFade fade;
    fade.reserve(64, 48000.0f);
    const std::vector<float> mix(64, 0.5f);
    const auto render = [&] {
        fade.beginBlock();
        fade.process(mix.data(), 64, 48000.0f, 1);
    };
    render();
    fade.hold();

    // Another thread waits for blocks to fade the voices out while this one renders.
    bool silent = false;
    std::thread loader([&] { silent = fade.waitUntilSilent(10s, 10s); });
    for (int i = 0; i < 20; ++i)
        render();
    loader.join();
    EXPECT_TRUE(silent);
    fade.release();
    for (int i = 0; i < 20; ++i)
        render();

    // This thread itself, between its blocks: nothing renders meanwhile, so it answers at once.
    fade.hold();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fade.waitUntilSilent(10s, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    fade.release();
}

// The voices ask fading() of every block, between beginBlock and process: it must say whether the
// mix stands away from full or is held towards silence, however holds, releases and block lengths
// come. A seeded walk through loads around blocks of 1..300 frames; each block's last sample is the
// mix at the S-curve of the gain it ends on, the mix itself where no fade is under way.
TEST(VoiceMixFade, FadingAnswersWhetherTheMixStandsAwayFromFullOrIsHeld)
{
    VoiceMixFade fade;
    fade.reserve(300, 48000.0f);
    const std::vector<float> mix(300, 0.5f);
    std::mt19937 rng(36);
    int holds = 0;
    unsigned fadingBlocks = 0;
    for (int block = 0; block < 3000; ++block) {
        if (rng() % 40 == 0 || (holds > 0 && rng() % 40 == 0)) {
            if (holds > 0 && rng() % 2) {
                fade.release();
                --holds;
            } else {
                fade.hold();
                ++holds;
            }
        }
        fade.beginBlock();
        const bool expected = fade.gain() != 1.0f || holds > 0;
        ASSERT_EQ(fade.fading(), expected) << "block " << block;
        fadingBlocks += expected;
        const unsigned n = 1 + rng() % 300;
        const float* out = fade.process(mix.data(), n, 48000.0f, 1);
        ASSERT_EQ(out[n - 1], Lumora::Math::smoothStep(fade.gain()) * mix[n - 1]) << "block " << block;
        ASSERT_EQ(fade.fading(), fade.gain() != 1.0f || holds > 0) << "block " << block;
    }
    EXPECT_GT(fadingBlocks, 300u);
    EXPECT_LT(fadingBlocks, 2700u);
}
