/*
 * Runs the stage's optional high pass and then low pass in place over a block, handing each its
 * frequency on every call.
 */
#include "synthesis/dsp/reverb/ReverbOutput.h"

namespace Lumora::DSPv2 {

ReverbOutput::ReverbOutput(bool highPass, bool lowPass)
    : highPass_(highPass)
    , lowPass_(lowPass)
{
}

void ReverbOutput::filter(float* out, unsigned frames, float highPassFrequency, float lowPassFrequency)
{
    if (highPass_) {
        hp_.setParam(highPassFrequency, 0.0f);
        hp_.process(out, out, frames);
    }
    if (lowPass_) {
        lp_.setParam(lowPassFrequency, 0.0f);
        lp_.process(out, out, frames);
    }
}

void ReverbOutput::reset()
{
    lp_.reset();
    hp_.reset();
    // The next block then takes its level at once, with no ramp.
    amp_.reset();
}

} // namespace Lumora::DSPv2
