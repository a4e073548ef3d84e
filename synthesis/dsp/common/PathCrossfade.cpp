/*
 * Moves a straight-line position between path A (0) and path B (1) one sample at a time, and
 * shapes it with Math::smoothStep into B's weight. aim sets the direction and the count of samples
 * left, and step advances the line and lands exactly on the end. mix and weights run step over a
 * block, then fill the rest from the arrived path or its constant weight.
 */
#include "synthesis/dsp/common/PathCrossfade.h"

#include <cmath>

#include "engine/math/SmoothStep.h"

namespace Lumora::DSP {

void PathCrossfade::aim(bool toB, unsigned frames)
{
    if (unset_ || frames == 0) {
        unset_ = false;
        toB_ = toB;
        position_ = toB ? 1.0f : 0.0f;
        remaining_ = 0;
        return;
    }
    // Aiming again in the current direction leaves the fade and its pace unchanged; frames is
    // ignored.
    if (toB == toB_)
        return;
    toB_ = toB;
    step_ = 1.0f / static_cast<float>(frames);
    // The way back is as long as the way the fade has come.
    const float distance = toB ? 1.0f - position_ : position_;
    // Reversing at position 0.3 with frames 100 gives ceil(30 - 0.001) = 30 samples. The small
    // offset keeps a float product just above 30 from becoming 31.
    remaining_ = static_cast<unsigned>(std::ceil(distance * static_cast<float>(frames) - 1e-3f));
}

float PathCrossfade::step(bool& arrived)
{
    // remaining_ is decremented before the test, so callers call step only while it is above 0.
    if (--remaining_ == 0) {
        position_ = toB_ ? 1.0f : 0.0f;
        arrived = true;
        return position_;
    }
    position_ += toB_ ? step_ : -step_;
    return Math::smoothStep(position_);
}

void PathCrossfade::mix(float* out, const float* a, const float* b, unsigned n)
{
    unsigned i = 0;
    bool arrived = remaining_ == 0;
    for (; i < n && !arrived; ++i) {
        const float w = step(arrived);
        if (!arrived)
            out[i] = a[i] + (b[i] - a[i]) * w;
        else
            break;
    }
    if (!arrived)
        return;
    const float* path = toB_ ? b : a;
    if (path != out)
        for (; i < n; ++i)
            out[i] = path[i];
}

void PathCrossfade::weights(float* w, unsigned n)
{
    unsigned i = 0;
    bool arrived = remaining_ == 0;
    for (; i < n && !arrived; ++i)
        w[i] = step(arrived);
    for (; i < n; ++i)
        w[i] = toB_ ? 1.0f : 0.0f;
}

} // namespace Lumora::DSP
