#include "synthesis/dsp/reverb/Reverb.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/reverb/ReverbImplementation.h"


namespace Lumora::DSPv2 {

Reverb::Reverb(unsigned abilities)
    : impl_(std::make_unique<Implementation>(abilities))
{
}

Reverb::~Reverb() = default;

void Reverb::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate)
{
    DSP::ScopedFlushDenormals noDenormals;
    // A NaN or infinity in the input (or anything that overflowed) would stay in the lines for
    // good: each stage that holds a line or a filter state starts again from silence and mutes its
    // block when one reaches it, so the output, the diffuser's lines', is always finite.
    impl_->process(outL, outR, inL, inR, frames, sampleRate, param);
}

bool Reverb::continueHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                          float sampleRate)
{
    if (!impl_->holdsFor(frames, sampleRate))
        return false;
    DSP::ScopedFlushDenormals noDenormals;
    impl_->continueHeld(outL, outR, inL, inR, frames);
    return true;
}

void Reverb::idle(unsigned frames, float sampleRate)
{
    // The glides step under the same floating-point mode as in process.
    DSP::ScopedFlushDenormals noDenormals;
    impl_->idle(frames, sampleRate, param);
}

void Reverb::reset()
{
    impl_->reset();
}

void Reverb::fitLines(float largestRoom, float longestPreDelay, float sampleRate)
{
    impl_->fitLines(largestRoom, longestPreDelay, sampleRate, param.stereoWidth);
}

void Reverb::reserve(unsigned maxFrames)
{
    impl_->reserve(maxFrames);
}

bool Reverb::glidesHeld() const
{
    return impl_->late().glidesHeld() && !impl_->diffuser().moving();
}

} // namespace Lumora::DSPv2
