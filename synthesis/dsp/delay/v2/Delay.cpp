/*
 * Delay passes each call on to its Implementation and wraps every rendering call in denormal
 * flushing. process restarts the line from silence when the implementation answers false, which
 * happens when the output is not finite. The series calls try the implementation's one-pass
 * renders first. Where those decline, processSeries falls back to rendering line by line, while
 * the pair and continue calls let their kept state go and answer false so the caller renders the
 * block another way. A new pair or series is always preceded by releasing the old one, which moves
 * the lines' write indices on before they render again.
 */
#include "synthesis/dsp/delay/v2/Delay.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/v2/DelayImplementation.h"

#include <algorithm>

namespace Lumora::DSPv2 {

Delay::Delay(SAMPLE_SIZE_TYPE sizeType, iFdbkFx* fx, bool interpolation, float limit)
    : impl_(std::make_unique<Implementation>(sizeType, fx, interpolation, limit))
{
}

Delay::~Delay() = default;

void Delay::reset()
{
    impl_->reset();
}

void Delay::process(float* out, const float* in, unsigned frames)
{
    // Flushing denormals keeps a decaying feedback tail from slowing the arithmetic as it
    // approaches zero.
    DSP::ScopedFlushDenormals noDenormals;
    // A NaN or infinity that reached the output would circulate for good: start again from
    // silence and mute the block.
    if (!impl_->process(out, in, frames)) {
        impl_->reset();
        std::fill(out, out + frames, 0.0f);
    }
}

void Delay::processSeries(Delay* const* lines, unsigned count, float* out, const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    if (Implementation::processSeries(lines, count, out, in, frames))
        return;
    for (unsigned k = 0; k < count; ++k)
        lines[k]->process(out, k == 0 ? in : out, frames);
}

bool Delay::processSeriesPair(Delay* const* left, Delay* const* right, unsigned count, float* outL, float* outR,
                              const float* a, const float* b, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    return Implementation::processSeriesPair(left, right, count, outL, outR, a, b, frames);
}

bool Delay::processSeriesPair(Delay* const* left, Delay* const* right, float* outL, float* outR, const float* a,
                              const float* b, unsigned frames, KeptPair& kept)
{
    DSP::ScopedFlushDenormals noDenormals;
    // Releasing the previous pair first brings its lines' write indices up to date with the blocks
    // continuePair rendered, before they are read again.
    Implementation::releasePair(kept);
    return Implementation::processSeriesPair(left, right, outL, outR, a, b, frames, &kept);
}

bool Delay::continuePair(KeptPair& kept, float* outL, float* outR, const float* a, const float* b, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    if (Implementation::continuePair(kept, outL, outR, a, b, frames))
        return true;
    // A failed continue leaves the block unrendered; releasing the pair here means the caller can
    // render it through the lines directly.
    Implementation::releasePair(kept);
    return false;
}

void Delay::releasePair(KeptPair& kept)
{
    Implementation::releasePair(kept);
}

void Delay::processSeries(Delay* const* lines, float* out, const float* in, unsigned frames, KeptSeries& kept)
{
    DSP::ScopedFlushDenormals noDenormals;
    Implementation::releaseSeries(kept);
    if (Implementation::processSeries(lines, out, in, frames, kept))
        return;
    // kept is emptied before the block falls back to rendering its kCount lines one after another.
    kept = KeptSeries{};
    processSeries(lines, KeptSeries::kCount, out, in, frames);
}

bool Delay::continueSeries(KeptSeries& kept, float* out, const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    if (Implementation::continueSeries(kept, out, in, frames))
        return true;
    Implementation::releaseSeries(kept);
    return false;
}

void Delay::releaseSeries(KeptSeries& kept)
{
    Implementation::releaseSeries(kept);
}

void Delay::idle(unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    impl_->idle(frames);
}

// A sample rate or time of 0, negative or NaN gives the shortest delay, one sample.
void Delay::setDelayTimeBySecond(float seconds, float sampleRate)
{
    // For example, 0.25 s at 48000 Hz is 12000 samples, which on a line of 65536 cells gives a
    // fraction of about 0.183.
    const float samples = DSP::DelayMath::limit(seconds * sampleRate, 0.0f, static_cast<float>(impl_->size()));
    impl_->setFraction(samples / static_cast<float>(impl_->size()));
}

void Delay::setDelayTimeBySamples(unsigned samples)
{
    // No limit is applied here, unlike the seconds version: 100 samples on a line of 1024 cells is
    // a fraction of about 0.0977.
    impl_->setFraction(static_cast<float>(samples) / static_cast<float>(impl_->size()));
}

void Delay::keepDelaysUpTo(unsigned samples)
{
    impl_->keepDelaysUpTo(samples);
}

void Delay::populate(unsigned frames)
{
    impl_->populate(frames);
}

void Delay::setFeedBack(float feedback)
{
    impl_->setFeedBack(feedback);
}

void Delay::setFeedForward(float feedForward)
{
    impl_->setFeedForward(feedForward);
}

void Delay::setSettings_bySample(unsigned samples, float feedback, float feedForward)
{
    // The time goes through setDelayTimeBySamples, so it is converted to a fraction exactly as a
    // direct call would convert it.
    setDelayTimeBySamples(samples);
    impl_->setFeedBack(feedback);
    impl_->setFeedForward(feedForward);
}

} // namespace Lumora::DSPv2
