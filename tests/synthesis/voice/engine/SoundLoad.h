#pragma once

// Loading a sound into a rig whose note holds, as the screens, a host or the engine's own thread
// load one: the sound as a document the engine wrote, loaded between two blocks on the thread that
// renders or on another thread while blocks render.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace EngineTest {

using Settings = std::vector<std::pair<int, float>>;

inline void apply(EngineRig& rig, const Settings& settings) {
    for (const auto& [id, value] : settings) rig.set(id, value);
}

// The document of a sound: the default one with settings applied, as what says.
inline std::string soundText(const Settings& settings,
                             Lumora::SerializeWhat what = Lumora::SerializeWhat::SoundParameters) {
    EngineRig source;
    apply(source, settings);
    return source.engine().serialize(what, Lumora::SerializeWhere::Document);
}

// The output of a load from its start on, and the frame of it at which the loading call returned.
struct Loaded {
    Stereo out;
    uint64_t complete = 0;
    // The rendering stood still long enough for the load to go ahead without its fade, as it does
    // when the render thread stalls (here: a busy machine descheduling the test).
    bool stalled = false;
};

// Loaded on another thread while blocks of `block` frames render, then `frames` more rendered.
// The load waits for blocks to fade the voices out; it gives up where none comes for a while or
// the fade takes too long, which a loop that stands still as long (or never runs), or is that slow
// over the fade's blocks, shows. A fade that ran its course leaves a block that ends in silence
// before the load is done.
inline Loaded loadWhileRendering(EngineRig& rig, const std::string& text, Lumora::SerializeWhat what,
                                 uint64_t frames, unsigned block) {
    // Far below the tone, which a faded block's end is (the output's DC blockers ring out there).
    constexpr float kFadedOut = 1e-4f;
    std::atomic<bool> loaded{false};
    const unsigned fadeBlocks = Lumora::Corvane::Module::glideFrames(rig.rate()) / block + 2;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    std::thread loader([&] {
        EXPECT_TRUE(rig.engine().deserialize(what, text, Lumora::SerializeWhere::Document));
        loaded = true;
    });
    Loaded result;
    unsigned blocks = 0;
    bool fadedOut = false;
    while (!loaded) {
        const Stereo rendered = rig.render(block, block);
        fadedOut = fadedOut || std::fabs(rendered.left.back()) < kFadedOut;
        append(result.out, rendered);
        ++blocks;
        const auto now = Clock::now();
        result.stalled = result.stalled || now - last > AudioEngine::kRenderStall / 2 ||
                         (blocks <= fadeBlocks && now - start > AudioEngine::kLoadFadeTimeout / 2);
        last = now;
    }
    result.stalled = result.stalled || !fadedOut;
    loader.join();
    result.complete = result.out.left.size();
    append(result.out, rig.render(frames, block));
    return result;
}

} // namespace EngineTest
