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
    if (toB == toB_)
        return;
    toB_ = toB;
    step_ = 1.0f / static_cast<float>(frames);
    // The way back is as long as the way the fade has come.
    const float distance = toB ? 1.0f - position_ : position_;
    remaining_ = static_cast<unsigned>(std::ceil(distance * static_cast<float>(frames) - 1e-3f));
}

void PathCrossfade::mix(float* out, const float* a, const float* b, unsigned n)
{
    const float step = toB_ ? step_ : -step_;
    unsigned i = 0;
    for (; i < n && remaining_ > 1; ++i) {
        --remaining_;
        position_ += step;
        out[i] = a[i] + (b[i] - a[i]) * Math::smoothStep(position_);
    }
    // The fade's last sample is the new path's own.
    if (i < n && remaining_ == 1) {
        remaining_ = 0;
        position_ = toB_ ? 1.0f : 0.0f;
    }
    if (remaining_ > 0)
        return;
    const float* arrived = toB_ ? b : a;
    if (arrived != out)
        for (; i < n; ++i)
            out[i] = arrived[i];
}

} // namespace Lumora::DSP
