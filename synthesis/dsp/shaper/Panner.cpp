/*
 * Holds Panner's out-of-line paths. move() works out the equal-power gains again only when pan or
 * curve changes, then ramps from the last block's gains. rampTo() ramps to gains given outright.
 * Both write the two outputs through applyRamps.
 */
#include "synthesis/dsp/shaper/Panner.h"

#include "synthesis/dsp/shaper/EqualPower.h"
#include "synthesis/dsp/shaper/Ramp.h"

namespace Lumora::DSP {

namespace {

// The output that shares the input's buffer is written last.
void applyRamps(float* out1, float* out2, const float* in, unsigned n, const Ramp::Glide& ramp1,
                const Ramp::Glide& ramp2)
{
    if (out1 == in) {
        Ramp::multiply(in, ramp2.from, ramp2.step, out2, n);
        Ramp::multiply(in, ramp1.from, ramp1.step, out1, n);
    } else {
        Ramp::multiply(in, ramp1.from, ramp1.step, out1, n);
        Ramp::multiply(in, ramp2.from, ramp2.step, out2, n);
    }
}

} // namespace

void Panner::reset()
{
    last1_ = last2_ = -1.0f;
}

void Panner::rampTo(float* out1, float* out2, const float* in, unsigned n, float g1, float g2)
{
    // NaN equals no pan, so the next process() fails holds() and goes through move(), which works
    // out its gains and ramps from the ones set here.
    gainsPan_ = NAN;
    if (n == 0)
        return;
    // An unset gain starts on its target.
    const auto line = [n](float& last, float target) {
        // A negative last gain is unset, so the ramp starts on its target with a step of 0.
        const float from = last < 0.0f ? target : last;
        last = target;
        const float step = (target - from) / static_cast<float>(n);
        // Example: from 0 to target 1 over n = 4 gives step 0.25, so the samples take 0.25, 0.5,
        // 0.75 and 1, ending exactly on the target.
        return Ramp::Glide{from + step, step};
    };
    const Ramp::Glide ramp1 = line(last1_, g1);
    const Ramp::Glide ramp2 = line(last2_, g2);
    applyRamps(out1, out2, in, n, ramp1, ramp2);
}

void Panner::move(float* out1, float* out2, const float* in, unsigned n, float pan, float curve)
{
    // Compared with ==, the NaN that gainsPan_ starts with, or that rampTo() leaves, never
    // matches, so the first block after either works the gains out.
    if (!(pan == gainsPan_ && curve == gainsCurve_)) {
        gainsPan_ = pan;
        gainsCurve_ = curve;
        gain1_ = EqualPower::weight(pan, curve);
        gain2_ = EqualPower::weight(1.0f - pan, curve);
    }
    const Ramp::Glide ramp1 = Ramp::inclusiveGlide(last1_, gain1_, n);
    const Ramp::Glide ramp2 = Ramp::inclusiveGlide(last2_, gain2_, n);
    if (n == 0)
        return;
    applyRamps(out1, out2, in, n, ramp1, ramp2);
}

} // namespace Lumora::DSP
