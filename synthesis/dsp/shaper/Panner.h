#pragma once

#include <cmath>

#include "platform/vdsp/Vdsp.h"

namespace Lumora::DSP {

// Mono to two outputs: g1 = sin(pan pi/2)^curve, g2 = sin((1 - pan) pi/2)^curve, ramped (inclusively)
// across the block from the last block's gains. Pan 1 sends everything to out1, 0 to out2; the caller
// keeps pan within [0, 1]. out1 or out2 may be in.
class Panner {
public:
    // Inline: most blocks hold the gains the last one ended on, and only scale by them.
    void process(float* out1, float* out2, const float* in, unsigned n, float pan, float curve)
    {
        if (holds(pan, curve))
            Platform::Vdsp::scaleApart(in, gain1_, gain2_, out1, out2, n);
        else
            move(out1, out2, in, n, pan, curve);
    }
    // Ramps from the last block's gains to g1 and g2 given outright, reaching them on the block's
    // last sample with each sample one equal step on, so that blocks in a row trace one straight
    // line. The next process() works its gains out afresh and ramps from these.
    void rampTo(float* out1, float* out2, const float* in, unsigned n, float g1, float g2);
    void reset();

    float lastGain1() const { return last1_; }
    float lastGain2() const { return last2_; }
    // Whether the last block ended on the gains of this pan and curve: a block then scales by
    // lastGain1() and lastGain2() and leaves the state as it is. After a reset the last gains are
    // unset, and only the full path sets them.
    bool holds(float pan, float curve) const
    {
        return pan == gainsPan_ && curve == gainsCurve_ && last1_ == gain1_ && last2_ == gain2_;
    }

private:
    // Every other block: the gains are worked out and ramp from the last block's; apart, so that
    // process() goes inline.
    [[gnu::noinline]] void move(float* out1, float* out2, const float* in, unsigned n, float pan, float curve);

    float last1_ = -1.0f; // unset
    float last2_ = -1.0f;
    // The gains of the last pan and curve: an unchanged block costs no sine or power.
    float gainsPan_ = NAN;
    float gainsCurve_ = NAN;
    float gain1_ = 0.0f;
    float gain2_ = 0.0f;
};

} // namespace Lumora::DSP
