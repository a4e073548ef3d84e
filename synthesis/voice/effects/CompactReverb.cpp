/*
 * Turns the sum of both input channels into one reverb signal and adds it to each output. The
 * signal passes through a gliding send gain, a high pass and a pre-delay, then five damped combs
 * in parallel whose outputs are summed, then two all-passes in series. followSettings reconfigures
 * the lines and filters only when a setting or the sample rate has moved. rest and idle stand in
 * for process on silent blocks: they move the send glide as process would. idle runs the whole
 * network once for each new set of settings, and settled_ records whether it has done so since the
 * last signal or reset.
 */
#include "synthesis/voice/effects/CompactReverb.h"

#include <cmath>

#include "platform/vdsp/Vdsp.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

namespace {

// Mutually prime-ish comb lengths keep the echo density even.
constexpr float kCombSeconds[CompactReverb::kCombCount] = {0.013f, 0.023f, 0.031f, 0.053f, 0.073f};
// Shorter combs feed back less, so that all of them fade at a similar pace.
constexpr float kCombFeedbackScale[CompactReverb::kCombCount] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f};
constexpr float kAllPassSeconds[2] = {0.0017f, 0.0053f};
constexpr float kAllPassGain = 0.9f;

} // namespace

CompactReverb::Comb::Comb() : line(SAMPLE_SIZE_4096)
{
    line.setInterpolation(false, 1.0f);
}

CompactReverb::AllPass::AllPass() : line(SAMPLE_SIZE_1024)
{
    line.setInterpolation(false, 1.0f);
}

CompactReverb::CompactReverb() : preDelay_(SAMPLE_SIZE_16384, true, 1.0f)
{
    // With no feedback the pre-delay gives one delayed copy and no repeats.
    preDelay_.setFeedback(0.0f);
}

void CompactReverb::reserve(unsigned maxFrames)
{
    // Sizes every work buffer for blocks of up to maxFrames, so the grow calls in process find
    // them large enough.
    grow(mono_, maxFrames);
    for (Comb& comb : combs_)
        grow(comb.out, maxFrames);
    for (AllPass& allPass : allPasses_)
        grow(allPass.out, maxFrames);
}

void CompactReverb::reset()
{
    send_.reset();
    sendGain_.snapNext();
    preDelay_.reset();
    for (Comb& comb : combs_)
        comb.line.reset();
    for (AllPass& allPass : allPasses_)
        allPass.line.reset();
    highPass_.reset();
    // Clears the lines' contents but keeps their settings; the next idle block then runs the
    // network again.
    settled_ = false;
}

void CompactReverb::configure(float sampleRate, const Parameters::Reverb& p)
{
    // The pre-delay is a share of its buffer, the same number of samples at any sample rate.
    preDelay_.setDelayTime(unit(p.predelay));
    preDelay_.setFeedback(0.0f);

    // fb = 11 t / (10 t + 1) · 0.98 rises steeply at first and reaches 0.98 at t = 1.
    const float t = unit(p.time);
    // Worked numbers: t = 1 gives 0.98 and t = 0.5 gives 5.5 / 6 · 0.98 ≈ 0.898. The fabs keeps
    // the curve odd for negative t.
    const float fb = t * 11.0f / (std::fabs(t) * 10.0f + 1.0f) * 0.98f;
    // c = 1 - 0.99 (1 - 6x / (5x + 1)): 1 (no damping) at x = 1 down to 0.01 at x = 0.
    const float x = 1.0f - unit(p.hiDamp);
    const float c = 1.0f - 0.99f * (1.0f - 6.0f * x / (5.0f * std::fabs(x) + 1.0f));
    // At x = 1 this gives c = 1 and a = 0; at x = 0 it gives c = 0.01 and a = 0.9999. The defaults
    // 0.9 and 0.19 fit the same rule.
    const float a = 1.0f - c * std::fabs(c);
    dampingC_ = c;
    dampingA_ = a;
    for (unsigned i = 0; i < kCombCount; ++i) {
        DSP::HiDampDelay& line = combs_[i].line;
        line.setDelayTimeBySecond(kCombSeconds[i], sampleRate);
        line.setFeedback(fb * kCombFeedbackScale[i]);
        line.damping().lpf().set(c, a);
    }
    for (unsigned i = 0; i < 2; ++i) {
        allPasses_[i].line.setDelayTimeBySecond(kAllPassSeconds[i], sampleRate);
        allPasses_[i].line.setFeedback(kAllPassGain);
    }
    // The 0.8 keeps the high pass below the top of its cutoff curve.
    highPass_.setParam(cutoffCurve(unit(p.hpf) * 0.8f), 0.0f);
}

void CompactReverb::followSettings(float sampleRate, const Parameters::Reverb& p)
{
    if (!reads_.due(&p, sampleRate))
        return;
    if (!settingsKey_.changed({p.predelay.normalizedValue(), p.time.normalizedValue(), p.hiDamp.normalizedValue(),
                               p.hpf.normalizedValue(), sampleRate}))
        return;
    // glideFrames_ is worked out only here, so it changes with the sample rate and not with the
    // block size.
    configure(sampleRate, p);
    glideFrames_ = glideFrames(sampleRate);
}

void CompactReverb::closeSend()
{
    // Snapping first makes the zero target land at once instead of gliding there.
    sendGain_.snapNext();
    moveSend(0.0f, 0);
}

// A block that sends nothing moves the send's glide, and its gain stage to where it ends.
void CompactReverb::moveSend(float gain, unsigned frames)
{
    sendGain_.setTarget(gain, glideFrames_);
    const float reached = sendGain_.advance(frames);
    // A gain stage already standing where the glide ends needs no zero-length pass.
    if (!send_.unset() && standsAt(send_.lastGain(), reached))
        return;
    float* mono = grow(mono_, frames);
    // A pass over 0 frames sets the gain stage to the reached value without touching any samples.
    send_.process(mono, mono, 0, reached);
}

void CompactReverb::rest(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                         float sampleRate, const Parameters::Reverb& p)
{
    followSettings(sampleRate, p);
    moveSend(0.0f, frames);
    // A rest block moves the send away from the state idle recorded, so the next idle block must
    // run the network again.
    settled_ = false;
    addSilence(outL, inL, frames);
    addSilence(outR, inR, frames);
}

// The glide aimed at 0 again, as moveSend(0) aims it, moves nothing more, nor the gain stage.
bool CompactReverb::holdRest()
{
    if (send_.unset() || !sendRestsOnZero(sendGain_, send_.lastGain()))
        return false;
    sendGain_.setTarget(0.0f, glideFrames_);
    settled_ = false;
    return true;
}

bool CompactReverb::wetQuiet(unsigned frames) const
{
    return quiet(allPasses_[1].out.data(), frames);
}

void CompactReverb::idle(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                         float sampleRate, const Parameters::Reverb& p)
{
    const std::array<float, 5> settings{unit(p.predelay), unit(p.time), unit(p.hiDamp), unit(p.hpf), sampleRate};
    if (!settled_ || settings != settledSettings_) {
        process(outL, outR, inL, inR, frames, sampleRate, p);
        settledSettings_ = settings;
        // This is set after process, because process clears settled_.
        settled_ = true;
        return;
    }
    const float s = unit(p.send);
    followSettings(sampleRate, p);
    // s · |s| · 0.5 keeps the sign of s: s = 1 gives 0.5 and s = -0.5 gives -0.125. process uses
    // the same send gain.
    moveSend(s * std::fabs(s) * 0.5f, frames);
    // The silent input plus a silent wet signal is the input.
    passThrough(outL, outR, inL, inR, frames);
}

void CompactReverb::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                            float sampleRate, const Parameters::Reverb& p)
{
    settled_ = false;
    followSettings(sampleRate, p);
    float* mono = grow(mono_, frames);
    // Both channels feed one mono network, so the wet signal is identical on the two sides.
    Platform::Vdsp::add(inL, inR, mono, frames);
    const float s = unit(p.send);
    sendGain_.setTarget(s * std::fabs(s) * 0.5f, glideFrames_);
    applyGlidingGain(sendGain_, send_, mono, frames);
    highPass_.process(mono, mono, frames);
    preDelay_.process(mono, mono, frames);

    // The first comb's buffer collects the sum of all five comb outputs.
    float* wet = grow(combs_[0].out, frames);
    combs_[0].line.process(wet, mono, frames);
    for (unsigned i = 1; i < kCombCount; ++i) {
        float* comb = grow(combs_[i].out, frames);
        combs_[i].line.process(comb, mono, frames);
        Platform::Vdsp::add(wet, comb, wet, frames);
    }
    float* first = grow(allPasses_[0].out, frames);
    float* second = grow(allPasses_[1].out, frames);
    allPasses_[0].line.process(first, wet, frames);
    allPasses_[1].line.process(second, first, frames);

    // Each channel's add reads only its own input, so an output may be that input.
    Platform::Vdsp::add(inL, second, outL, frames);
    Platform::Vdsp::add(inR, second, outR, frames);
}

} // namespace Lumora::Corvane::Module
