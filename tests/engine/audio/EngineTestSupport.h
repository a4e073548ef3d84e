/*
 * Test doubles for the audio engine tests. TestEngine is a minimal engine with no inputs and two
 * outputs. It owns its parameter manager, counts the calls the render cycle makes into it and
 * keeps the last MIDI block its audio stage received. TestAudioIO wraps an engine and records the
 * parameter changes it is told about. The two recorders collect what an observer's dispatch hands
 * them, so tests can compare it after rendering.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/iAudioEngine.h"
#include "engine/audio/iAudioEngineObservers.h"
#include "engine/audio/iAudioIO.h"
#include "engine/parameter/ParameterManager.h"

namespace EngineTest {

using Lumora::MidiBlock;
using Lumora::MidiMessage;

// The smallest product engine: it owns its parameter manager, writes a constant into every
// output channel and records what the cycle handed it.
class TestEngine : public Lumora::iAudioEngine {
public:
    TestEngine() : iAudioEngine(0, 2, {}, {}) {}
    TestEngine(const Lumora::PresetDocFileManagerConfig& sound,
               const Lumora::PresetDocFileManagerConfig& midiMapping)
        : iAudioEngine(0, 2, sound, midiMapping) {}

    Lumora::ParameterManager& parameterManager() override { return manager; }
    const Lumora::ParameterManager& parameterManager() const override { return manager; }

    void allNoteOff() override { ++allNoteOffCalls; }
    using iAudioEngine::takeReceivedProgram;

    // Both parameterManager overrides return this member, so the engine and its tests read the
    // same parameters.
    Lumora::ParameterManager manager{"TestEngine", 2, nullptr};
    int allNoteOffCalls = 0;
    int midiProcessCalls = 0;
    int audioProcessCalls = 0;
    MidiBlock lastAudioMidi;

protected:
    const MidiBlock& midiProcess(unsigned frames, float sampleRate, const Lumora::Clock& clock,
                                 const MidiBlock& midi) override {
        ++midiProcessCalls;
        // The call is only counted; the base implementation's block is returned unchanged, so the
        // rest of the cycle behaves as it would in a real engine.
        return iAudioEngine::midiProcess(frames, sampleRate, clock, midi);
    }
    void audioProcess(const std::vector<const float*>&, const std::vector<float*>& outputs,
                      unsigned frames, float, const Lumora::Clock&, const MidiBlock& midi) override {
        ++audioProcessCalls;
        // This is a copy, so tests can compare it with the block they rendered after the cycle is
        // over.
        lastAudioMidi = midi;
        for (float* channel : outputs) {
            // A constant of 0.5 sets written output apart from the 9.0 prefill in tests and from
            // muted silence, which is 0.
            for (unsigned i = 0; i < frames; ++i) channel[i] = 0.5f;
        }
    }
};

// A concrete audio I/O that records the parameter changes it observes.
class TestAudioIO : public Lumora::iAudioIO {
public:
    explicit TestAudioIO(Lumora::iAudioEngine* engine) : iAudioIO(engine) {
        // The call is made in the constructor body, so it runs only once the base is fully built.
        didConstructSubClass(this);
    }
    void didChangeParam(const Lumora::Parameter* param, Token token,
                        Lumora::AutomationEventType) override {
        changes.emplace_back(param, token);
    }
    bool isPlugin() const override { return false; }
    Lumora::SyncMethod syncMethod() const override { return method; }
    void setSyncMethod(Lumora::SyncMethod m) override { method = m; }
    bool canProposeBpm() const override { return true; }
    void proposeBpm(double bpm) override { proposed = bpm; }

    std::vector<std::pair<const Lumora::Parameter*, Token>> changes;
    Lumora::SyncMethod method = Lumora::SyncMethod::Internal;
    double proposed = 120.0;
};

struct MidiRecorder : Lumora::iAudioEngine::MidiObserver {
    using MidiObserver::mutex;
    void handleMidiMessage(const MidiMessage& m) override { received.push_back(m); }
    // Reads the base's pending count under the observer's mutex, so it is not torn by a concurrent
    // push from the render thread.
    size_t queued() { std::lock_guard l(mutex); return pending; }
    std::vector<MidiMessage> received;
};

struct NotificationRecorder : Lumora::iAudioEngine::NotificationObserver {
    using NotificationObserver::mutex;
    void handleNotification(int id, int param) override { received.emplace_back(id, param); }
    std::vector<std::pair<int, int>> received;
    // The notifications of one id, in order.
    std::vector<int> paramsOf(int id) const {
        std::vector<int> out;
        // Keeps arrival order, so tests can check that ticks come in sequence.
        for (const auto& [i, p] : received) if (i == id) out.push_back(p);
        return out;
    }
};

} // namespace EngineTest
