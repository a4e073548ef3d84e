#include "synthesis/voice/modules/AMP.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/SpanDriver.h"

namespace Lumora::Corvane::Module {

namespace {
// The shortest release: a note never stops within less than 10 ms, which would click.
constexpr float kMinimumRelease = 0.01f;

// out = in * sustained * velocity * gain, multiplied in that order as the separate passes do, in
// one pass. A velocity gain of 1 is not applied, as the passes skip it.
void scaleInTurn(const float* in, float sustained, float velocity, float gain, float* out, unsigned n)
{
    if (velocity == 1.0f)
        Platform::Vdsp::scaleTwice(in, sustained, gain, out, n);
    else
        Platform::Vdsp::scaleThrice(in, sustained, velocity, gain, out, n);
}
}

AMP::AMP()
{
    envelope_.setSquareOutputMode(true);
}

void AMP::reserve(unsigned maxFrames, DSP::ScratchArena::Layout* layout)
{
    envelopeBuffer_.reserve(maxFrames, layout);
}

float* AMP::process(float* out, const float* in, unsigned frames, float sampleRate, const Clock&,
                    const NoteInformation& note, const Parameters::AMP& params, unsigned, AudioQuality, Span span)
{
    if (frames == 0)
        return out;
    // The envelope renders every sample; only its times and the settings follow the spans, and
    // they are worked out again only when a value they come from moved.
    followSpan(span, [&] {
        if (!reads_.due(&params, sampleRate) && note.velocity == readVelocity_)
            return;
        readVelocity_ = note.velocity;
        envelope_.setADSR(envelopeSeconds(unit(params.env.attack)), envelopeSeconds(unit(params.env.decay)),
                          unit(params.env.sustain) * unit(params.env.sustain),
                          envelopeSeconds(unit(params.env.release)) + kMinimumRelease);
        // At sensitivity 0 velocity does nothing; at 1 the gain is proportional to it.
        const float v = unit(params.velocity);
        const float velocity = clamp01(static_cast<float>(note.velocity) / 127.0f);
        velocityGain_ = 1.0f - v + v * velocity;
        level_.setTarget(unit(params.level), glideFrames(sampleRate));
        holdGain();
    });
    // A sustaining envelope is one gain for the whole block, the same products as its buffer gives.
    float sustained = 0.0f;
    if (envelope_.sustainBlock(frames, sampleRate, sustained)) {
        if (gainHeld_) {
            scaleInTurn(in, sustained, velocityGain_, heldGain_, out, frames);
            return out;
        }
        Platform::Vdsp::scale(in, sustained, out, frames);
    } else if (const auto ramp = gainHeld_ ? envelope_.rampBlock(frames, sampleRate) : std::nullopt) {
        // A block inside an attack or a decay: its (squared) ramp applied as the buffer below
        // would apply it, without the buffer.
        Platform::Vdsp::rampSquaredMultiplyScaledTwice(in, ramp->start, ramp->step, velocityGain_, heldGain_, out,
                                                       frames);
        return out;
    } else {
        float* env = grow(envelopeBuffer_, frames);
        envelope_.process(env, frames, sampleRate);
        if (gainHeld_) {
            // A velocity gain of 1 multiplies exactly, as the passes below skip it.
            Platform::Vdsp::multiplyScaledTwice(in, env, velocityGain_, heldGain_, out, frames);
            return out;
        }
        Platform::Vdsp::multiply(in, env, out, frames);
    }
    if (velocityGain_ != 1.0f)
        Platform::Vdsp::scale(out, velocityGain_, out, frames);

    applyGlidingLevel(level_, amplifier_, out, frames);
    holdGain();
    return out;
}

// A level standing still where the amplifier already is lets one pass apply the gains.
void AMP::holdGain()
{
    const float level = level_.value();
    heldGain_ = level * level; // the gain applyGlidingLevel gives a level standing still
    gainHeld_ = !level_.gliding() && amplifier_.holds(heldGain_);
}

void AMP::gateOn(VoicingType type)
{
    reads_.forget();
    if (type == VoicingType::NewNote) {
        amplifier_.reset();
        level_.snapNext();
        holdGain();
    }
    envelope_.gateOn(type);
}

void AMP::gateOff()
{
    envelope_.gateOff();
}

void AMP::kill()
{
    envelope_.kill();
}

} // namespace Lumora::Corvane::Module
