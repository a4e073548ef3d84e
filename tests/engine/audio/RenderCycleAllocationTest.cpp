#include <gtest/gtest.h>

#include "engine/audio/EngineTestSupport.h"

#include "common/CountingAllocator.h"

using namespace Lumora;
using namespace EngineTest;

// Once the block's MIDI deque and the observer queues have room, a render cycle allocates
// nothing: no strings, no temporary containers, no per-message copies on the heap.
TEST(RenderCycleAllocation, SteadyStateCyclesAllocateNothing) {
    TestEngine engine;
    TestAudioIO io(&engine);
    MidiRecorder midiObserver;
    NotificationRecorder notes;
    engine.addMidiNoteObserver(&midiObserver);
    engine.addNotificationObserver(&notes);
    engine.setMidiInChannel(1);

    std::vector<float> left(256), right(256);
    const std::vector<float*> outputs = {left.data(), right.data()};
    const MidiBlock midi = {
        MidiMessage(0x91, 60, 100), MidiMessage(0x90, 61, 100), MidiMessage(0xF8, 0, 0),
        MidiMessage(0xB1, 123, 0),  MidiMessage(0xC1, 3, 0),    MidiMessage(0x81, 60, 0),
    };
    SyncInformation sync;
    auto cycle = [&](int i) {
        sync.tempo = 100.0 + (i % 7);  // tempo changes: notifications every cycle
        sync.state = (i % 5 == 0) ? 2 : 0;
        sync.beatPosition = i * 0.3;
        engine.setMute(i % 3 == 0);
        io.renderBlock({}, outputs, 256, 48000.0f, midi, sync);
        // The screens' timer empties the queues, keeping their storage.
        midiObserver.dispatch();
        notes.dispatch();
        midiObserver.received.clear();
        notes.received.clear();
    };
    for (int i = 0; i < 50; ++i) cycle(i);  // warm up: every container reaches its size
    midiObserver.received.reserve(64);
    notes.received.reserve(64);

    counting = true;
    for (int i = 50; i < 250; ++i) cycle(i);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(engine.allNoteOffCalls, 200);
}

// The screens' timer runs 30 times a second; a busy tick (a chord of fast notes, a controller
// sweep) brings dozens of messages and notifications. The render thread's pushes reuse the
// queues' slots instead of growing them.
TEST(RenderCycleAllocation, BurstsBetweenDispatchesAllocateNothing) {
    TestEngine engine;
    MidiRecorder midiObserver;
    NotificationRecorder notes;
    engine.addMidiNoteObserver(&midiObserver);
    engine.addNotificationObserver(&notes);
    midiObserver.received.reserve(1024);
    notes.received.reserve(1024);

    MidiBlock burst;
    for (int i = 0; i < 100; ++i) burst.push_back(MidiMessage(0xB0, i, i));
    MidiBlock single = {MidiMessage(0x90, 60, 1)};

    counting = true;
    for (int tick = 0; tick < 3; ++tick) {
        for (int block = 0; block < 16; ++block) {
            engine.provideMidiMessage(block == 0 ? burst : single);
            engine.provideNotification(iAudioEngine::SixteenthTick, block);
        }
        counting = false;
        ASSERT_EQ(midiObserver.queued(), 115u);
        midiObserver.dispatch();
        notes.dispatch();
        counting = true;
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    ASSERT_EQ(midiObserver.received.size(), 3u * 115u);
    EXPECT_EQ(midiObserver.received[99], MidiMessage(0xB0, 99, 99));
    EXPECT_EQ(midiObserver.received[100], MidiMessage(0x90, 60, 1));
    EXPECT_EQ(notes.paramsOf(iAudioEngine::SixteenthTick).size(), 48u);
    EXPECT_EQ(midiObserver.queued(), 0u);
}

// Where nothing dispatches for a long time (a plug-in whose host runs no worker), the queues stop
// growing at their bound: later entries are dropped and counted, and what waits is delivered in
// order once a dispatch comes.
TEST(RenderCycleAllocation, UndispatchedQueuesStopGrowingAtTheirBound) {
    TestEngine engine;
    MidiRecorder midiObserver;
    NotificationRecorder notes;
    engine.addMidiNoteObserver(&midiObserver);
    engine.addNotificationObserver(&notes);
    constexpr std::size_t kMost = iAudioEngine::MidiObserver::kMostPending;
    static_assert(iAudioEngine::NotificationObserver::kMostPending == kMost && kMost % 1024 == 0);

    MidiBlock burst;
    for (int i = 0; i < 1024; ++i) burst.push_back(MidiMessage(0xB0, i % 128, i % 100));
    auto const fill = [&](std::size_t entries) {
        for (std::size_t i = 0; i < entries / burst.size(); ++i) engine.provideMidiMessage(burst);
        for (std::size_t i = 0; i < entries; ++i) engine.provideNotification(iAudioEngine::SixteenthTick, static_cast<int>(i));
    };
    fill(kMost);
    counting = true;
    fill(3 * kMost);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(midiObserver.queued(), kMost);
    EXPECT_EQ(midiObserver.dropped(), 3 * kMost);
    EXPECT_EQ(notes.dropped(), 3 * kMost);

    midiObserver.dispatch();
    notes.dispatch();
    ASSERT_EQ(midiObserver.received.size(), kMost);
    EXPECT_EQ(midiObserver.received.back(), burst[(kMost - 1) % burst.size()]);
    std::vector<int> const ticks = notes.paramsOf(iAudioEngine::SixteenthTick);
    ASSERT_EQ(ticks.size(), kMost);
    EXPECT_EQ(ticks.back(), static_cast<int>(kMost - 1));
}

// MIDI learn binds a parameter inside the render cycle, to a controller never mapped before or by
// moving its mapping to another controller: what the binding needs was made when learning was
// armed, so the cycle allocates nothing.
TEST(RenderCycleAllocation, LearningAControllerInTheCycleAllocatesNothing) {
    TestEngine engine;
    TestAudioIO io(&engine);
    io.changes.reserve(256);
    std::vector<float> left(64), right(64);
    const std::vector<float*> outputs = {left.data(), right.data()};
    std::vector<int> ids;
    for (const auto& [id, parameter] : engine.parameterManager().getParameterMap()) {
        if (id >= 0) ids.push_back(id);
    }
    ASSERT_GE(ids.size(), 2u);
    MidiParamMapper& mapper = engine.midiParamMapper();
    allocations = 0;
    for (int round = 0; round < 6; ++round) {
        const int id = ids[static_cast<std::size_t>(round % 2)];
        mapper.startLearning(id);
        const MidiBlock controller = {MidiMessage(0xB0, 20 + round, 64)};
        counting = true;
        io.renderBlock({}, outputs, 64, 48000.0f, controller, SyncInformation{});
        counting = false;
        EXPECT_FALSE(mapper.isLearning());
        const MidiParamMapper::Element* element = mapper.findElement(id);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->midiSource().number(), 20 + round);
    }
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(mapper.numberOfElements(), 2u);
}
