#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/common/SameBits.h"

namespace Lumora::DSP {

// Equal-power crossfade of two inputs: wA = gainA sin((1 - p) pi/2)^curve, wB = gainB sin(p pi/2)^curve,
// with p the position limited to [0, 1]. Weights ramp (inclusively) across the block from the last
// block's weights. out may be a or b.
class Crossfader {
public:
    // Inline, always: most blocks hold the weights of the block before, and only scale and sum.
    // Left to the link-time inliner, a change elsewhere in the program could move it out of line.
    [[gnu::always_inline]] void process(float* out, const float* a, const float* b, unsigned n, float position,
                                        float gainA, float gainB, float curve)
    {
        if (holds(position, gainA, gainB, curve))
            holdWeights(out, a, b, n);
        else
            moveWeights(out, a, b, n, position, gainA, gainB, curve);
    }
    void process(float* out, const float* a, const float* b, unsigned n, float position, float curve)
    {
        process(out, a, b, n, position, 1.0f, 1.0f, curve);
    }
    void reset();
    // Whether a block at this position takes nothing from input b: b weighed nothing at the end of
    // the last block and weighs nothing here. The caller may then skip making b.
    bool ignoresB(float position) const;
    // Whether a block at this position and curve, with unit gains, leaves input a as it is: the last
    // block ended on weights 1 and 0 and these are the weights it worked out for them. Processing
    // in place on a then changes neither the signal nor the state, so the caller may skip it.
    bool passesA(float position, float curve) const
    {
        return lastA_ == 1.0f && lastB_ == 0.0f && cachedWeightA_ == 1.0f && cachedWeightB_ == 0.0f &&
               sameBits(position, cachedPosition_) && sameBits(curve, cachedCurve_) && sameBits(1.0f, cachedGainA_) &&
               sameBits(1.0f, cachedGainB_);
    }

    // Whether a block at this position and curve, with unit gains, holds the weights the last block
    // ended on (process() then only scales and sums, and moves nothing); gives them where it does.
    bool heldWeights(float position, float curve, float& wA, float& wB) const
    {
        if (!holds(position, 1.0f, 1.0f, curve))
            return false;
        wA = cachedWeightA_;
        wB = cachedWeightB_;
        return true;
    }

    float lastWeightA() const { return lastA_; }
    float lastWeightB() const { return lastB_; }

private:
    // What a block whose weights stand still where the last one ended makes: nothing (the last
    // block did not end on the weights worked out last), a only, b only or both, weighed.
    enum class Held : std::uint8_t { None, A, B, Both };

    // Whether the last block ended on the weights of these inputs: this block's ramps then stand
    // still on them. After a reset the last weights are unset, and only the full path sets them.
    bool holds(float position, float gainA, float gainB, float curve) const
    {
        return held_ != Held::None && sameBits(position, cachedPosition_) && sameBits(gainA, cachedGainA_) &&
               sameBits(gainB, cachedGainB_) && sameBits(curve, cachedCurve_);
    }
    // A block whose weights stand still where the last one ended (holds()): the products and sums
    // moveWeights() makes for ramps of no step from those weights.
    void holdWeights(float* out, const float* a, const float* b, unsigned n) const
    {
        const float wA = cachedWeightA_;
        const float wB = cachedWeightB_;
        switch (held_) {
        case Held::A:
            if (out != a || wA != 1.0f)
                Platform::Vdsp::scale(a, wA, out, n);
            return;
        case Held::B:
            Platform::Vdsp::scale(b, wB, out, n);
            return;
        default:
            Platform::Vdsp::scaleAddScaled(a, wA, b, wB, out, n);
            return;
        }
    }
    // After the last weights or the weights worked out moved: whether and how the next block at
    // the same inputs holds them.
    void trackHeld();
    // Every other block: the weights are worked out and ramp from the last block's. Apart, so that
    // the held block's path stays short enough to go inline.
    [[gnu::noinline]] void moveWeights(float* out, const float* a, const float* b, unsigned n, float position,
                                       float gainA, float gainB, float curve);
    // The weights for a position, gains and curve: their sines and powers are the costliest part
    // of a short block, and most blocks ask for the same ones as the block before.
    void weights(float position, float gainA, float gainB, float curve, float& wA, float& wB);

    float lastA_ = -1.0f; // unset
    float lastB_ = -1.0f;
    // The inputs (compared bit for bit) and result of the last weights computed; they start as
    // those of position NaN with gains 0, whose weights are indeed 0.
    float cachedPosition_ = std::numeric_limits<float>::quiet_NaN();
    float cachedGainA_ = 0.0f;
    float cachedGainB_ = 0.0f;
    float cachedCurve_ = 0.0f;
    float cachedWeightA_ = 0.0f;
    float cachedWeightB_ = 0.0f;
    // The last weights, bit for bit, are the weights worked out last (see trackHeld).
    Held held_ = Held::None;
};

} // namespace Lumora::DSP
