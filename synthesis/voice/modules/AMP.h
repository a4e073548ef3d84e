#pragma once

#include "engine/instrument/AudioQuality.h"
#include "engine/parameter/ParameterReads.h"
#include "engine/voice/NoteInformation.h"
#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/common/SmoothGlide.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/dsp/shaper/Amplifier.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora {
class Clock;
}

namespace Lumora::Corvane::Module {

// The voice's amplifier: its envelope, velocity sensitivity and level. The envelope decides how
// long the voice lives: once its release has ended the voice is free again.
class AMP {
public:
    AMP();
    virtual ~AMP() = default;

    // Writes in shaped by the envelope, velocity and level into out (out may be in) and returns out.
    float* process(float* out, const float* in, unsigned frames, float sampleRate, const Clock& clock,
                   const NoteInformation& note, const Parameters::AMP& params, unsigned engineVersion,
                   AudioQuality quality, Span span = Span::Whole);
    // True while the envelope is not idle.
    bool isActive() const { return envelope_.isActive(); }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    void reserve(unsigned maxFrames, DSP::ScratchArena::Layout* layout = nullptr);

    const DSP::ENV::ADSR& envelope() const { return envelope_; }

private:
    void holdGain();

    DSP::ENV::ADSR envelope_;
    DSP::ScratchBuffer envelopeBuffer_;
    DSP::Amplifier amplifier_;
    // The level glides to a new setting along a curve without corners, sample by sample.
    DSP::SmoothGlide level_;
    // When the settings were last read, and the note velocity they were read for: the envelope's
    // times, the velocity's gain and the level's target stand until a parameter value, the rate or
    // the velocity moves. A note that starts reads them again, as its level may snap.
    ParameterReads reads_;
    int readVelocity_ = 0;
    // The velocity's gain, read where a span starts.
    float velocityGain_ = 1.0f;
    // Whether the level stands still at heldGain_ (its square) and the amplifier already ended
    // there, so that one pass may apply the gains. Worked out where the level or the amplifier
    // moves (holdGain) rather than every block.
    bool gainHeld_ = false;
    float heldGain_ = 0.0f;
};

} // namespace Lumora::Corvane::Module
