// The app's render calls are its render thread. While a driver's thread hands them a thousand MIDI
// events a call, and the main thread loads states and sounds, sends the screens' notes and arms MIDI
// learn, a render call never allocates or frees memory, waits, or calls the file system.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/support/AppShellTestSupport.h"
#include "common/RenderThreadCalls.h"
#include "engine/mapping/MidiParamMapper.h"
#include "platform/audio/OutputUnit.h"

using namespace AppShellTest;

namespace {

constexpr unsigned kFrames = 256;
constexpr int kEventsPerCall = 1000;

// A thousand events at eight frames of the call: notes started and ended, controllers, bends,
// pressure, now and then a program change (the app records it and loads nothing).
std::vector<Platform::MidiEvent> denseCall(int call) {
    std::vector<Platform::MidiEvent> events;
    for (int i = 0; i < kEventsPerCall; ++i) {
        Platform::MidiEvent e;
        e.sampleTime = static_cast<std::uint64_t>(i / (kEventsPerCall / 8) * (kFrames / 8));
        auto const key = static_cast<std::uint8_t>(36 + (call * 7 + i) % 60);
        switch (i % 5) {
        case 0: e.status = 0x90, e.data1 = key, e.data2 = 90; break;
        case 1: e.status = 0x80, e.data1 = key, e.data2 = 0; break;
        case 2: e.status = 0xB0, e.data1 = static_cast<std::uint8_t>(1 + i % 3), e.data2 = static_cast<std::uint8_t>(i % 128); break;
        case 3: e.status = 0xE0, e.data1 = static_cast<std::uint8_t>(i % 128), e.data2 = 64; break;
        default: e.status = 0xD0, e.data1 = static_cast<std::uint8_t>(i % 128); break;
        }
        if (i == 0 && call % 4 == 0)
            e.status = 0xC0, e.data1 = static_cast<std::uint8_t>(call / 4), e.data2 = 0;
        events.push_back(e);
    }
    return events;
}

class AppRenderThreadCalls : public AppShellFixture {
protected:
    // Renders calls on a thread of their own, as a driver does, while the main thread does what
    // `control` does and runs its loop; then checks what the render calls called.
    void phase(char const* what, std::function<void(int)> const& control) {
        SCOPED_TRACE(what);
        Platform::OutputUnit& unit = *app->delegate->audioIO()->audioUnit();
        std::vector<std::vector<Platform::MidiEvent>> calls;
        for (int i = 0; i < 8; ++i)
            calls.push_back(denseCall(i));
        RenderThreadCalls::reset();
        std::atomic<bool> done{false};
        std::thread driver([&] {
            for (int i = 0; !done.load() || i < 20; ++i) {
                auto& events = calls[static_cast<std::size_t>(i) % calls.size()];
                for (auto& e : events)
                    e.sampleTime = unit.sampleTime() + e.sampleTime % kFrames;
                RenderThreadCalls::Scope const counted;
                unit.render(kFrames, events);
            }
        });
        for (int round = 0; round < 20; ++round) {
            control(round);
            Platform::RunLoop::main().runFor(std::chrono::milliseconds(10));
        }
        done = true;
        driver.join();
        RenderThreadCalls::expectNone();
    }

    LaunchedApp* app = nullptr;
};

} // namespace

TEST_F(AppRenderThreadCalls, RenderCallsNeitherAllocateNorWaitNorTouchFiles) {
    app = &launch();
    ASSERT_TRUE(app->launched);
    Lumora::iAudioEngine& engine = app->engine();
    Platform::OutputUnit& unit = *app->delegate->audioIO()->audioUnit();
    // Warm-up: every voice, buffer and queue has been used once.
    for (int i = 0; i < 8; ++i) {
        std::vector<Platform::MidiEvent> events = denseCall(i);
        for (auto& e : events)
            e.sampleTime += unit.sampleTime();
        unit.render(kFrames, events);
    }
    Platform::RunLoop::main().runFor(std::chrono::milliseconds(50));
    std::string const quiet = engine.serialize(Lumora::SerializeWhat::FullState, Lumora::SerializeWhere::StateBackup);
    app->set("COMMON_VOLUME", 0.2f);
    std::string const loud = engine.serialize(Lumora::SerializeWhat::FullState, Lumora::SerializeWhere::StateBackup);
    Lumora::PresetDocFileManager& sounds = *engine.soundPresetFileManager();

    phase("a thousand MIDI events a call, and the screens' notes", [&](int round) {
        engine.sendMidi(Lumora::MidiMessage(0x90, 60 + round % 12, 100));
        engine.sendMidi(Lumora::MidiMessage(0x80, 60 + round % 12, 0));
    });
    phase("states loaded on the main thread", [&](int round) {
        engine.deserialize(Lumora::SerializeWhat::FullState, round % 2 ? loud : quiet, Lumora::SerializeWhere::StateBackup);
    });
    phase("sounds loaded on the main thread", [&](int round) {
        sounds.loadFactoryPrisetForAUHost(static_cast<unsigned>(round % 4));
    });
    std::vector<int> learnable;
    for (auto const& [id, parameter] : engine.parameterManager().getParameterMap()) {
        if (id >= 0 && learnable.size() < 8)
            learnable.push_back(id);
    }
    phase("MIDI learn", [&](int round) {
        engine.midiParamMapper().startLearning(learnable[static_cast<std::size_t>(round) % learnable.size()]);
    });
    EXPECT_GT(engine.midiParamMapper().numberOfElements(), 1u);
}
