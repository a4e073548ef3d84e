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

void AMP::prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout)
{
    sampleRate_ = sampleRate;
    envelopeBuffer_.reserve(maxFrames, layout);
}

float* AMP::processSpan(float* out, const float* in, unsigned frames, const NoteInformation& note,
                        const Parameters::AMP& params, Span span)
{
    if (frames == 0)
        return out;
    // The envelope renders every sample; only its times and the settings follow the spans, and
    // they are worked out again only when a value they come from moved.
    followSpan(span, [&] {
        if (!reads_.due(&params, sampleRate_) && note.velocity == readVelocity_)
            return;
        readSettings(params, note.velocity, sampleRate_);
    });
    if (sustainGlide_.gliding()) {
        float* env = grow(envelopeBuffer_, frames);
        renderGliding(env, frames, sampleRate_);
        Platform::Vdsp::multiply(in, env, out, frames);
        return applyVelocityAndLevel(out, frames);
    }
    // A sustaining envelope is one gain for the whole block, the same products as its buffer gives.
    float sustained = 0.0f;
    if (envelope_.sustainBlock(frames, sampleRate_, sustained)) {
        if (gainHeld_) {
            scaleInTurn(in, sustained, velocityGain_, heldGain_, out, frames);
            return out;
        }
        Platform::Vdsp::scale(in, sustained, out, frames);
    } else if (const auto ramp = gainHeld_ ? envelope_.rampBlock(frames, sampleRate_) : std::nullopt) {
        // A block inside an attack or a decay: its (squared) ramp applied as the buffer below
        // would apply it, without the buffer.
        Platform::Vdsp::rampSquaredMultiplyScaledTwice(in, ramp->start, ramp->step, velocityGain_, heldGain_, out,
                                                       frames);
        return out;
    } else {
        float* env = grow(envelopeBuffer_, frames);
        envelope_.process(env, frames, sampleRate_);
        if (gainHeld_) {
            // A velocity gain of 1 multiplies exactly, as the passes below skip it.
            Platform::Vdsp::multiplyScaledTwice(in, env, velocityGain_, heldGain_, out, frames);
            return out;
        }
        Platform::Vdsp::multiply(in, env, out, frames);
    }
    return applyVelocityAndLevel(out, frames);
}

float* AMP::applyVelocityAndLevel(float* out, unsigned frames)
{
    if (velocity_.gliding()) {
        for (unsigned i = 0; i < frames; ++i)
            out[i] *= velocity_.advance(1);
        velocityGain_ = velocity_.value();
    } else if (velocityGain_ != 1.0f) {
        Platform::Vdsp::scale(out, velocityGain_, out, frames);
    }
    applyGlidingLevel(level_, amplifier_, out, frames);
    holdGain();
    return out;
}

void AMP::readSettings(const Parameters::AMP& params, int noteVelocity, float sampleRate)
{
    readVelocity_ = noteVelocity;
    const unsigned glide = glideFrames(sampleRate);
    const DSP::ENV::MultiPointEnvelope::Point decay = envelope_.point(2);
    envelope_.setADSR(envelopeSeconds(unit(params.env.attack)), envelopeSeconds(unit(params.env.decay)),
                      unit(params.env.sustain) * unit(params.env.sustain),
                      envelopeSeconds(unit(params.env.release)) + kMinimumRelease);
    // A decay or sustain that moved under the note would step the level (or leave the decay to end
    // off its sustain level): the envelope takes its place on the new course and the step glides.
    const DSP::ENV::MultiPointEnvelope::Point now = envelope_.point(2);
    if (now.seconds != decay.seconds || now.level != decay.level) {
        if (const float moved = envelope_.realign(sampleRate); moved != 0.0f) {
            shift_ += moved;
            sustainGlide_.setTarget(shift_, glide);
        }
    }
    // At sensitivity 0 velocity does nothing; at 1 the gain is proportional to it.
    const float v = unit(params.velocity);
    const float velocity = clamp01(static_cast<float>(noteVelocity) / 127.0f);
    velocity_.setTarget(1.0f - v + v * velocity, glide);
    velocityGain_ = velocity_.gliding() ? velocity_.value() : velocity_.target();
    level_.setTarget(unit(params.level), glide);
    holdGain();
}

void AMP::renderGliding(float* env, unsigned frames, float sampleRate)
{
    envelope_.setSquareOutputMode(false);
    envelope_.process(env, frames, sampleRate);
    envelope_.setSquareOutputMode(true);
    for (unsigned i = 0; i < frames; ++i) {
        const float level = clamp01(env[i] + sustainGlide_.advance(1) - shift_);
        env[i] = level * level;
    }
    if (!sustainGlide_.gliding()) {
        // The steps are glided away: the glide starts again from 0 for the next one.
        shift_ = 0.0f;
        sustainGlide_.snapNext();
        sustainGlide_.setTarget(0.0f, 0);
    }
}

// A level standing still where the amplifier already is lets one pass apply the gains.
void AMP::holdGain()
{
    const float level = level_.value();
    heldGain_ = level * level; // the gain applyGlidingLevel gives a level standing still
    gainHeld_ = !level_.gliding() && !velocity_.gliding() && amplifier_.holds(heldGain_);
}

void AMP::gateOn(VoicingType type)
{
    reads_.forget();
    // A note takes its velocity's gain at once, and starts with no step of the envelope to glide.
    velocity_.snapNext();
    shift_ = 0.0f;
    sustainGlide_.snapNext();
    sustainGlide_.setTarget(0.0f, 0);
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
