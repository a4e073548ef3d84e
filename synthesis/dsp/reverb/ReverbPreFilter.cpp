#include "synthesis/dsp/reverb/ReverbPreFilter.h"

#include <cmath>

namespace Lumora::DSPv2 {

namespace {

// (left + right) 0.707, the reverb's mono feed.
float monoOf(float left, float right)
{
    return (left + right) * 0.707f;
}

} // namespace

Reverb::Implementation::PreFilter::PreFilter(bool highPass, bool lowPass, std::size_t reserve)
    : highPass_(highPass)
    , lowPass_(lowPass)
    , outL_(reserve, 0.0f)
    , outR_(reserve, 0.0f)
    , mono_(reserve, 0.0f)
{
}

Reverb::Implementation::PreFilter::~PreFilter() = default;

// A filter keeps its frequency through a reset.
void Reverb::Implementation::PreFilter::applyFrequencies(float highPassFrequency, float lowPassFrequency)
{
    for (Channel* c : {&left_, &right_}) {
        if (highPass_)
            c->high.setParam(highPassFrequency, 0.0f);
        if (lowPass_)
            c->low.setParam(lowPassFrequency, 0.0f);
    }
}

void Reverb::Implementation::PreFilter::process(const float* inL, const float* inR, unsigned frames,
                                               float highPassFrequency, float lowPassFrequency)
{
    setFrequencies(highPassFrequency, lowPassFrequency);
    run(inL, inR, frames);
}

// Each sample goes through each channel's filters in the order, and with the operations, that the
// filters take alone, so the samples are theirs. A state that ends beyond the finite makes its
// filter start again from silence and mute its block, which the filter after it then takes: that
// rare block runs again through the filters themselves (a channel without filters keeps its zero
// states, so never comes to that).
void Reverb::Implementation::PreFilter::run(const float* inL, const float* inR, unsigned frames)
{
    reserve(frames);
    const bool finite = highPass_ ? (lowPass_ ? runTogether<true, true>(inL, inR, frames)
                                              : runTogether<true, false>(inL, inR, frames))
                                  : (lowPass_ ? runTogether<false, true>(inL, inR, frames)
                                              : runTogether<false, false>(inL, inR, frames));
    if (finite)
        return;
    channel(left_, inL, outL_.data(), frames);
    channel(right_, inR, outR_.data(), frames);
    for (unsigned i = 0; i < frames; ++i)
        mono_[i] = monoOf(outL_[i], outR_[i]);
}

template <bool kHigh, bool kLow>
bool Reverb::Implementation::PreFilter::runTogether(const float* inL, const float* inR, unsigned frames)
{
    // Both channels' filters stand at the same frequencies.
    const float ah = left_.high.coefficient();
    const float bh = 1.0f - ah;
    const float al = left_.low.coefficient();
    const float bl = 1.0f - al;
    float highL = left_.high.state();
    float highR = right_.high.state();
    float lowL = left_.low.state();
    float lowR = right_.low.state();
    float* outL = outL_.data();
    float* outR = outR_.data();
    float* mono = mono_.data();
    for (unsigned i = 0; i < frames; ++i) {
        float l = inL[i];
        float r = inR[i];
        if constexpr (kHigh) {
            highL = bh * l + ah * highL;
            highR = bh * r + ah * highR;
            l = l - highL;
            r = r - highR;
        }
        if constexpr (kLow) {
            lowL = bl * l + al * lowL;
            lowR = bl * r + al * lowR;
            l = lowL;
            r = lowR;
        }
        outL[i] = l;
        outR[i] = r;
        mono[i] = monoOf(l, r);
    }
    if (!(std::isfinite(highL) && std::isfinite(highR) && std::isfinite(lowL) && std::isfinite(lowR)))
        return false;
    left_.high.setState(highL);
    right_.high.setState(highR);
    left_.low.setState(lowL);
    right_.low.setState(lowR);
    return true;
}

void Reverb::Implementation::PreFilter::channel(Channel& c, const float* in, float* out, unsigned frames)
{
    if (highPass_)
        c.high.process(out, in, frames);
    if (lowPass_)
        c.low.process(out, highPass_ ? out : in, frames);
}

void Reverb::Implementation::PreFilter::idle(float highPassFrequency, float lowPassFrequency)
{
    setFrequencies(highPassFrequency, lowPassFrequency);
}

void Reverb::Implementation::PreFilter::reserve(unsigned frames)
{
    if (outL_.size() < frames) {
        outL_.resize(frames);
        outR_.resize(frames);
        mono_.resize(frames);
    }
}

void Reverb::Implementation::PreFilter::reset()
{
    for (Channel* c : {&left_, &right_}) {
        c->high.reset();
        c->low.reset();
    }
}

} // namespace Lumora::DSPv2
