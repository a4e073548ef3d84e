#include "synthesis/dsp/reverb/ReverbEarly.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/reverb/ReverbMath.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSPv2 {

namespace {

// ((tap 0 + tap 2) - tap 1) - tap 3, in one pass with the output's level where it holds. The
// buffers lie apart (__restrict): the vector loop then needs no test for overlap before it starts,
// which a short block would pay in full.
void mixTaps(float* __restrict out, const float* __restrict t0, const float* __restrict t1,
             const float* __restrict t2, const float* __restrict t3, float gain, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = (((t0[i] + t2[i]) - t1[i]) - t3[i]) * gain;
}

} // namespace

ReverbEarly::ReverbEarly(bool highPass, bool lowPass, std::size_t reserve)
    : out_(reserve, 0.0f)
    , diffused_(reserve, 0.0f)
    , allPass_(13, nullptr, true, 1.0f)
    , tapDelay_(16, 4)
    , output_(highPass, lowPass)
{
    for (auto& t : taps_)
        t.assign(reserve, 0.0f);
}

void ReverbEarly::workOutDelays(float d, float g)
{
    allPassSamples_ = ReverbMath::samples(d * kAllPassRatio, 8192.0f);
    // Each tap sounds at the level the decay has reached by its distance.
    for (unsigned i = 0; i < 4; ++i) {
        const float span = d * kTapRatios[i];
        tapSamples_[i] = ReverbMath::samples(span, 65536.0f);
        tapLevels_[i] = std::pow(g, span);
    }
    handEveryBlock_ = std::any_of(tapLevels_.begin(), tapLevels_.end(), DSP::DelayMath::isNonZeroDenormal);
}

// Handed over when worked out anew. Nothing else sets them, and a reset keeps them, except that
// settling a tap's glide puts 0 in place of a denormal level: levels that small are handed over
// every block.
void ReverbEarly::handOverDelays()
{
    allPass_.setSettings_bySample(allPassSamples_, -0.75f, 0.75f);
    for (unsigned i = 0; i < 4; ++i)
        tapDelay_.setTapSettings_bySamples(i, tapSamples_[i], 0.0f, tapLevels_[i]);
}

void ReverbEarly::process(const float* feed, unsigned frames, float d, float g, float level, float highPassFrequency,
                          float lowPassFrequency)
{
    growBuffers(frames);
    setDelays(d, g);
    runLines(feed, frames, output_.producerLevel(level));
    output_.process(out_.data(), frames, level, highPassFrequency, lowPassFrequency);
}

void ReverbEarly::runHeld(const float* feed, unsigned frames, float level, float highPassFrequency,
                          float lowPassFrequency)
{
    runLines(feed, frames, level);
    output_.processHeld(out_.data(), frames, highPassFrequency, lowPassFrequency);
}

void ReverbEarly::runHeldTaps(unsigned frames, float level, float highPassFrequency, float lowPassFrequency)
{
    runTaps(frames, level);
    output_.processHeld(out_.data(), frames, highPassFrequency, lowPassFrequency);
}

void ReverbEarly::runLines(const float* feed, unsigned frames, float producerLevel)
{
    allPass_.process(diffused_.data(), feed, frames);
    runTaps(frames, producerLevel);
}

void ReverbEarly::runTaps(unsigned frames, float producerLevel)
{
    float* taps[4] = {taps_[0].data(), taps_[1].data(), taps_[2].data(), taps_[3].data()};
    if (!tapDelay_.processMixed(taps, out_.data(), producerLevel, diffused_.data(), frames))
        mixTaps(out_.data(), taps[0], taps[1], taps[2], taps[3], producerLevel, frames);
}

void ReverbEarly::idle(unsigned frames, float d, float g, float level, float highPassFrequency, float lowPassFrequency)
{
    setDelays(d, g);
    allPass_.idle(frames);
    tapDelay_.idle(frames);
    // A block of any length leaves the output stage on these settings.
    output_.process(out_.data(), 0, level, highPassFrequency, lowPassFrequency);
}

// The lengths workOutDelays gives grow with d.
void ReverbEarly::fitRoom(float d)
{
    allPass_.keepDelaysUpTo(ReverbMath::samples(d * kAllPassRatio, 8192.0f));
    unsigned longestTap = 0;
    for (const float ratio : kTapRatios)
        longestTap = std::max(longestTap, ReverbMath::samples(d * ratio, 65536.0f));
    tapDelay_.keepDelaysUpTo(longestTap);
    reset();
    delaysKey_.forget();
}

void ReverbEarly::growBuffers(unsigned frames)
{
    if (out_.size() < frames) {
        out_.resize(frames);
        diffused_.resize(frames);
        for (auto& t : taps_)
            t.resize(frames);
    }
}

void ReverbEarly::reserve(unsigned frames)
{
    growBuffers(frames);
    allPass_.populate(frames);
    tapDelay_.populate(frames);
}

void ReverbEarly::reset()
{
    allPass_.reset();
    tapDelay_.reset();
    output_.reset();
}

} // namespace Lumora::DSPv2
