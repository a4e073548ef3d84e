#pragma once

#include <cstdint>

#include "engine/voice/NoteInformation.h"
#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/OnePoleHighPass.h"
#include "synthesis/dsp/noise/GeigerNoise.h"
#include "synthesis/dsp/noise/NoiseOsc.h"
#include "synthesis/dsp/noise/SampleAndHoldNoise.h"
#include "synthesis/dsp/shaper/Amplifier.h"
#include "synthesis/voice/modules/ControlEnvelope.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::Corvane::Module {

// The voice's noise source: six colours of noise, its own envelope and a level, which glides to a
// new setting over kGlideSeconds.
class Noise {
public:
    Noise();
    virtual ~Noise() = default;

    // Returns the noise output buffer, valid until the next call. Inline: most short blocks continue
    // a span that opened silenced, and stay so. A Plain block (only where continuesPlain answered
    // true: the span opened silenced) answers null: its caller's sum holds the noise's silence
    // already, and needs no look at it.
    const float* process(unsigned frames, const NoteInformation& note,
                         const Parameters::Noise& params, unsigned engineVersion, Span span = Span::Whole)
    {
        if (span == Span::Plain) {
            envelope_.owe(frames);
            return nullptr;
        }
        // A span that opened silenced stays so to its end (the level is read where a span opens), and
        // unless its source draws from the shared generator, a block of it only owes the envelope.
        if (span == Span::Continues && quietSpan_) {
            envelope_.owe(frames);
            return grow(silence_, frames);
        }
        return processBlock(frames, sampleRate_, note, params, engineVersion, span);
    }

    // Whether the blocks that continue the span in force are silent and only owe the envelope their
    // frames, however many: they may then go Plain.
    bool continuesPlain(unsigned) const { return quietSpan_; }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    // Clears the signal state and has the glides snap to the settings, read again by the next block;
    // the envelope stands. A new note and a kill take it.
    void reset();
    // The rate of every block to come, and room for blocks of up to maxFrames, so that process
    // never allocates. Main thread, or the render thread for a block at a rate not prepared for
    // (the room stands then, and nothing is allocated); the signal state stands, and a new rate has
    // the settings read again.
    void prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout = nullptr);

    int32_t previousType() const { return previousType_; }
    const DSP::Filter::BiquadFilter& biquad() const { return biquad_; }

private:
    // process() for every block but one that continues a silenced span.
    const float* processBlock(unsigned frames, float sampleRate, const NoteInformation& note,
                              const Parameters::Noise& params, unsigned engineVersion, Span span);
    // Runs the envelope over the block, with new times unless the block continues a span; returns
    // its levels when asked for them (null otherwise). An unheard block that continues a span only
    // owes its frames to the envelope instead.
    const float* advanceEnvelope(unsigned frames, const Parameters::Noise& params, Span span,
                                 bool levels);
    // advanceEnvelope for a silenced block that opens a span while the envelope sustains: it catches
    // up and takes its times as there, and owes the block's frames with the span's others, since a
    // sustain holds the same level however they are split (a whole block runs them: its catch-up
    // would cost more than its run). False, with nothing done, otherwise.
    bool oweSustain(unsigned frames, const Parameters::Noise& params);
    void applyEnvelopeAndLevel(const float* raw, const float* env, float* out, unsigned frames, float gain);
    void renderBandPass(float* raw, unsigned frames, float sampleRate, const NoteInformation& note,
                        unsigned engineVersion);

    float sampleRate_ = 0.0f;
    int32_t previousType_ = -1;
    // The noise type a span of short blocks holds.
    unsigned type_ = 0;
    // When the type and the level were last read (a new note reads them again, its level taken at once).
    ParameterReads reads_;
    // Whether the span under way opened silenced with a source that draws nothing while unheard: its
    // other blocks are silent too, and only count their frames.
    bool quietSpan_ = false;
    DSP::ScratchBuffer output_;
    DSP::ScratchBuffer silence_;
    DSP::ScratchBuffer raw_;
    DSP::OSC::NoiseOsc white_;
    DSP::OSC::SampleAndHoldNoise sampleAndHold_;
    DSP::OSC::GeigerNoise geiger_;
    DSP::Filter::BiquadFilter biquad_;
    DSP::Filter::OnePoleHighPass highPass_;
    ControlEnvelope envelope_{true};
    DSP::ScratchBuffer envelopeBuffer_;
    DSP::Amplifier amplifier_;
    // The level glides to a new setting rather than steps.
    DSP::LinearGlide level_;
};

} // namespace Lumora::Corvane::Module
