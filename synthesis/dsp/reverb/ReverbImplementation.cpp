#include "synthesis/dsp/reverb/ReverbImplementation.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/delay/v2/DelayImplementation.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/reverb/ReverbMath.h"
#include "synthesis/dsp/reverb/ReverbPreFilter.h"

#include <cmath>

namespace Lumora::DSPv2 {

namespace {

// Work buffers are sized by reserve, for the owner's longest block, or else by the first block that
// needs them, rather than for a guess up front.
constexpr std::size_t kReservedFrames = 0;

// The parameter block is the owner's to keep in range; values that would poison the signal
// (NaN, infinities, negative sizes and times) are replaced here so that the output stays clean.
// The larger or smaller of two finite numbers, inline (std::fmax and std::fmin are library calls,
// paid in every block).
float atLeast(float x, float low)
{
    return x > low ? x : low;
}

float atMost(float x, float high)
{
    return x < high ? x : high;
}

Reverb::Parameters sanitized(const Reverb::Parameters& p)
{
    using ReverbMath::finiteOr;
    Reverb::Parameters s;
    s.preHighPass = finiteOr(p.preHighPass, 0.0f);
    s.preLowPass = finiteOr(p.preLowPass, 1.0f);
    s.preDelay = finiteOr(p.preDelay, 0.0f);
    s.roomSize = atLeast(finiteOr(p.roomSize, 0.0f), 0.0f);
    s.decayTime = atLeast(finiteOr(p.decayTime, 0.0f), 0.0f);
    s.stereoWidth = finiteOr(p.stereoWidth, 1.0f);
    s.lateBrightness = atMost(atLeast(finiteOr(p.lateBrightness, 0.5f), 0.0f), 1.0f);
    s.dryLevel = finiteOr(p.dryLevel, 0.0f);
    s.earlyLevel = finiteOr(p.earlyLevel, 0.0f);
    s.earlyHighPass = finiteOr(p.earlyHighPass, 0.0f);
    s.earlyLowPass = finiteOr(p.earlyLowPass, 1.0f);
    s.lateLevel = finiteOr(p.lateLevel, 0.0f);
    s.lateHighPass = finiteOr(p.lateHighPass, 0.0f);
    s.lateLowPass = finiteOr(p.lateLowPass, 1.0f);
    return s;
}

} // namespace

Reverb::Implementation::Implementation(unsigned abilities)
    : abilities_(abilities)
    , pre_(std::make_unique<PreFilter>(has(PreHighPass), has(PreLowPass), kReservedFrames))
    , feed_(kReservedFrames, 0.0f)
    , preDelay_(15, nullptr, true, 1.0f)
    , keptFeed_(std::make_unique<Delay::KeptSeries>())
    , early_(has(EarlyHighPass), has(EarlyLowPass), kReservedFrames)
    , late_(has(LateHighPass), has(LateLowPass), kReservedFrames)
    , diffuser_(has(DryMix), kReservedFrames)
{
}

Reverb::Implementation::~Implementation() = default;

void Reverb::Implementation::monoFeed(unsigned frames, float sampleRate, float preDelaySeconds)
{
    if (feed_.size() < frames)
        feed_.resize(frames);
    if (has(PreDelay))
        setPreDelay(preDelaySeconds, sampleRate);
    feedMono(frames);
}

void Reverb::Implementation::feedMono(unsigned frames)
{
    if (has(PreDelay))
        preDelay_.process(feed_.data(), pre_->mono(), frames);
    else
        Platform::Vdsp::copy(pre_->mono(), feed_.data(), frames);
}

bool Reverb::Implementation::takeSafe(const Parameters& parameters)
{
    if (!safeKey_.changed(parameters))
        return false;
    safe_ = sanitized(parameters);
    return true;
}

bool Reverb::Implementation::startBlock(float sampleRate, const Parameters& p)
{
    // Without a sample rate there is no time scale.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return false;
    // d: samples that sound needs to travel the room; g: per-sample factor of a 60 dB decay.
    d_ = roomSamples(p.roomSize, sampleRate);
    if (!gKey_.changed({p.decayTime, sampleRate}))
        return true;
    const float decaySamples = p.decayTime * sampleRate;
    g_ = decaySamples > 0.0f ? std::pow(0.001f, 1.0f / decaySamples) : 0.0f;
    return true;
}

void Reverb::Implementation::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                                     float sampleRate, const Parameters& parameters)
{
    if (frames == 0)
        return;
    const bool moved = takeSafe(parameters);
    const Parameters& p = safe_;
    if (!moved && holdsFor(frames, sampleRate)) {
        runHeld(outL, outR, inL, inR, frames, p);
        return;
    }
    held_ = false;
    Delay::releaseSeries(*keptFeed_);
    if (!startBlock(sampleRate, p)) {
        // Silent, and the state is kept.
        Platform::Vdsp::clear(outL, frames);
        Platform::Vdsp::clear(outR, frames);
        return;
    }
    pre_->process(inL, inR, frames, p.preHighPass, p.preLowPass);
    monoFeed(frames, sampleRate, p.preDelay);
    early_.process(feed_.data(), frames, d_, g_, p.earlyLevel, p.earlyHighPass, p.earlyLowPass);
    const float* taps[4] = {early_.tap(0), early_.tap(1), early_.tap(2), early_.tap(3)};
    late_.process(taps, frames, d_, g_, p.lateBrightness, p.lateLevel, p.lateHighPass, p.lateLowPass);
    diffuser_.process(outL, outR, early_.output(), late_.output(), pre_->left(), pre_->right(), frames, d_,
                      p.stereoWidth, p.dryLevel);
    // The room, decay, filters, pre-delay and lengths were set from these parameters and this rate;
    // what is left to stand is the two stages' output levels and the tail's glides.
    held_ = early_.holds(p.earlyLevel) && late_.holds(frames, p.lateLevel) && !diffuser_.moving();
    heldFrames_ = frames;
    heldRate_ = sampleRate;
}

void Reverb::Implementation::runHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                                     const Parameters& p)
{
    pre_->run(inL, inR, frames);
    if (has(PreDelay)) {
        // The pre-delayed feed goes through the early all-pass alone: one chain, in one pass where
        // both lines stand clear of their writes.
        float* diffused = early_.diffused();
        if (!Delay::continueSeries(*keptFeed_, diffused, pre_->mono(), frames)) {
            Delay* const chain[2] = {&preDelay_, &early_.allPassLine()};
            Delay::processSeries(chain, diffused, pre_->mono(), frames, *keptFeed_);
        }
        early_.runHeldTaps(frames, p.earlyLevel, p.earlyHighPass, p.earlyLowPass);
    } else {
        feedMono(frames);
        early_.runHeld(feed_.data(), frames, p.earlyLevel, p.earlyHighPass, p.earlyLowPass);
    }
    const float* taps[4] = {early_.tap(0), early_.tap(1), early_.tap(2), early_.tap(3)};
    held_ = late_.runHeld(taps, frames, p.lateLevel, p.lateHighPass, p.lateLowPass);
    diffuser_.run(outL, outR, early_.output(), late_.output(), pre_->left(), pre_->right(), frames, p.dryLevel);
}

// The stages in the order process runs them, each moving only its settings.
void Reverb::Implementation::idle(unsigned frames, float sampleRate, const Parameters& parameters)
{
    if (frames == 0)
        return;
    held_ = false;
    Delay::releaseSeries(*keptFeed_);
    takeSafe(parameters);
    const Parameters& p = safe_;
    if (!startBlock(sampleRate, p))
        return;
    pre_->idle(p.preHighPass, p.preLowPass);
    if (has(PreDelay)) {
        setPreDelay(p.preDelay, sampleRate);
        preDelay_.idle(frames);
    }
    early_.idle(frames, d_, g_, p.earlyLevel, p.earlyHighPass, p.earlyLowPass);
    late_.idle(frames, d_, g_, p.lateBrightness, p.lateLevel, p.lateHighPass, p.lateLowPass);
    diffuser_.idle(frames, d_, p.stereoWidth, p.dryLevel);
}

// A room no larger gives no larger d, and a pre-delay no longer no more samples: the products and
// the quotient round monotonically. Without a usable sample rate the lines stay as they are (the
// reverb renders silence at such a rate).
void Reverb::Implementation::fitLines(float largestRoom, float longestPreDelay, float sampleRate, float stereoWidth)
{
    Delay::releaseSeries(*keptFeed_);
    const float d = roomSamples(largestRoom, sampleRate);
    if (std::isfinite(d) && d > 0.0f) {
        // (Limited to a length beyond any line's, where the conversion is defined.)
        const float preDelay = DSP::DelayMath::limit(longestPreDelay * sampleRate, 0.0f, 65536.0f);
        preDelay_.keepDelaysUpTo(static_cast<unsigned>(std::ceil(preDelay)));
        preDelayKey_.forget();
        early_.fitRoom(d);
        late_.fitRoom(d);
        diffuser_.fitRoom(d, stereoWidth);
    }
    reset();
}

void Reverb::Implementation::reserve(unsigned frames)
{
    pre_->reserve(frames);
    if (feed_.size() < frames)
        feed_.resize(frames);
    if (has(PreDelay))
        preDelay_.populate(frames);
    early_.reserve(frames);
    late_.reserve(frames);
    diffuser_.reserve(frames);
}

void Reverb::Implementation::reset()
{
    held_ = false;
    Delay::releaseSeries(*keptFeed_);
    pre_->reset();
    preDelay_.reset();
    early_.reset();
    late_.reset();
    diffuser_.reset();
}

} // namespace Lumora::DSPv2
