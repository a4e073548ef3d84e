/*
 * Construction, control and block processing for StereoDelay. The constructor sizes both channels'
 * buffers from the size type and sets mask_ to size - 1, which every index is ANDed with. Feedback
 * and ratio setters clamp their value to [-1, 1] and mark the cached loop gains stale, so runBlock
 * recomputes them once on its next block. process runs the shared block loop with a shaping step
 * that does nothing, then checks both outputs for non-finite samples.
 */
#include "synthesis/dsp/delay/StereoDelay.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSP {

StereoDelay::StereoDelay(SAMPLE_SIZE_TYPE sizeType)
    : size_(sampleSizeOf(sizeType))
    , mask_(size_ - 1)
{
    left_.buffer = LineBuffer(size_);
    right_.buffer = LineBuffer(size_);
}

StereoDelay::~StereoDelay() = default;

void StereoDelay::reset()
{
    for (Channel* c : {&left_, &right_}) {
        c->buffer.clear();
        // A current below zero makes runBlock start the next block at the target with no glide.
        c->current = -1.0f;
        c->fade.stop(true);
    }
    write_ = 0;
}

void StereoDelay::settleGlides()
{
    if (!interpolation_)
        return;
    left_.current = left_.target;
    right_.current = right_.target;
    left_.fade.stop(true);
    right_.fade.stop(true);
}

void StereoDelay::crossfadeDelayTimeBySecond(int channel, float seconds, float sampleRate, unsigned frames)
{
    Channel& c = ch(channel);
    // The old read point is taken before the new time overwrites target; a channel not yet
    // processed stands at its target.
    const float from = c.current < 0.0f ? c.target : c.current;
    setDelayTimeBySecond(channel, seconds, sampleRate);
    if (!interpolation_)
        return;
    c.from = from;
    // The new read point jumps straight to its target: the fade, not a glide, carries the change.
    c.current = c.target;
    c.fade.stop(false);
    c.fade.aim(true, frames);
}

void StereoDelay::setFeedback(int channel, float feedback)
{
    ch(channel).feedback = DelayMath::limit(feedback, -1.0f, 1.0f);
    // Makes the next runBlock recompute both channels' gains through gainsOf.
    gainsFresh_ = false;
}

void StereoDelay::setXfeedbackRatio(int channel, float ratio)
{
    ch(channel).ratio = DelayMath::limit(ratio, -1.0f, 1.0f);
    gainsFresh_ = false;
}

// self = fb cos^2(x pi/2), written as fb sin^2((1 - x) pi/2); cross = fb sin^2(x pi/2). The
// two add up to fb for each channel, so with |fb| below 1 the loop is stable.
StereoDelay::Gains StereoDelay::gainsOf(const Channel& c)
{
    constexpr float halfPi = 3.1415927f * 0.5f;
    const float fb = DelayMath::loopGain(c.feedback);
    // The sign of the ratio is dropped. For example, x = 0.5 gives s = k = 0.7071, so self = cross
    // = 0.5 fb; x = 1 gives self = 0 and cross = fb.
    const float x = std::fabs(c.ratio);
    const float s = std::sin((1.0f - x) * halfPi);
    const float k = std::sin(x * halfPi);
    return {fb * s * s, fb * k * k};
}

void StereoDelay::recoverFromNonFinite(float* outL, float* outR, unsigned frames)
{
    if (DelayMath::allFinite(outL, frames) && DelayMath::allFinite(outR, frames))
        return;
    reset();
    std::fill(outL, outL + frames, 0.0f);
    std::fill(outR, outR + frames, 0.0f);
}

void StereoDelay::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames)
{
    ScopedFlushDenormals noDenormals;
    runBlock(outL, outR, inL, inR, frames, [](float&, float&) {});
    recoverFromNonFinite(outL, outR, frames);
}

} // namespace Lumora::DSP
