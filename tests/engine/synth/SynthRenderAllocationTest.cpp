#include <gtest/gtest.h>

#include "engine/synth/SynthTestSupport.h"

#include "common/CountingAllocator.h"

using namespace Lumora;
using namespace SynthTest;
using Common = iSynthAudioEngine::SynthCommonParameters::Common;

// Once render resources exist and the queues have room, a synth block allocates nothing:
// not for the MIDI effects' queues, the common parameters, the held-note reports or the
// instrument, with the key holder and the arpeggiator switching on and off.
TEST(SynthRenderAllocation, SteadyStateBlocksAllocateNothing) {
    SynthRig rig;
    rig.engine.set(Common::Portamento, 0.3f);
    const std::vector<float*> outputs = {rig.left.data(), rig.right.data()};
    const SyncInformation sync;
    auto cycle = [&](int i, bool count) {
        MidiBlock midi;
        if (i % 16 == 0) midi = {noteOn(60 + i % 5), noteOn(67)};
        if (i % 16 == 8) midi = {noteOff(60 + (i - 8) % 5), noteOff(67)};
        if (i % 64 == 40) midi = {MidiMessage(0xB0, 123, 0)};
        rig.engine.set(Common::KeyboardHold, (i / 32) % 2 ? 1.0f : 0.0f);
        rig.engine.set(Common::Arpeggiator, (i / 48) % 2 ? 1.0f : 0.0f);
        counting = count;
        rig.io->renderBlock({}, outputs, kFrames, kRate, midi, sync);
        counting = false;
        rig.midi.dispatch();
        rig.notes.dispatch();
        rig.midi.received.clear();
        rig.notes.received.clear();
    };
    for (int i = 0; i < 400; ++i) cycle(i, false);  // warm up: every container reaches its size
    rig.midi.received.reserve(256);
    rig.notes.received.reserve(256);
    for (int i = 400; i < 1200; ++i) cycle(i, true);
    EXPECT_EQ(allocations.load(), 0);
}

// A block of many messages (a controller sweep, a sequencer's dense passage) allocates and frees
// nothing either, however many it brings, with the MIDI effects on or off: the cycle's storage
// and the effects' queues hold a cycle's worth, and what does not fit is dropped and counted.
TEST(SynthRenderAllocation, DenseBlocksAllocateNothing) {
    for (const std::size_t count : {std::size_t{21}, std::size_t{100}, std::size_t{1000}, MidiBlock::kCapacity + 300}) {
        SCOPED_TRACE(count);
        SynthRig rig;
        const std::vector<float*> channels = {rig.left.data(), rig.right.data()};
        std::vector<MidiBlock> blocks;
        for (int b = 0; b < 4; ++b) {
            MidiBlock block(count);
            for (std::size_t i = 0; i < count; ++i) {
                const int note = 36 + static_cast<int>((i * 7 + static_cast<std::size_t>(b)) % 48);
                block.push_back(i % 3 == 0 ? noteOn(note) : i % 3 == 1 ? noteOff(note) : MidiMessage(0xB0, 1, static_cast<int>(i % 128)));
            }
            blocks.push_back(block);
        }
        auto cycle = [&](int i, bool count) {
            rig.engine.set(Common::KeyboardHold, (i / 8) % 2 ? 1.0f : 0.0f);
            rig.engine.set(Common::Arpeggiator, (i / 12) % 2 ? 1.0f : 0.0f);
            counting = count;
            rig.io->renderBlock({}, channels, kFrames, kRate, blocks[static_cast<std::size_t>(i) % blocks.size()], SyncInformation{});
            counting = false;
            rig.midi.dispatch();
            rig.notes.dispatch();
            rig.midi.received.clear();
            rig.notes.received.clear();
        };
        for (int i = 0; i < 48; ++i) cycle(i, false);
        rig.midi.received.reserve(EngineTest::MidiRecorder::kMostPending);
        rig.notes.received.reserve(EngineTest::NotificationRecorder::kMostPending);
        allocations = 0;
        for (int i = 48; i < 144; ++i) cycle(i, true);
        EXPECT_EQ(allocations.load(), 0);
        EXPECT_EQ(rig.engine.droppedMidi() > 0, count > MidiBlock::kCapacity);
    }
}
