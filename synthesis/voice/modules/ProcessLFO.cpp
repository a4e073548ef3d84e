#include "synthesis/voice/modules/ProcessLFO.h"

#include "engine/clock/Clock.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

namespace {

// See lfoWavelength; inline here, since it runs for every LFO in every block.
inline float wavelengthOf(float rate)
{
    const float x = 1.0f - clamp01(rate);
    return 0.02f + 10.0f * x * x * x;
}

// Renders the block and leaves its end level in the slot. A short block's levels are worked out
// only where read: its start by voices that open a span in it, its end by the slot's reader.
void runBlock(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
              LFOReadbackSlot& output)
{
    lfo.setWavelength(wavelengthOf(params.rate.normalizedValue()));
    if (frames <= kControlBlock) {
        output.store(lfo.processLeavingLevels(frames, sampleRate, 0.0f, clock.sampleTime()));
        return;
    }
    lfo.blockProcess(nullptr, kControlBlock, frames, sampleRate, 0.0f, clock.sampleTime());
    output.store(lfo.slope().second);
}

} // namespace

float lfoWavelength(float rate)
{
    return wavelengthOf(rate);
}

float processLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
                 LFOReadbackSlot& output)
{
    runLFO(frames, sampleRate, clock, lfo, params, output);
    return output.value(lfo);
}

void runLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
            LFOReadbackSlot& output)
{
    if (frames != 0)
        runBlock(frames, sampleRate, clock, lfo, params, output);
}

void advanceLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
                LFOReadbackSlot& output)
{
    if (frames == 0)
        return;
    lfo.setWavelength(wavelengthOf(params.rate.normalizedValue()));
    output.store(lfo.advanceLeavingEnd(kControlBlock, frames, sampleRate, 0.0f, clock.sampleTime()));
}

bool publishLFOReadback(LFOReadbackSlot& output, Parameters::LFO& params, const DSP::LFO& lfo)
{
    return output.publish(params.output, lfo);
}

} // namespace Lumora::Corvane::Module
