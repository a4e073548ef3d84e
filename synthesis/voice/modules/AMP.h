#pragma once

#include "engine/parameter/ParameterReads.h"
#include "engine/voice/NoteInformation.h"
#include "engine/voice/VoicingType.h"
#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/common/SmoothGlide.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/dsp/shaper/Amplifier.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::Corvane::Module {

// The voice's amplifier: its envelope, velocity sensitivity and level. The envelope decides how
// long the voice lives: once its release has ended the voice is free again.
class AMP {
public:
    AMP();
    virtual ~AMP() = default;

    // Writes in shaped by the envelope, velocity and level into out (out may be in) and returns out.
    // Inline: a Plain block (one of a span continuesPlain answered true for) applies the envelope's
    // sustain or ramp and the gains in one pass, as that decided, without the questions it answered.
    float* process(float* out, const float* in, unsigned frames, const NoteInformation& note,
                   const Parameters::AMP& params, Span span = Span::Whole)
    {
        if (span == Span::Plain) {
            continuePlain(out, in, frames);
            return out;
        }
        return processSpan(out, in, frames, note, params, span);
    }
    // Where a span of short blocks opens, once the opening block has rendered: whether the blocks that
    // continue it, framesLeft frames in all, may go Plain, the gains held and the envelope sustaining
    // or on its known slope through all of them. The answer stands for the span; where it is true,
    // what those blocks apply (the envelope's course, its sustain level and the velocity's gain of 1)
    // is kept for them, so that none works it out again.
    bool continuesPlain(unsigned framesLeft)
    {
        if (!gainHeld_ || sustainGlide_.gliding())
            return false;
        course_ = envelope_.courseFor(framesLeft, sampleRate_);
        if (course_ == DSP::ENV::ADSR::Course::Sustain) {
            plainLevel_ = envelope_.sustainLevel();
            sustained_ = envelope_.output(plainLevel_);
            velocityOne_ = velocityGain_ == 1.0f;
        }
        return course_ != DSP::ENV::ADSR::Course::Afresh;
    }
    // True while the envelope is not idle.
    bool isActive() const { return envelope_.isActive(); }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    // The rate of every block to come, and room for blocks of up to maxFrames, so that process
    // never allocates. Main thread, or the render thread for a block at a rate not prepared for
    // (the room stands then, and nothing is allocated); the signal state stands, and a new rate has
    // the settings read again.
    void prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout = nullptr);

    const DSP::ENV::ADSR& envelope() const { return envelope_; }

private:
    // process() for every block but a Plain one.
    float* processSpan(float* out, const float* in, unsigned frames, const NoteInformation& note,
                       const Parameters::AMP& params, Span span);
    // process() for a Plain block, as continuesPlain decided: the envelope stays active.
    void continuePlain(float* out, const float* in, unsigned frames)
    {
        if (course_ == DSP::ENV::ADSR::Course::Sustain) {
            envelope_.sustainKnown(frames, plainLevel_);
            if (velocityOne_)
                Platform::Vdsp::scaleTwice(in, sustained_, heldGain_, out, frames);
            else
                Platform::Vdsp::scaleThrice(in, sustained_, velocityGain_, heldGain_, out, frames);
            return;
        }
        const DSP::ENV::ADSR::Ramp ramp = envelope_.rampKnown(frames);
        Platform::Vdsp::rampSquaredMultiplyScaledTwice(in, ramp.start, ramp.step, velocityGain_, heldGain_, out,
                                                       frames);
    }
    void holdGain();
    // Reads the settings where a span starts: the envelope's points, the velocity's gain, the level.
    void readSettings(const Parameters::AMP& params, int velocity, float sampleRate);
    // The envelope's block while its level glides away from a step (sustainGlide_), into env:
    // rendered linear, the glide's offset added, then squared.
    void renderGliding(float* env, unsigned frames, float sampleRate);
    // The velocity's gain (gliding or standing) and the level, in place; answers out.
    float* applyVelocityAndLevel(float* out, unsigned frames);

    float sampleRate_ = 0.0f;
    DSP::ENV::ADSR envelope_;
    DSP::ScratchBuffer envelopeBuffer_;
    DSP::Amplifier amplifier_;
    // The level glides to a new setting along a curve without corners, sample by sample.
    DSP::SmoothGlide level_;
    // The velocity's gain glides the same way when the sensitivity moves under a held note.
    DSP::SmoothGlide velocity_;
    // A sustain level or decay time changed under a running decay or a sustain moves the envelope's
    // level at once (MultiPointEnvelope::realign): the glide follows the sum of those steps, shift_,
    // along a curve without corners, and the envelope is heard with (glide - shift_) added, which
    // starts as the step undone and ends at 0.
    DSP::SmoothGlide sustainGlide_;
    float shift_ = 0.0f;
    // When the settings were last read, and the note velocity they were read for: the envelope's
    // times, the velocity's gain and the level's target stand until a parameter value, the rate
    // (prepare forgets them for a new one) or the velocity moves. A note that starts reads them
    // again, as its level may snap.
    ParameterReads reads_;
    int readVelocity_ = 0;
    // The velocity's gain, read where a span starts.
    float velocityGain_ = 1.0f;
    // Whether the level stands still at heldGain_ (its square) and the amplifier already ended
    // there, so that one pass may apply the gains. Worked out where the level or the amplifier
    // moves (holdGain) rather than every block.
    bool gainHeld_ = false;
    // What continuesPlain decided for the span: the envelope's course and, for a sustain, whether the
    // velocity's gain is 1, which a pass skips, and the sustain's linear level and its output. The
    // first two in the padding beside gainHeld_.
    DSP::ENV::ADSR::Course course_ = DSP::ENV::ADSR::Course::Afresh;
    bool velocityOne_ = true;
    float heldGain_ = 0.0f;
    float plainLevel_ = 0.0f;
    float sustained_ = 0.0f;
};

} // namespace Lumora::Corvane::Module
