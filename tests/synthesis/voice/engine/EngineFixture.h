#pragma once

// Drives the product engine through its render cycle for the engine tests and benchmark: a
// minimal audio I/O, note events at sample times and measurements on the stereo result.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/MasterParameters.h"
#include "engine/audio/iAudioIO.h"
#include "engine/parameter/ParameterManager.h"
#include "synthesis/dsp/noise/XorAddGenerator.h"
#include "synthesis/voice/engine/AudioEngine.h"
#include "tests/common/SoundReference.h"
#include "tests/synthesis/dsp/common/SignalAnalysis.h"

namespace EngineTest {

using Lumora::Corvane::AudioEngine;

class SilentAudioIO : public Lumora::iAudioIO {
public:
    explicit SilentAudioIO(Lumora::iAudioEngine* engine) : iAudioIO(engine) { didConstructSubClass(this); }
    void didChangeParam(const Lumora::Parameter*, Token, Lumora::AutomationEventType) override {}
    bool isPlugin() const override { return false; }
    Lumora::SyncMethod syncMethod() const override { return Lumora::SyncMethod::Internal; }
    void setSyncMethod(Lumora::SyncMethod) override {}
    bool canProposeBpm() const override { return false; }
    void proposeBpm(double) override {}
};

struct Event {
    uint64_t time; // sample at which the event is delivered (rounded down to a block start)
    int status;
    int data1;
    int data2;
};

inline Event noteOn(uint64_t time, int note, int velocity = 127) { return {time, 0x90, note, velocity}; }
inline Event noteOff(uint64_t time, int note) { return {time, 0x80, note, 0}; }

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> leftSlice(size_t from, size_t to) const {
        return {left.begin() + static_cast<long>(from), left.begin() + static_cast<long>(std::min(to, left.size()))};
    }
};

// Renders one after another, as one to compare with a reference.
inline void append(Stereo& all, const Stereo& more) {
    all.left.insert(all.left.end(), more.left.begin(), more.left.end());
    all.right.insert(all.right.end(), more.right.begin(), more.right.end());
}

// An engine with an audio I/O attached and render resources allocated for maxFrames at rate (44.1
// kHz unless told). Unless told otherwise, the process-wide random generator (pitch drift and
// jitter, the noise's sample-and-hold and Geiger sources) restarts from its seed when the rig is
// built, so that two rigs of one process, each built and rendered in turn, render the same input
// identically where no white noise is heard. The white noise's own generator
// (NoiseOsc::generator) runs on from rig to rig, as the stored references were rendered; a test
// comparing two rigs with white noise in them reseeds it itself.
class EngineRig {
public:
    static constexpr float kRate = 44100.0f;

    explicit EngineRig(unsigned maxFrames = 512, bool reseed = true, float rate = kRate)
        : engine_(std::make_unique<AudioEngine>(AudioEngine::Config{}, "Corvane", 2)), rate_(rate) {
        io_ = std::make_unique<SilentAudioIO>(engine_.get());
        engine_->setMaximumFramesToRender(maxFrames);
        engine_->allocateRenderResources(rate_);
        left_.resize(maxFrames);
        right_.resize(maxFrames);
        outputs_ = {left_.data(), right_.data()};
        // One short silent block first, as under a shell: the instrument's volume glides over the
        // first block from its initial value to the volume of the parameters.
        renderBlock(std::min(maxFrames, 64u), {});
        if (reseed) {
            Lumora::DSP::sharedGenerator.store(Lumora::DSP::XorAddGenerator());
        }
    }
    ~EngineRig() {
        io_.reset();
    }

    AudioEngine& engine() { return *engine_; }
    Lumora::Parameter& parameter(int id) { return *engine_->parameterManager().getParameter(id); }
    void set(int id, float normalized) {
        parameter(id).setNormalizedValue(normalized, Lumora::ParameterObserver::Token::Mixed,
                                         Lumora::AutomationEventType::None);
    }
    void setConcrete(int id, float concrete) {
        parameter(id).setConcreteValue(concrete, Lumora::ParameterObserver::Token::Mixed);
    }

    // Renders frames in blocks of blockFrames; events due inside a block are handed over with it.
    Stereo render(uint64_t frames, unsigned blockFrames, const std::vector<Event>& events = {}) {
        if (left_.size() < blockFrames) { // the test's own buffers, not the engine's
            left_.resize(blockFrames);
            right_.resize(blockFrames);
            outputs_ = {left_.data(), right_.data()};
        }
        Stereo out;
        out.left.reserve(frames);
        out.right.reserve(frames);
        size_t next = 0;
        Lumora::SyncInformation sync;
        uint64_t done = 0;
        while (done < frames) {
            const auto n = static_cast<unsigned>(std::min<uint64_t>(blockFrames, frames - done));
            midi_.clear();
            while (next < events.size() && events[next].time < now_ + n) {
                midi_.emplace_back(events[next].status, events[next].data1, events[next].data2);
                ++next;
            }
            io_->renderBlock({}, outputs_, n, rate_, midi_, sync);
            out.left.insert(out.left.end(), left_.begin(), left_.begin() + n);
            out.right.insert(out.right.end(), right_.begin(), right_.begin() + n);
            done += n;
            now_ += n;
        }
        return out;
    }
    // The same, but without keeping the output (benchmarks).
    void renderBlock(unsigned frames, const Lumora::MidiBlock& midi) {
        io_->renderBlock({}, outputs_, frames, rate_, midi, sync_);
    }
    uint64_t now() const { return now_; }
    float rate() const { return rate_; }
    // Render resources allocated again for a host's new sample rate, at which the blocks after render;
    // released first (which kills every voice) where told.
    // The blocks after render at another rate without resources allocated for it, as a host that
    // changes its rate unannounced would have them.
    void changeRateUnannounced(float rate) { rate_ = rate; }
    void reallocate(float rate, bool release) {
        if (release)
            engine_->deallocateRenderResources();
        rate_ = rate;
        engine_->allocateRenderResources(rate_);
    }

private:
    std::unique_ptr<AudioEngine> engine_;
    float rate_;
    std::unique_ptr<SilentAudioIO> io_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float*> outputs_;
    Lumora::MidiBlock midi_;
    Lumora::SyncInformation sync_;
    uint64_t now_ = 0;
};

// ---- scripted walks

// One block of a seeded walk: its length, the note events at its start and the values stored before it.
struct ScriptStep {
    unsigned frames;
    std::vector<Event> events;
    std::vector<std::pair<int, float>> stores;
};

// The walk's notes: a new note (always while none is held) with chance on, else a held one released
// with chance off.
inline void walkNotes(std::mt19937& rng, std::vector<int>& held, ScriptStep& step, float on, float off) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    if (unit(rng) < on || held.empty()) {
        const int note = 40 + static_cast<int>(rng() % 40);
        step.events.push_back(noteOn(0, note, 1 + static_cast<int>(rng() % 127)));
        held.push_back(note);
    } else if (unit(rng) < off) {
        const size_t k = rng() % held.size();
        step.events.push_back(noteOff(0, held[k]));
        held.erase(held.begin() + static_cast<long>(k));
    }
}

// Stores the step's values, renders it as one block with its events at the block's start and adds
// the samples to all.
inline void playStep(EngineRig& rig, const ScriptStep& step, Stereo& all) {
    for (const auto& [id, value] : step.stores)
        rig.set(id, value);
    std::vector<Event> events = step.events;
    for (Event& e : events)
        e.time = rig.now();
    append(all, rig.render(step.frames, step.frames, events));
}

// Blocks of 1..40 frames, now and then a whole span or more, with the walk's notes (walkNotes at
// 0.04 and 0.03): the script a test renders twice, along a path and around it. move(rng, step)
// adds the stores the test walks through.
template <class Move>
std::vector<ScriptStep> shortBlockWalk(unsigned seed, unsigned steps, Move move) {
    std::mt19937 rng(seed);
    std::vector<int> held;
    std::vector<ScriptStep> script;
    for (unsigned s = 0; s < steps; ++s) {
        ScriptStep step{static_cast<unsigned>(rng() % 12 == 0 ? 128 + rng() % 173 : 1 + rng() % 40), {}, {}};
        walkNotes(rng, held, step, 0.04f, 0.03f);
        move(rng, step);
        script.push_back(std::move(step));
    }
    return script;
}

inline Stereo playScript(EngineRig& rig, const std::vector<ScriptStep>& script) {
    Stereo all;
    for (const ScriptStep& step : script)
        playStep(rig, step, all);
    return all;
}

// ---- measurements

// Whether two renders hold the same samples bit for bit (-0 and +0 told apart).
inline bool sameBits(const Stereo& a, const Stereo& b) {
    return a.left.size() == b.left.size() && a.right.size() == b.right.size() &&
           std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)) == 0;
}

// The DSP tests' measurements over samples [from, to) of x.
inline double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    return to > from ? DspTest::rms(x.data() + from, to - from) : 0.0;
}

inline double peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    return to > from ? DspTest::peak(x.data() + from, to - from) : 0.0;
}

using DspTest::allClean;

// The first sample whose bits differ, or -1 (the shorter length where only the lengths differ).
inline long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// A shortcut's test: one script rendered the long way, render(false), and the short way, render(true).
// The long way must sound and stay clean, and the short way keep its every bit. what names the case.
template <class Render>
void expectSameBitsBothWays(Render&& render, const std::string& what) {
    const Stereo longWay = render(false);
    const Stereo shortWay = render(true);
    ASSERT_GT(rms(longWay.left), 1e-3) << what;
    ASSERT_TRUE(allClean(longWay.left)) << what;
    EXPECT_EQ(firstDifference(longWay.left, shortWay.left), -1) << what;
    EXPECT_EQ(firstDifference(longWay.right, shortWay.right), -1) << what;
}

// A render of a script that takes the engine's shortcuts against its stored reference in store
// (tests/common/SoundReference.h): heard, clean and within the residual limit. A shortcut that
// changed the sound of the blocks it takes shows there as a measured difference. A render whose
// channels hold the same samples (no effect that spreads it) keeps one of them.
inline void expectStoredSound(const SoundReference::Store& store, const std::string& name, const Stereo& out) {
    ASSERT_GT(rms(out.left), 1e-3) << name;
    ASSERT_TRUE(allClean(out.left) && allClean(out.right)) << name;
    if (sameBits({out.left, out.left}, out))
        EXPECT_TRUE(store.matches(name, {out.left}));
    else
        EXPECT_TRUE(store.matches(name, {out.left, out.right}));
}

// Amplitude of the component at frequency (Hann-windowed single-bin DFT).
inline double amplitudeAt(const std::vector<float>& x, size_t from, size_t n, double frequency, double rate) {
    double re = 0.0;
    double im = 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        re += hann * x[from + i] * std::cos(w * static_cast<double>(i));
        im -= hann * x[from + i] * std::sin(w * static_cast<double>(i));
    }
    return 4.0 * std::hypot(re, im) / static_cast<double>(n);
}

// The frequency near guess (within +-range cents) whose DFT amplitude is largest, in cents off guess.
inline double centsOfStrongest(const std::vector<float>& x, size_t from, size_t n, double guess, double rate,
                               double range = 60.0) {
    double best = -range;
    double bestAmp = -1.0;
    for (double c = -range; c <= range; c += 0.5) {
        const double a = amplitudeAt(x, from, n, guess * std::exp2(c / 1200.0), rate);
        if (a > bestAmp) {
            bestAmp = a;
            best = c;
        }
    }
    return best;
}

inline double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double d = 0.0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) d = std::max(d, double{std::fabs(a[i] - b[i])});
    return a.size() == b.size() ? d : INFINITY;
}

} // namespace EngineTest
