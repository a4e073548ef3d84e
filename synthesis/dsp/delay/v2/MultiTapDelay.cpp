/*
 * Forwards each call of the delay's public interface to its Implementation, which it owns through
 * a unique pointer built from the size type and tap count. Calls that render or idle hold a
 * ScopedFlushDenormals for their whole length; reset, tap settings, keepDelaysUpTo and populate
 * run without it.
 */
#include "synthesis/dsp/delay/v2/MultiTapDelay.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/delay/v2/MultiTapDelayImplementation.h"

namespace Lumora::DSPv2 {

MultiTapDelay::MultiTapDelay(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount)
    : impl_(std::make_unique<Implementation>(sizeType, tapCount))
{
}

MultiTapDelay::~MultiTapDelay() = default;

void MultiTapDelay::reset()
{
    impl_->reset();
}

void MultiTapDelay::process(float* out, const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    impl_->processSum(out, in, frames);
}

// Pointers past the vector's end count as null, so a short vector cannot be read beyond.
void MultiTapDelay::process(const std::vector<float*>& tapOutputs, const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    const std::size_t count = impl_->taps().size();
    // With enough entries the vector's own storage is passed, since the taps read only the first
    // count entries.
    if (tapOutputs.size() >= count) {
        impl_->process(tapOutputs.data(), in, frames);
        return;
    }
    std::vector<float*> padded(count, nullptr); // only for a caller that passes too few outputs
    std::copy(tapOutputs.begin(), tapOutputs.end(), padded.begin());
    impl_->process(padded.data(), in, frames);
}

void MultiTapDelay::process(float** tapOutputs, const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    impl_->process(tapOutputs, in, frames);
}

bool MultiTapDelay::processMixed(float* const* tapOutputs, float* mix, float gain, const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    // With a tap count other than four this renders as plain process and answers false.
    return impl_->processMixed(tapOutputs, {mix, gain}, in, frames);
}

void MultiTapDelay::idle(unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    impl_->idle(frames);
}

void MultiTapDelay::setTapSettings_bySamples(unsigned tap, unsigned samples, float feedback, float level)
{
    // A tap index at or past the tap count is ignored, and feedback is clamped to [-1, 1].
    impl_->setTap(tap, samples, feedback, level);
}

void MultiTapDelay::keepDelaysUpTo(unsigned samples)
{
    impl_->keepDelaysUpTo(samples);
}

void MultiTapDelay::populate(unsigned frames)
{
    impl_->populate(frames);
}

} // namespace Lumora::DSPv2
