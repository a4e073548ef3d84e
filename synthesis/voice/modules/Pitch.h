#pragma once

#include <cstdint>

#include "engine/parameter/ParameterReads.h"
#include "engine/voice/NoteInformation.h"
#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/voice/modules/ControlEnvelope.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/dsp/lfo/Smoother.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::DSP {
class LFO;
}

namespace Lumora::Corvane::Module {

// The first module of every voice: turns the note's frequency into the voice's sounding frequency
// with a pitch envelope, the instrument's pitch LFO and a random drift, and answers the other
// modules' questions about the frequency at any sample of the block.
class Pitch : public NoteInformation::iVoiceFrequency {
public:
    // Weight of the previous value in the drift smoother.
    static constexpr float kSmootherCoefficient = 0.0062634875f;

    Pitch();
    ~Pitch() override = default;

    // Frequency in Hz at a sample of the current block. Every call draws from the shared random
    // generator, so two calls for one sample differ by the jitter.
    float frequency(unsigned sample) const override;

    // The rate of every block to come, and room for blocks of up to maxFrames, so that process
    // never allocates. Main thread, or the render thread for a block at a rate not prepared for
    // (the room stands then, and nothing is allocated); the signal state stands.
    void prepare(float sampleRate, unsigned maxFrames)
    {
        envelope_.prepare(sampleRate, maxFrames);
    }

    // Returns the frequency at sample 0 of the block, or over a span of short blocks the one at
    // the span's start. Inline: a block that continues a span (Continues or Plain alike) only owes
    // the envelope its frames, and the frequency of the span's start stands.
    float process(unsigned frames, const NoteInformation& note, const Parameters::Pitch& params,
                  const DSP::LFO& lfo, unsigned engineVersion, Span span = Span::Whole)
    {
        if (continuesSpan(span)) {
            envelope_.owe(frames);
            return held_;
        }
        return processStart(frames, note, params, lfo, engineVersion, span);
    }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();

    float noteOffset() const { return noteOffset_; }
    const DSP::ENV::ADSR& envelope() const { return envelope_.adsr(); }

private:
    // process() for a block that opens a span or stands whole.
    float processStart(unsigned frames, const NoteInformation& note, const Parameters::Pitch& params,
                       const DSP::LFO& lfo, unsigned engineVersion, Span span);
    void readSettings(const Parameters::Pitch& params);
    void takeTimes(const Parameters::Pitch& params);
    float frequencyAt(float env, float lfo) const;

    uint32_t engineVersion_ = 0;
    // When the depths and the envelope's times were last read from the parameters (they hold no
    // rate).
    ParameterReads reads_;
    ControlEnvelope envelope_{true};
    const DSP::LFO* lfo_ = nullptr;
    float noteOffset_ = 0.0f;
    float base_ = 0.0f;
    float drift_ = 0.0f;
    float envDepth_ = 0.0f;
    float lfoDepth_ = 0.0f;
    // The frequency a span of short blocks holds.
    float held_ = 0.0f;
    // A one-pole average of the random draws; frequency() steps it, hence mutable.
    mutable DSP::Smoother<float> smoother_{kSmootherCoefficient, 0.0f};
};

} // namespace Lumora::Corvane::Module
