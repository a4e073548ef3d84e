#include "synthesis/dsp/common/SmoothGlide.h"

#include <cmath>

namespace Lumora::DSP {

// With t = k / n, the cubic Hermite curve from (start, slope s) to (target, slope 0):
// v = start + (target - start) (3t^2 - 2t^3) + s n (t - 2t^2 + t^3).
float SmoothGlide::valueAt(unsigned k) const
{
    const float n = static_cast<float>(length_);
    const float t = static_cast<float>(k) / n;
    const float rise = t * t * (3.0f - 2.0f * t);
    const float lean = t * (1.0f - t) * (1.0f - t);
    return start_ + (target_ - start_) * rise + startSlope_ * n * lean;
}

float SmoothGlide::slopeAt(unsigned k) const
{
    const float n = static_cast<float>(length_);
    const float t = static_cast<float>(k) / n;
    const float rise = 6.0f * t * (1.0f - t);
    const float lean = (1.0f - t) * (1.0f - 3.0f * t);
    return (target_ - start_) * rise / n + startSlope_ * lean;
}

void SmoothGlide::retarget(float target, unsigned frames)
{
    if (!std::isfinite(target))
        return;
    if (unset_ || frames == 0) {
        unset_ = false;
        value_ = target_ = target;
        done_ = length_ = 0;
        return;
    }
    const float slope = gliding() ? slopeAt(done_) : 0.0f;
    start_ = value_;
    startSlope_ = slope;
    target_ = target;
    length_ = frames;
    done_ = 0;
}

float SmoothGlide::advance(unsigned n)
{
    if (!gliding())
        return value_;
    if (n >= length_ - done_) {
        // The curve ends exactly on the target.
        done_ = length_;
        value_ = target_;
    } else {
        done_ += n;
        value_ = valueAt(done_);
    }
    return value_;
}

} // namespace Lumora::DSP
