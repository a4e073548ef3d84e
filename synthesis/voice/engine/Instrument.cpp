#include "synthesis/voice/engine/Instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

#include "engine/clock/Clock.h"
#include "engine/synth/iSynthAudioEngine.h"
#include "platform/vdsp/Vdsp.h"
#include "synthesis/voice/engine/Voice.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/ProcessLFO.h"

namespace Lumora::Corvane {

Instrument::Instrument(const iSynthAudioEngine* engine, Parameters& parameters)
    : Instrument(engine, parameters, 2 * kVoiceCapacity) {}

Instrument::Instrument(const iSynthAudioEngine* engine, Parameters& parameters, unsigned packedVoices)
    : iInstrument(engine, 0, 2, nullptr, kVoiceCapacity, kMaxPolyphony, kVolumeScale),
      parameters_(parameters),
      voiceArena_(std::make_shared<DSP::PopulatedArena>(sizeof(Voice), std::min(packedVoices, 2 * polyphonicCapacity()),
                                                        alignof(Voice))) {
    // The voices' channels are sized when render resources are allocated, for the block length
    // known then, rather than for a guess now.
    reserveFrames(0);
    // The voices can be made only now that this object, their factory, is complete.
    createVoices();
    // The master volume glides as the voices' settings do, over the same time at every block size.
    setVolumeGlideSeconds(Module::kGlideSeconds);
}

Instrument::~Instrument() = default;

namespace {

// Destroys a voice and gives back its storage: in a slot of an arena, whose last owner unmaps it, so
// that the arena outlives every voice placed in it, whether the voice goes with its instrument or is
// held past it; without an arena, pages of its own.
struct VoiceDeleter {
    std::shared_ptr<DSP::PopulatedArena> arena;
    void operator()(Voice* voice) const noexcept {
        if (arena != nullptr)
            voice->~Voice();
        else
            delete voice;
    }
};

} // namespace

// The voice is built at one place whatever its storage, so that the compiler treats its construction
// as it did with a single allocation.
std::shared_ptr<iVoice> Instrument::createVoice(const iSynthAudioEngine* engine) const {
    VoiceDeleter deleter{voiceArena_};
    void* storage = voiceArena_->take();
    if (storage == nullptr) {
        deleter.arena = nullptr;
        storage = Voice::operator new(sizeof(Voice));
    }
    Voice* voice = nullptr;
    try {
        voice = ::new (storage) Voice(engine);
    } catch (...) {
        if (deleter.arena == nullptr)
            Voice::operator delete(storage, sizeof(Voice));
        throw;
    }
    // Not make_shared, which would take the voice's storage from the heap with its count.
    return std::shared_ptr<iVoice>(voice, std::move(deleter));
}

bool Instrument::publishReadbacks() {
    bool any = voiceCount_.publish(parameters_.voiceCount);
    any = Module::publishLFOReadback(pitchLFOLevel_, parameters_.pitch.lfo, pitchLFO_) || any;
    any = Module::publishLFOReadback(oscLFOLevel_, parameters_.osc.lfo, oscLFO_) || any;
    any = Module::publishLFOReadback(resonatorLFOLevel_, parameters_.resonator.lfo, resonatorLFO_) || any;
    any = Module::publishLFOReadback(filterLFOLevel_, parameters_.filter.lfo, filterLFO_) || any;
    any = chorus_.publishReadbacks(parameters_.chorus) || any;
    any = delay_.publishReadbacks(parameters_.delay) || any;
    return any;
}

void Instrument::onAllocateRenderResources(float sampleRate) {
    const unsigned frames = blockFrames();
    reserveFrames(frames);
    for (DSP::LFO* lfo : {&pitchLFO_, &oscLFO_, &resonatorLFO_, &filterLFO_}) {
        lfo->reserve(frames, Module::kControlBlock);
    }
    chorus_.prepare(sampleRate, frames);
    delay_.prepare(sampleRate, frames);
    reverb_.prepare(sampleRate, frames);
    voiceFade_.reserve(frames, sampleRate);
}

void Instrument::onReset() {
    chorus_.reset();
    delay_.reset();
    reverb_.reset();
    // Every line and filter is cleared: nothing has been heard since.
    quietFrames_ = 0;
    heardSignal_ = false;
}

// Every value stored moves the parameters' generation, and a parameter block made anew does too: a
// block that finds it where it was, at the same sample rate, has the version and the wavelengths it had.
void Instrument::readSettings() {
    readEngineVersion();
    Module::followLFORate(pitchLFO_, parameters_.pitch.lfo);
    Module::followLFORate(oscLFO_, parameters_.osc.lfo);
    Module::followLFORate(resonatorLFO_, parameters_.resonator.lfo);
    Module::followLFORate(filterLFO_, parameters_.filter.lfo);
}

void Instrument::readEngineVersion() {
    const iSynthAudioEngine* owner = engine();
    const unsigned version = owner == nullptr ? 0u : owner->engineVersion();
    blockEngineVersion_ = version == 0 ? 2u : version;
}

// The usual block finds the settings where they were and ends in the LFOs' call alone, which then
// needs no frame of this function's own.
void Instrument::preVoiceProcess(const Inputs&, unsigned frames, float sampleRate, const Clock& clock,
                                 const MidiBlock& midi) {
    const bool due = settingsDue(sampleRate);
    voiceFade_.beginBlock();
    // The LFOs run once per block, before the voices, so every voice reads the same values. With
    // no voice sounding and no message that could start one, only their read-backs are needed.
    const bool read = !midi.empty() || numOfActiveVoices() > 0;
    if (due) {
        readSettingsThenRunSharedLFOs(frames, sampleRate, clock, read);
        return;
    }
    runSharedLFOs(frames, sampleRate, clock, read);
}

void Instrument::readSettingsThenRunSharedLFOs(unsigned frames, float sampleRate, const Clock& clock,
                                               bool levelsRead) {
    readSettings();
    runSharedLFOs(frames, sampleRate, clock, levelsRead);
}

// With no level read, the read-backs' end levels are left for the main thread to work out.
void Instrument::runSharedLFOs(unsigned frames, float sampleRate, const Clock& clock, bool levelsRead) {
    if (frames == 0) {
        return;
    }
    const std::uint64_t time = clock.sampleTime();
    if (frames <= Module::kControlBlock) {
        leaveSharedLFOBlock(frames, sampleRate, time, levelsRead);
        return;
    }
    if (!levelsRead) {
        Module::advanceLFO(frames, sampleRate, time, pitchLFO_, pitchLFOLevel_);
        Module::advanceLFO(frames, sampleRate, time, oscLFO_, oscLFOLevel_);
        Module::advanceLFO(frames, sampleRate, time, resonatorLFO_, resonatorLFOLevel_);
        Module::advanceLFO(frames, sampleRate, time, filterLFO_, filterLFOLevel_);
        return;
    }
    Module::runLFO(frames, sampleRate, time, pitchLFO_, pitchLFOLevel_);
    Module::runLFO(frames, sampleRate, time, oscLFO_, oscLFOLevel_);
    Module::runLFO(frames, sampleRate, time, resonatorLFO_, resonatorLFOLevel_);
    Module::runLFO(frames, sampleRate, time, filterLFO_, filterLFOLevel_);
}

// A block of one span moves the phases alone: the voices read the levels only where a span of theirs
// opens, and the read-back, which only a screen reads, is left at the end of each control span of the
// clock (and of every block of a span or longer), a level the LFO really had at most a span ago.
void Instrument::leaveSharedLFOBlock(unsigned frames, float sampleRate, std::uint64_t time, bool levelsRead) {
    DSP::LFO::leaveBlocks(sharedLFOs_, std::size(sharedLFOs_), frames, sampleRate, time, levelsRead);
    if (time % Module::kControlBlock + frames < Module::kControlBlock) {
        return;
    }
    for (std::size_t i = 0; i < std::size(sharedLFOs_); ++i) {
        sharedLFOLevels_[i]->store(sharedLFOs_[i]->endPoint());
    }
}

// Nothing sounds, nothing is sent and the chain's output is silence (see processEffectChain):
// only the bookkeeping of the block is left, done exactly as a rendered block does it. Before
// anything was heard the effects' settings move as a running chain's would.
bool Instrument::restBlock(const Outputs& outputs, unsigned frames, float sampleRate, const Clock& clock) {
    if (!effectChainResting() || !voiceFade_.settled() || outputs.size() < 2) {
        return false;
    }
    if (settingsDue(sampleRate)) {
        readSettings();
    }
    runSharedLFOs(frames, sampleRate, clock, false);
    if (quietFrames_ < kQuietFramesBeforeSkip) {
        // rested() has cleared the outputs; the left side is the silent mono mix the chorus would be fed.
        idleEffectChain(outputs[0], outputs[1], outputs[0], frames, clock, blockEngineVersion_, true);
        quietFrames_ += frames;
    } else {
        ++skippedEffectBlocks_;
    }
    return true;
}

bool Instrument::sleeps() const {
    return quietFrames_ >= kQuietFramesBeforeSkip && voiceFade_.settled();
}

void Instrument::audioProcess(const Inputs&, const Inputs& voiceMix, const Outputs& outputs,
                              unsigned frames, float sampleRate, const Clock& clock, const MidiBlock&) {
    // Read once in preVoiceProcess: the effects follow the same version as this block's voices.
    const unsigned version = blockEngineVersion_;
    voiceCount_.store(voiceCountValue(numOfActiveVoices()));

    // The chain needs the mono mix and two sides; an audio I/O that hands fewer gets silence.
    if (voiceMix.empty() || outputs.size() < 2) {
        for (float* out : outputs) {
            std::fill_n(out, frames, 0.0f);
        }
        return;
    }
    float* left = outputs[0];
    float* right = outputs[1];
    const float* mix = voiceFade_.process(voiceMix[0], frames, sampleRate, numOfActiveVoices());
    processEffectChain(left, right, mix, frames, sampleRate, clock, version);
}

// The slot holds the normalized value, which publishReadbacks writes as it is. The count rarely
// changes from one block to the next, and its conversion costs more than the rest of the store.
float Instrument::voiceCountValue(unsigned count) {
    if (count != convertedVoiceCount_) {
        convertedVoiceCount_ = count;
        voiceCountValue_ = Parameter::concreteToNormalizedValue(Parameter::Type::UInt, static_cast<float>(count));
    }
    return voiceCountValue_;
}

namespace {

bool allBelow(const float* x, unsigned n, float threshold) {
    return std::all_of(x, x + n, [threshold](float s) { return std::fabs(s) < threshold; });
}

} // namespace

// An idle instrument would otherwise spend its time running chorus, delay and reverb over
// silence. Once silent input has come out as silence for longer than any echo can take to
// return, the chain rests and writes zeros until a voice sounds again; it then resumes from the
// state it had. Its LFOs follow the clock's sample time, so their phase is right on resuming.
void Instrument::processEffectChain(float* left, float* right, const float* mono, unsigned frames,
                                    float sampleRate, const Clock& clock, unsigned version) {
    const bool silentInput = Platform::Vdsp::allZero(mono, frames);
    if (!silentInput) {
        heardSignal_ = true;
    } else if (!heardSignal_ && quietFrames_ < kQuietFramesBeforeSkip) {
        // Counted as the running chain would count them, so that it stops moving its settings
        // at the same block.
        idleEffectChain(left, right, mono, frames, clock, version, false);
        quietFrames_ += frames;
        return;
    }
    if (silentInput && quietFrames_ >= kQuietFramesBeforeSkip) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
        ++skippedEffectBlocks_;
        return;
    }
    chorus_.process(left, right, mono, frames, clock, parameters_.chorus);
    // A resting delay's sides are the chorus's plus +0, which a resting reverb need not add again.
    const bool delayRested = delay_.process(left, right, left, right, frames, clock, parameters_.delay, version);
    reverb_.process(left, right, left, right, frames, parameters_.reverb, delayRested);
    dcBlockerLeft_.process(left, left, frames, sampleRate, kDcBlockerCutoff);
    dcBlockerRight_.process(right, right, frames, sampleRate, kDcBlockerCutoff);

    if (silentInput && allBelow(left, frames, kSilenceThreshold) && allBelow(right, frames, kSilenceThreshold)) {
        quietFrames_ += frames;
        if (quietFrames_ >= kQuietFramesBeforeSkip) {
            // What is left of the tails is far below hearing; end them on an exact zero.
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
        }
    } else {
        quietFrames_ = 0;
    }
}

// A chain that has never heard a sound would only turn zeros into zeros, but its settings glide
// (delay times, sends, crossfades, LFO sweeps) as they do in a running chain, and the first note
// must find them where a running chain would have left them. So each effect moves its settings
// alone, which costs a small part of running it, and the output is exact silence as the running
// chain's would be: the DC blockers hold zeros and stay so.
void Instrument::idleEffectChain(float* left, float* right, const float* mono, unsigned frames, const Clock& clock,
                                 unsigned version, bool sidesCleared) {
    chorus_.idle(mono, frames, clock, parameters_.chorus);
    delay_.idle(frames, clock, parameters_.delay, version);
    if (!sidesCleared) {
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
    }
    reverb_.idle(left, right, left, right, frames, parameters_.reverb);
}

} // namespace Lumora::Corvane
