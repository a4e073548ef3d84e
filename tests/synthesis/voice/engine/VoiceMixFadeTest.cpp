// The fade of the voice mix around a sound load: a load handed to the render thread between blocks
// does not wait for a fade that no block can render while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "synthesis/voice/engine/VoiceMixFade.h"

using Lumora::Corvane::VoiceMixFade;
using namespace std::chrono_literals;

TEST(VoiceMixFade, TheRenderThreadLoadingBetweenBlocksDoesNotWaitForTheFade)
{
    VoiceMixFade fade;
    fade.reserve(64);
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
