/*
 * Renders the engine's blocks through the synth frame with denormals flushed to zero. A block
 * longer than the instrument's block length is split into slices, each given its own clock offset,
 * with the block's MIDI only on the first slice. Loads and initializations that touch sound
 * parameters run while a FadedVoices guard holds the voices silent; other loads go straight to the
 * frame. The sleep questions and read-back publishing are answered by the instrument.
 */
#include "synthesis/voice/engine/AudioEngine.h"

#include <algorithm>

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/voice/engine/SliceClock.h"

namespace Lumora::Corvane {

AudioEngine::AudioEngine(const iSynthAudioEngine::Config& config, const std::string& name, int version)
    : iSynthAudioEngine(0, 2, config),
      manager_(name, version, &converter_),
      parameters_(&manager_),
      instrument_(this, parameters_),
      sliceOutputs_(numOfOutputChannels(), nullptr) {
    manager_.setImportantParameters(Parameters::importantIndexes);
}

// Members go in reverse order (instrument, converter, table, manager), then the base.
AudioEngine::~AudioEngine() = default;

void AudioEngine::audioProcess(const std::vector<const float*>& inputs,
                               const std::vector<float*>& outputs, unsigned frames, float sampleRate,
                               const Clock& clock, const MidiBlock& midi) {
    DSP::ScopedFlushDenormals noDenormals;
    // The frame renders any block that fits the buffers as it is. It also renders any output list
    // whose size differs from sliceOutputs_, which was sized to the channel count at construction,
    // so slicing only ever rewrites that many pointers.
    if (frames <= instrument_.blockFrames() || outputs.size() != sliceOutputs_.size()) {
        iSynthAudioEngine::audioProcess(inputs, outputs, frames, sampleRate, clock, midi);
        return;
    }
    renderInSlices(outputs, frames, sampleRate, clock, midi);
}

// A block longer than the buffers were sized for (an audio I/O that does not slice its calls)
// renders in slices that fit, the block's MIDI at the first, each slice at its own sample time.
void AudioEngine::renderInSlices(const std::vector<float*>& outputs, unsigned frames, float sampleRate,
                                 const Clock& clock, const MidiBlock& midi) {
    const unsigned longest = instrument_.blockFrames();
    // Example: with longest 512 and frames 1200, the slices are 512, 512 and 176 frames, starting
    // at 0, 512 and 1024. The inputs are passed empty.
    for (unsigned done = 0; done < frames; done += longest) {
        for (size_t c = 0; c < outputs.size(); ++c) {
            sliceOutputs_[c] = outputs[c] + done;
        }
        const SliceClock sliceClock(clock, done);
        iSynthAudioEngine::audioProcess({}, sliceOutputs_, std::min(longest, frames - done), sampleRate, sliceClock,
                                        done == 0 ? midi : noMidi_);
    }
}

unsigned AudioEngine::gatheringSpan() const {
    return Instrument::kSleepSpan;
}

bool AudioEngine::restsUntilMidi() const {
    return instrument_.silentUntilMidi() && midiEffectsRest();
}

bool AudioEngine::stillRestsUntilMidi() const {
    return keyEffectsOff() && instrument_.sleepHolds();
}

namespace {

// Holds the voices silent for the lifetime of the object.
class FadedVoices {
public:
    explicit FadedVoices(VoiceMixFade& fade) : fade_(fade) {
        fade_.hold();
        // If the voices do not reach silence within kLoadFadeTimeout, or rendering stalls for
        // kRenderStall, loadUnfaded is called and the load goes on without a completed fade.
        if (!fade_.waitUntilSilent(AudioEngine::kLoadFadeTimeout, AudioEngine::kRenderStall))
            fade_.loadUnfaded();
    }
    // Released in the destructor, so the voices are let go even when the load throws.
    ~FadedVoices() { fade_.release(); }
    FadedVoices(const FadedVoices&) = delete;
    FadedVoices& operator=(const FadedVoices&) = delete;

private:
    VoiceMixFade& fade_;
};

bool changesSound(SerializeWhat what) {
    return sharesBit(what, SerializeWhat::SoundParameters);
}

} // namespace

bool AudioEngine::deserialize(SerializeWhat what, const std::string& text, SerializeWhere where) {
    if (!changesSound(what)) {
        return iSynthAudioEngine::deserialize(what, text, where);
    }
    // The guard lives until the return, so the frame's load runs entirely with the voices held.
    FadedVoices faded(instrument_.voiceFade());
    return iSynthAudioEngine::deserialize(what, text, where);
}

void AudioEngine::initialize(SerializeWhat what, SerializeWhere where) {
    if (!changesSound(what)) {
        iSynthAudioEngine::initialize(what, where);
        return;
    }
    FadedVoices faded(instrument_.voiceFade());
    iSynthAudioEngine::initialize(what, where);
}

bool AudioEngine::publishReadbacks() {
    return instrument_.publishReadbacks();
}

} // namespace Lumora::Corvane
