#include "synthesis/voice/effects/Chorus.h"

#include "engine/clock/Clock.h"
#include "platform/vdsp/Vdsp.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

namespace {

constexpr float kShortestWavelength = 0.2f;
constexpr float kMaxWet = 0.8f;
constexpr float kCrossfadeCurve = 1.5f;
// The line's low pass forgets its past by 0.75 a sample: 128 samples leave 1e-16 of it.
constexpr unsigned kDampingMemory = 128;

} // namespace

Chorus::Chorus() : delay_(SAMPLE_SIZE_2048, 2, &damping_)
{
    damping_.lpf().set(0.5f, 0.75f);
    delay_.setInterpolation(true, 1.0f);
}

void Chorus::prepare(float sampleRate, unsigned maxFrames)
{
    sampleRate_ = sampleRate;
    grow(main_, maxFrames);
    grow(tap0_, maxFrames);
    grow(tap1_, maxFrames);
    grow(dry_, maxFrames);
}

void Chorus::reset()
{
    resting_ = false;
    restHeld_ = false;
    delay_.reset();
    points_.restart();
    crossfaderL_.reset();
    crossfaderR_.reset();
    wet_.snapNext();
    lfo_.restart();
}

bool Chorus::publishReadbacks(Parameters::Chorus& p)
{
    return rateOutput_.publish(p.lfo.output);
}

// The LFOs' wavelength and phase shifts and the line's feedback are set here only: each stays in
// force until the settings move. The fixed time and feedback are plain values, compared every
// block; the parameters are read only when a value may have moved.
inline bool Chorus::followSettings(float sampleRate, const Parameters::Chorus& p)
{
    const bool fixedMoved = fixedKey_.changed({p.fixedTime, p.fixedFeedback});
    if (!reads_.due(&p, sampleRate) && !fixedMoved)
        return false;
    readSettings(sampleRate, p);
    return true;
}

[[gnu::noinline]] void Chorus::readSettings(float sampleRate, const Parameters::Chorus& p)
{
    const float rate = p.lfo.rate.normalizedValue();
    const float spreadSetting = p.spread.normalizedValue();
    const float depth = p.depth.normalizedValue();
    const float wet = p.wet.normalizedValue();
    if (!settingsKey_.changed({rate, spreadSetting, depth, p.fixedTime, p.fixedFeedback, wet, sampleRate}))
        return;
    const float wavelength = rateWavelength(clamp01(rate), kShortestWavelength);
    // The side taps run ahead of and behind the main sweep by half the spread p, 0.1 .. 1.
    const float s = clamp01(spreadSetting);
    spreadAmount_ = 0.9f * s * s * s + 0.1f;
    lfo_.setWavelength(wavelength);
    const float d = clamp01(depth);
    depthAmount_ = d * d * d * 0.8f;
    // The sweep runs from base (LFO at 1) down to base (1 - m) (LFO at 0).
    base_ = 0.9f * p.fixedTime + 0.1f;
    // 2f / (1 + f^2) stays below 1 for any f; 0.98 keeps the loop from ringing forever.
    const float f = p.fixedFeedback;
    delay_.setFeedback(2.0f * f / (1.0f + f * f) * 0.98f);
    wetAmount_ = clamp01(wet) * kMaxWet;
    glideFrames_ = glideFrames(sampleRate);
    sweepGlideFrames_ = static_cast<unsigned>(kSweepGlideSeconds * sampleRate + 0.5f);
}

// At wet 0 the crossfades weigh the chorus signal by nothing once they have glided there (an
// unset crossfade takes its weight at once). Without feedback the line holds nothing but its
// input, so writing the input keeps it exactly as a running line and it can wake at any block.
bool Chorus::canRest(const Parameters::Chorus& p, float wet) const
{
    auto settled = [](const DSP::Crossfader& c) { return !(c.lastWeightB() > 0.0f); };
    return !(wet > 0.0f) && p.fixedFeedback == 0.0f && settled(crossfaderL_) && settled(crossfaderR_);
}

// The block before rested on the dry signal alone, and if no setting has been read since, the wet
// amount, the fixed feedback and the sweep's settings are as they were, the glides aimed at them
// stand, and the crossfades, left alone, still pass the dry signal: the block rests as that one did.
// Out of line, held or not.
[[gnu::noinline]] bool Chorus::prepareBlock(unsigned frames, float sampleRate, const Parameters::Chorus& p)
{
    const bool held = !followSettings(sampleRate, p) && restHeld_ && frames != 0;
    if (!held) {
        wet_.setTarget(wetAmount_, glideFrames_);
        depth_.setTarget(depthAmount_, sweepGlideFrames_);
        spread_.setTarget(spreadAmount_, sweepGlideFrames_);
    }
    return held;
}

// The sweep reads the LFO at each control point only, the taps at the same phase shifted: all
// three in one call, the main level as a shift by nothing.
void Chorus::workOutPoints(std::uint64_t time, unsigned length, float sampleRate, ControlPath<3>::Values& to)
{
    const float m = depth_.advance(length);
    const float spread = spread_.advance(length);
    const float shifts[3] = {0.0f, 0.5f * spread, -0.5f * spread};
    float levels[3];
    lfo_.advanceToShiftedStarts(length, sampleRate, 0.0f, time, shifts, levels, 3);
    rateOutput_.store(lfo_.cycleNumber(), lfo_.phase());
    for (unsigned k = 0; k < 3; ++k)
        to[k] = point(levels[k], m);
}

template <class Run>
void Chorus::sweep(unsigned frames, float sampleRate, const Clock& clock, Run&& run)
{
    points_.run(
        clock.sampleTime(), frames,
        [&](std::uint64_t time, unsigned length, ControlPath<3>::Values&, ControlPath<3>::Values& to) {
            workOutPoints(time, length, sampleRate, to);
        },
        [&](unsigned offset, unsigned length, const ControlPath<3>::Values& at) {
            delay_.setDelayTime(at[0]);
            delay_.setTapTime(0, at[1]);
            delay_.setTapTime(1, at[2]);
            run(offset, length);
        });
}

// A line that is only fed moves its read points as a processed one does.
void Chorus::feedSwept(const float* in, unsigned frames, float sampleRate, const Clock& clock)
{
    sweep(frames, sampleRate, clock, [&](unsigned at, unsigned n) { delay_.feed(in + at, n); });
}

// A crossfade over no samples moves to the weights of the position; one that holds them moves
// nothing, and is left alone.
void Chorus::moveCrossfades(float position)
{
    float wA = 0.0f;
    float wB = 0.0f;
    for (DSP::Crossfader* crossfader : {&crossfaderL_, &crossfaderR_})
        if (!crossfader->heldWeights(position, kCrossfadeCurve, wA, wB))
            crossfader->process(nullptr, nullptr, nullptr, 0, position, kCrossfadeCurve);
}

// Over a line of zeros the taps read zeros and the damping low pass stays at rest, so writing
// the silent input (which moves the glides as a processed block does) and letting the crossfades
// end on their weights leaves the chorus as process would.
void Chorus::idle(const float* in, unsigned frames, const Clock& clock, const Parameters::Chorus& p)
{
    const float sampleRate = sampleRate_;
    if (!p.enabled || !isUsableSampleRate(sampleRate))
        return;
    restHeld_ = false;
    prepareBlock(frames, sampleRate, p);
    const float wet = wetAmount_;
    resting_ = canRest(p, wet);
    feedSwept(in, frames, sampleRate, clock);
    moveCrossfades(wet_.advance(frames));
    // Nothing has been heard, so there is nothing to glide from: the next setting is taken at
    // once (the crossfades still ramp over the block from their last weights).
    wet_.snapNext();
    depth_.snapNext();
    spread_.snapNext();
}

void Chorus::process(float* outL, float* outR, const float* in, unsigned frames, const Clock& clock,
                     const Parameters::Chorus& p)
{
    const float sampleRate = sampleRate_;
    if (!p.enabled || !isUsableSampleRate(sampleRate)) {
        passThrough(outL, outR, in, in, frames);
        return;
    }
    if (prepareBlock(frames, sampleRate, p)) {
        feedSwept(in, frames, sampleRate, clock);
        Platform::Vdsp::scaleApart(in, 1.0f, 1.0f, outR, outL, frames);
        return;
    }
    const float wet = wetAmount_;
    const bool rest = canRest(p, wet);
    // Crossfades standing on the dry signal alone pass it scaled by 1 and do not read the chorus;
    // in place they would change neither it nor themselves.
    const float standing = wet_.value();
    const bool dryOnly = !wet_.gliding() && crossfaderL_.passesA(standing, kCrossfadeCurve) &&
                         crossfaderR_.passesA(standing, kCrossfadeCurve);
    float* main = grow(main_, frames);
    float* tap0 = grow(tap0_, frames);
    float* tap1 = grow(tap1_, frames);
    if (rest) {
        feedSwept(in, frames, sampleRate, clock);
        if (!dryOnly) {
            Platform::Vdsp::clear(tap0, frames);
            Platform::Vdsp::clear(tap1, frames);
        }
    } else {
        // Waking: the line's low pass has missed the samples read while resting.
        if (resting_)
            delay_.primeFeedbackFx(kDampingMemory);
        sweep(frames, sampleRate, clock, [&](unsigned at, unsigned n) {
            float* taps[2] = {tap0 + at, tap1 + at};
            delay_.process(main + at, taps, in + at, n);
        });
    }
    resting_ = rest;
    restHeld_ = rest && dryOnly;

    // Both sides in one pass, which reads each sample before it writes either side (one may be
    // the input).
    if (dryOnly) {
        Platform::Vdsp::scaleApart(in, 1.0f, 1.0f, outR, outL, frames);
        return;
    }

    // The left crossfade may overwrite the input that the right one still needs.
    const float* dry = in;
    if (outL == in || outR == in) {
        dry = grow(dry_, frames);
        Platform::Vdsp::copy(in, dry_.data(), frames);
    }
    // A side's chorus signal is the main point's read plus its tap's, summed in the pass that reads
    // it (a resting line read nothing: its taps hold the silence it would have given). Crossfades
    // holding weights of both inputs scale and sum: both sides in one pass, as they would make
    // them (a held weight of 0 leaves its input out, which they do apart).
    float wAL = 0.0f, wBL = 0.0f, wAR = 0.0f, wBR = 0.0f;
    if (!wet_.gliding() && crossfaderL_.heldWeights(standing, kCrossfadeCurve, wAL, wBL) &&
        crossfaderR_.heldWeights(standing, kCrossfadeCurve, wAR, wBR) && wAL != 0.0f && wBL != 0.0f &&
        wAR != 0.0f && wBR != 0.0f) {
        if (rest)
            Platform::Vdsp::scaleAddScaledPairs(dry, wAL, tap0, wBL, outL, dry, wAR, tap1, wBR, outR, frames);
        else
            Platform::Vdsp::scaleAddScaledSumPairs(dry, wAL, main, tap0, wBL, outL, dry, wAR, tap1, wBR, outR, frames);
        return;
    }
    if (!rest)
        Platform::Vdsp::addPairs(main, tap0, tap0, main, tap1, tap1, frames);
    forEachGlideValue(wet_, frames, [&](unsigned at, unsigned length, float position) {
        crossfaderL_.process(outL + at, dry + at, tap0 + at, length, position, kCrossfadeCurve);
        crossfaderR_.process(outR + at, dry + at, tap1 + at, length, position, kCrossfadeCurve);
    });
}

} // namespace Lumora::Corvane::Module
