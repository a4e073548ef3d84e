/*
 * Steps one of the instrument's shared LFOs over a block and keeps the level it ends on in a
 * read-back slot. processLFO follows the rate setting and then runs the LFO, with blocks longer
 * than a span going to runLFOSpans. publishLFOReadback later hands the stored level to the
 * parameter on the main thread.
 */
#include "synthesis/voice/modules/ProcessLFO.h"

#include "engine/clock/Clock.h"

namespace Lumora::Corvane::Module {

void runLFOSpans(unsigned frames, float sampleRate, std::uint64_t sampleTime, DSP::LFO& lfo,
                 LFOReadbackSlot& output)
{
    lfo.blockProcess(nullptr, kControlBlock, frames, sampleRate, 0.0f, sampleTime);
    output.store(lfo.slope().second);
}

float processLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
                 LFOReadbackSlot& output)
{
    // An empty block leaves the wavelength as it stood.
    if (frames != 0)
        followLFORate(lfo, params);
    runLFO(frames, sampleRate, clock.sampleTime(), lfo, output);
    return output.value(lfo);
}

void advanceLFO(unsigned frames, float sampleRate, std::uint64_t sampleTime, DSP::LFO& lfo,
                LFOReadbackSlot& output)
{
    if (frames == 0)
        return;
    // The phase steps exactly as runLFO steps it, so the level left here matches runLFO's.
    output.store(lfo.advanceLeavingEnd(kControlBlock, frames, sampleRate, 0.0f, sampleTime));
}

bool publishLFOReadback(LFOReadbackSlot& output, Parameters::LFO& params, const DSP::LFO& lfo)
{
    return output.publish(params.output, lfo);
}

} // namespace Lumora::Corvane::Module
