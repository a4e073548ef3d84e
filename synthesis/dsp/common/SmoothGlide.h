#pragma once

namespace Lumora::DSP {

// A setting that moves to a new target over a fixed number of samples along a curve that leaves
// and reaches its ends with the slope it has there: from rest, the S-curve Math::smoothStep. A
// straight glide turns a corner where it starts and where it stops, which on a gain is heard as a
// click on a low tone; this one turns none, so a gain can follow it sample by sample. A new target
// taken mid-glide starts a fresh curve from where the glide stands, at the slope it moves with
// (a cubic Hermite curve), so a controller that moves every block is followed without a kink. The
// glide counts samples, not blocks: it ends at the same sample whatever the block size.
//
// Until the first target, or after snapNext(), the next target is taken at once.
class SmoothGlide {
public:
    // Aims at target, over frames samples when it differs from the current target (at once for
    // frames 0). A target that is not finite is ignored.
    void setTarget(float target, unsigned frames)
    {
        if (!unset_ && frames != 0 && target == target_)
            return;
        retarget(target, frames);
    }
    // Moves n samples along the curve and answers the value reached.
    float advance(unsigned n);
    void snapNext() { unset_ = true; }

    float value() const { return value_; }
    float target() const { return target_; }
    bool gliding() const { return done_ < length_; }

private:
    // setTarget for a target other than the one in force, or taken at once.
    void retarget(float target, unsigned frames);
    // The curve's value and slope (per sample) after k of its samples.
    float valueAt(unsigned k) const;
    float slopeAt(unsigned k) const;

    float value_ = 0.0f;
    float target_ = 0.0f;
    // The curve: from start_ at slope startSlope_ (per sample) to target_ at slope 0 over length_.
    float start_ = 0.0f;
    float startSlope_ = 0.0f;
    unsigned length_ = 0;
    unsigned done_ = 0;
    bool unset_ = true;
};

} // namespace Lumora::DSP
