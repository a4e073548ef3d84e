// LV2's run is the render thread. While a host's audio thread runs cycles of a thousand MIDI
// events, and another thread of the host restores states, loads presets, runs the worker and arms
// MIDI learn, run never allocates or frees memory, waits, or calls the file system.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/RenderThreadCalls.h"
#include "engine/audio/iAudioEngine.h"
#include "engine/mapping/MidiParamMapper.h"
#include "engine/parameter/ParameterManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/support/ScratchFolder.h"
#include "plugin/audioio/AudioIO_for_iOS_Plugin.h"
#include "plugin/audiounit/Lumora_iOS_AudioUnit.h"
#include "plugin/lv2/CorvaneLv2Instance.h"
#include "plugin/lv2/Lv2Uris.h"
#include "plugin/lv2/support/Lv2TestHost.h"

using namespace Lv2Test;

namespace {

constexpr std::uint32_t kFrames = 256;
constexpr int kEventsPerCycle = 1000;

void enterRun() { RenderThreadCalls::Detail::rendering = true; }
void leaveRun() { RenderThreadCalls::Detail::rendering = false; }

// A thousand events at eight frames of the cycle: notes started and ended, controllers, bends,
// pressure.
std::vector<Event> denseCycle(int cycle) {
    std::vector<Event> events;
    events.reserve(kEventsPerCycle);
    for (int i = 0; i < kEventsPerCycle; ++i) {
        auto const frame = static_cast<std::uint32_t>(i / (kEventsPerCycle / 8) * (kFrames / 8));
        auto const key = static_cast<std::uint8_t>(36 + (cycle * 7 + i) % 60);
        switch (i % 5) {
        case 0:
            events.push_back(Event::note(frame, key, 90));
            break;
        case 1:
            events.push_back(Event::noteOff(frame, key));
            break;
        case 2:
            events.push_back(Event::controller(frame, static_cast<std::uint8_t>(1 + i % 3), static_cast<std::uint8_t>(i % 128)));
            break;
        case 3: {
            Event bend;
            bend.frame = frame;
            bend.midi = {0xE0, static_cast<std::uint8_t>(i % 128), 64};
            events.push_back(bend);
            break;
        }
        default: {
            Event pressure;
            pressure.frame = frame;
            pressure.midi = {0xD0, static_cast<std::uint8_t>(i % 128)};
            events.push_back(pressure);
            break;
        }
        }
    }
    return events;
}

Event programChange(int program) {
    Event e;
    e.midi = {0xC0, static_cast<std::uint8_t>(program)};
    return e;
}

Lumora::iAudioEngine& engineOf(Instance const& instance) {
    auto const* self = static_cast<Lumora::Lv2::CorvaneLv2Instance const*>(instance.handle());
    return *self->unit()->audioIO()->audioEngine();
}

struct Lv2RenderThreadCalls : ::testing::Test {
    void SetUp() override { ASSERT_NE(world.plugin(), nullptr); }

    // Runs cycles on a thread of their own, as a host's audio thread does, while the host's other
    // thread does what `control` does; then checks what run called.
    void phase(char const* what, std::function<std::vector<Event>(int)> const& cycle,
               std::function<void(Instance&)> const& control) {
        SCOPED_TRACE(what);
        RenderThreadCalls::reset();
        std::atomic<bool> done{false};
        std::vector<std::vector<Event>> prepared;
        for (int i = 0; i < 16; ++i)
            prepared.push_back(cycle(i));
        std::thread audio([&] {
            instance.setAroundRun(enterRun, leaveRun);
            for (int i = 0; !done.load() || i < 40; ++i) {
                instance.run(kFrames, prepared[static_cast<std::size_t>(i) % prepared.size()]);
            }
            instance.setAroundRun(nullptr, nullptr);
        });
        control(instance);
        done = true;
        audio.join();
        RenderThreadCalls::expectNone();
    }

    // The host's other thread for a while: the worker's requests run as they come.
    static void runWorkerFor(Instance& instance, int rounds, std::function<void(int)> const& each = {}) {
        for (int round = 0; round < rounds; ++round) {
            if (each)
                each(round);
            instance.runWorker();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool const temporary = (useProgramTemporaryFolder(), true);
    ScratchFolder home{true};
    World world;
    Instance instance{world, 48000.0};
};

} // namespace

TEST_F(Lv2RenderThreadCalls, RunNeitherAllocatesNorWaitsNorTouchesFiles) {
    ASSERT_TRUE(instance.valid());
    std::string const atomString = LV2_ATOM__String;
    std::string const atomInt = LV2_ATOM__Int;
    // Warm-up: every voice, buffer and queue has been used once.
    for (int i = 0; i < 8; ++i)
        instance.run(kFrames, denseCycle(i));
    instance.runWorker();
    auto const quiet = instance.saveProperties();
    instance.setControl("common_volume", 0.2f);
    instance.run(kFrames);
    auto const loud = instance.saveProperties();
    std::vector<Platform::AudioUnitPreset> const presets =
        static_cast<Lumora::Lv2::CorvaneLv2Instance const*>(instance.handle())->unit()->factoryPresets();
    ASSERT_GE(presets.size(), 4u);

    phase("a thousand MIDI events a cycle", denseCycle, [](Instance& host) { runWorkerFor(host, 40); });

    phase("program changes",
          [](int i) {
              std::vector<Event> events = denseCycle(i);
              if (i % 4 == 0)
                  events.insert(events.begin(), programChange(i / 4));
              return events;
          },
          [](Instance& host) { runWorkerFor(host, 60); });

    phase("state restores on the host's thread", denseCycle, [&](Instance& host) {
        runWorkerFor(host, 20, [&](int round) { host.restoreProperties(round % 2 ? loud : quiet); });
    });

    phase("factory presets on the host's thread", denseCycle, [&](Instance& host) {
        runWorkerFor(host, 20, [&](int round) {
            auto const number = static_cast<std::int32_t>(presets[static_cast<std::size_t>(round % 4)].number);
            std::string const& name = presets[static_cast<std::size_t>(round % 4)].name;
            host.restoreProperties({{Lumora::Lv2::kStateFactoryPreset, {atomInt, std::string(reinterpret_cast<char const*>(&number), 4)}},
                                    {Lumora::Lv2::kStateFactoryPresetName, {atomString, name}}});
        });
    });

    // Armed on the host's thread, taken by the next controller inside run.
    Lumora::iAudioEngine& engine = engineOf(instance);
    std::vector<int> learnable;
    for (auto const& [id, parameter] : engine.parameterManager().getParameterMap()) {
        if (id >= 0 && learnable.size() < 8)
            learnable.push_back(id);
    }
    phase("MIDI learn", denseCycle, [&](Instance& host) {
        runWorkerFor(host, 40, [&](int round) {
            engine.midiParamMapper().startLearning(learnable[static_cast<std::size_t>(round) % learnable.size()]);
        });
    });
    EXPECT_GT(engine.midiParamMapper().numberOfElements(), 1u);
}

// A host may run the worker inside run while it exports: the model's work, which loads what a state
// restored on the host's thread brings, is then done there. Restoring a state moves the sound folder,
// a setting the app and the plug-in share; run never writes it, and it is on disk once the model's
// tick runs elsewhere.
TEST_F(Lv2RenderThreadCalls, AWorkerInsideRunWritesNoFile) {
    ASSERT_TRUE(instance.valid());
    instance.run(kFrames);
    instance.runWorker();
    auto const saved = instance.saveProperties();
    std::string const text = saved.at(Lumora::Lv2::kStateLumoraData).bytes;
    std::string const key = "soundPresetCurrentDirectory\t";
    std::size_t const at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    auto inFolder = [&](std::string const& folder) {
        std::string moved = text;
        moved.replace(at + key.size(), text.find('\n', at) - at - key.size(), folder);
        auto properties = saved;
        properties[Lumora::Lv2::kStateLumoraData].bytes = moved;
        return properties;
    };
    auto const factory = inFolder("Factory:.");
    auto const user = inFolder("User:.");

    instance.runWorkInsideRun();
    RenderThreadCalls::reset();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        instance.setAroundRun(enterRun, leaveRun);
        while (!done.load())
            instance.run(kFrames);
        instance.setAroundRun(nullptr, nullptr);
    });
    for (int round = 0; round < 8; ++round) {
        instance.restoreProperties(round % 2 ? factory : user);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    done = true;
    audio.join();
    EXPECT_EQ(RenderThreadCalls::counts().fileWrites, 0) << RenderThreadCalls::firstCalls();

    // The host's thread runs the model's tick when it saves.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    instance.saveProperties();
    Platform::UserDefaults written(home.configPath() + "/group.com.corvane.shared.defaults");
    EXPECT_EQ(written.stringForKey("curSndPresetDir"), std::string("Factory:."));
}
