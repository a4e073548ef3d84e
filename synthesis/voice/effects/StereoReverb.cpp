#include "synthesis/voice/effects/StereoReverb.h"

#include <algorithm>
#include <cmath>

#include "platform/vdsp/Vdsp.h"
#include "synthesis/voice/effects/ControlPath.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

namespace {

// The pitch of note C10, the top of the ten octaves the cutoffs sweep.
constexpr float kTopCutoffHz = 33488.0703125f;
// The room grows with the reverb time over this many metres from the smallest.
constexpr float kSmallestRoom = 10.0f;
constexpr float kRoomRange = 90.0f;
constexpr float kLongestPreDelay = 0.2f;
// The room of the reverb time moves its lines' read points by up to 13000 samples (at 48 kHz);
// over this time they move fast enough to bend the tail's pitch but not to break it up.
constexpr float kSizeGlideSeconds = 0.5f;

// kTopCutoffHz lowered by the given octaves, normalized to the Nyquist frequency and limited to 1.
float octavesBelowTop(float octaves, float sampleRate)
{
    return std::min(1.0f, kTopCutoffHz / std::exp2(octaves) / (sampleRate * 0.5f));
}

} // namespace

StereoReverb::StereoReverb()
    : reverb_(DSPv2::Reverb::PreHighPass | DSPv2::Reverb::PreLowPass | DSPv2::Reverb::PreDelay)
{
}

void StereoReverb::reserve(unsigned maxFrames, float sampleRate)
{
    reverb_.fitLines(kSmallestRoom + kRoomRange, kLongestPreDelay, sampleRate);
    // Work buffers only: every block writes them before it reads them.
    grow(left_, maxFrames);
    grow(right_, maxFrames);
    // The reverb's settings as a silent block of the largest size leaves them (the first block heard
    // glides the tail's gains on from there); the reset clears the rest.
    reverb_.reserve(maxFrames);
    reverb_.idle(maxFrames, sampleRate);
    reverb_.reset();
}

void StereoReverb::reset()
{
    sendStands_ = false;
    reverb_.reset();
    settled_ = false;
    takeSizeAtOnce();
}

void StereoReverb::configure(DSPv2::Reverb::Parameters& r, float sampleRate, const Parameters::Reverb& p)
{
    const float hiDamp = unit(p.hiDamp);
    size(r, unit(p.time), unit(p.predelay));
    r.lateBrightness = 1.0f - hiDamp;
    // High-pass from 32.7 Hz (0) to the top (1); low-pass from the top down five octaves.
    r.preHighPass = octavesBelowTop(10.0f * (1.0f - unit(p.hpf)), sampleRate);
    r.preLowPass = octavesBelowTop(5.0f * hiDamp, sampleRate);
    r.dryLevel = 0.0f;
    r.earlyLevel = 0.5f;
    r.lateLevel = 0.5f;
}

void StereoReverb::followSettings(float sampleRate, const Parameters::Reverb& p)
{
    if (!reads_.due(&p, sampleRate))
        return;
    if (!settingsKey_.changed({p.time.normalizedValue(), p.hiDamp.normalizedValue(), p.predelay.normalizedValue(),
                               p.hpf.normalizedValue(), sampleRate}))
        return;
    configure(reverb_.param, sampleRate, p);
    glideFrames_ = glideFrames(sampleRate);
    sizeGlideFrames_ = static_cast<unsigned>(kSizeGlideSeconds * sampleRate + 0.5f);
    time_.setTarget(unit(p.time), sizeGlideFrames_);
    preDelay_.setTarget(unit(p.predelay), sizeGlideFrames_);
    moveSize(0);
    // New parameters: the reverb's settings may move again over silence.
    settled_ = false;
}

// The room and decay for a reverb time t, the pre-delay for its setting.
void StereoReverb::size(DSPv2::Reverb::Parameters& r, float t, float preDelay)
{
    r.preDelay = preDelay * kLongestPreDelay;
    r.roomSize = kSmallestRoom + kRoomRange * t;
    r.decayTime = 0.1f + 10.0f * t;
}

// The glides' ends give the settings' own values.
void StereoReverb::moveSize(unsigned n)
{
    const float t = time_.advance(n);
    size(reverb_.param, t, preDelay_.advance(n));
}

void StereoReverb::takeSizeAtOnce()
{
    if (!sizeGliding())
        return;
    time_.setTarget(time_.target(), 0);
    preDelay_.setTarget(preDelay_.target(), 0);
    moveSize(0);
}

template <class Run>
void StereoReverb::runGliding(unsigned frames, Run&& run)
{
    for (unsigned at = 0; at < frames; at += kControlStep) {
        const unsigned n = std::min(kControlStep, frames - at);
        moveSize(n);
        run(at, n);
    }
}

void StereoReverb::closeSend()
{
    sendStands_ = false;
    sendGain_.snapNext();
    moveSend(0.0f, 0);
}

// A block that sends nothing moves the send's glide, and its gain stage to where it ends.
void StereoReverb::moveSend(float gain, unsigned frames)
{
    sendGain_.setTarget(gain, glideFrames_);
    const float reached = sendGain_.advance(frames);
    if (standsAt(send_.lastGain(), reached))
        return;
    float* left = grow(left_, frames);
    float* right = grow(right_, frames);
    send_.process(left, right, left, right, 0, reached, 0.0f, 0.0f);
}

void StereoReverb::rest(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                        float sampleRate, const Parameters::Reverb& p)
{
    sendStands_ = false;
    followSettings(sampleRate, p);
    takeSizeAtOnce();
    moveSend(0.0f, frames);
    settled_ = false;
    addSilence(outL, inL, frames);
    addSilence(outR, inR, frames);
}

// The glide aimed at 0 again, as moveSend(0) aims it, moves nothing more, nor the gain stage.
bool StereoReverb::holdRest()
{
    sendStands_ = false;
    if (!sendRestsOnZero(sendGain_, send_.lastGain()))
        return false;
    sendGain_.setTarget(0.0f, glideFrames_);
    settled_ = false;
    return true;
}

void StereoReverb::idle(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                        float sampleRate, const Parameters::Reverb& p)
{
    sendStands_ = false;
    followSettings(sampleRate, p);
    const bool unchanged =
        settled_ && settledSampleRate_ == sampleRate && settledFrames_ == frames && !sizeGliding();
    const float s = unit(p.send);
    moveSend(s * std::fabs(s), frames);
    if (!unchanged || !reverb_.glidesHeld()) {
        // The send feeds the reverb silence, over which only its settings move; the wet signal
        // would be zeros, added to the input as process adds it.
        if (sizeGliding())
            runGliding(frames, [&](unsigned, unsigned n) { reverb_.idle(n, sampleRate); });
        else
            reverb_.idle(frames, sampleRate);
        settledSampleRate_ = sampleRate;
        settledFrames_ = frames;
        settled_ = true;
        addSilence(outL, inL, frames);
        addSilence(outR, inR, frames);
        return;
    }
    // The silent input plus a silent wet signal is the input.
    passThrough(outL, outR, inL, inR, frames);
}

void StereoReverb::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                           float sampleRate, const Parameters::Reverb& p)
{
    float* left = grow(left_, frames);
    float* right = grow(right_, frames);
    settled_ = false;
    followSettings(sampleRate, p);
    const float s = unit(p.send);
    sendGain_.setTarget(s * std::fabs(s), glideFrames_);
    const float gain = sendGain_.value();
    if (!sendGain_.gliding() && standsAt(send_.lastGain(), gain)) {
        // The send's stage stands on its gain: it would scale each side by it.
        Platform::Vdsp::scalePairs(inL, gain, left, inR, gain, right, frames);
    } else {
        forEachGlideValue(sendGain_, frames, [&](unsigned at, unsigned length, float value) {
            send_.process(left + at, right + at, inL + at, inR + at, length, value, 0.0f, 0.0f);
        });
    }
    if (sizeGliding())
        runGliding(frames, [&](unsigned at, unsigned n) {
            reverb_.process(left + at, right + at, left + at, right + at, n, sampleRate);
        });
    else
        reverb_.process(left, right, left, right, frames, sampleRate);
    sendStands_ = !sendGain_.gliding() && standsAt(send_.lastGain(), sendGain_.value());
    addWet(outL, outR, inL, inR, frames);
}

// The send's target and the reverb's parameters are those of the last block: the glide, standing,
// moves nothing, and its gain is the value it stands on.
bool StereoReverb::continueBlock(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                                 float sampleRate)
{
    if (!sendStands_ || sizeGliding())
        return false;
    float* left = grow(left_, frames);
    float* right = grow(right_, frames);
    const float gain = sendGain_.value();
    Platform::Vdsp::scalePairs(inL, gain, left, inR, gain, right, frames);
    if (!reverb_.continueHeld(left, right, left, right, frames, sampleRate))
        reverb_.process(left, right, left, right, frames, sampleRate);
    addWet(outL, outR, inL, inR, frames);
    return true;
}

void StereoReverb::addWet(float* outL, float* outR, const float* inL, const float* inR, unsigned frames)
{
    const float* left = left_.data();
    const float* right = right_.data();
    // Both sides in one pass, unless one side's output is the other's input.
    if (outL != inR && outR != inL) {
        Platform::Vdsp::addPairs(inL, left, outL, inR, right, outR, frames);
        return;
    }
    Platform::Vdsp::add(inL, left, outL, frames);
    Platform::Vdsp::add(inR, right, outR, frames);
}

} // namespace Lumora::Corvane::Module
