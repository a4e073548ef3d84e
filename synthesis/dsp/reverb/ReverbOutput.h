#pragma once

#include "synthesis/dsp/filter/OnePoleHighPass.h"
#include "synthesis/dsp/filter/OnePoleLowPass.h"
#include "synthesis/dsp/shaper/Amplifier.h"

namespace Lumora::DSPv2 {

// How both reverb stages end: their level (gliding across the block), then a one-pole high pass
// and a one-pole low pass, each present only if the stage was built with it.
class ReverbOutput {
public:
    ReverbOutput(bool highPass, bool lowPass);

    // The level the stage's producer multiplies its samples by as it writes them: the level itself
    // while the stage's gain holds steady on it (the stage would only scale by it), otherwise 1
    // (the stage then takes the level itself, ramping to it).
    float producerLevel(float level) const { return amp_.holds(level) ? level : 1.0f; }
    // In place on out, written with producerLevel(level) applied. Inline: the usual block, with
    // the level held and no filter, does nothing here.
    void process(float* out, unsigned frames, float level, float highPassFrequency, float lowPassFrequency)
    {
        if (!amp_.holds(level))
            amp_.process(out, out, frames, level);
        processHeld(out, frames, highPassFrequency, lowPassFrequency);
    }
    // process where the level holds (holds).
    void processHeld(float* out, unsigned frames, float highPassFrequency, float lowPassFrequency)
    {
        if (highPass_ || lowPass_)
            filter(out, frames, highPassFrequency, lowPassFrequency);
    }
    // Whether the gain stands on this level: its producer then applies it (producerLevel).
    bool holds(float level) const { return amp_.holds(level); }
    void reset();

private:
    void filter(float* out, unsigned frames, float highPassFrequency, float lowPassFrequency);

    bool highPass_;
    bool lowPass_;
    DSP::Filter::OnePoleLowPass lp_;
    DSP::Filter::OnePoleHighPass hp_;
    DSP::Amplifier amp_;
};

} // namespace Lumora::DSPv2
