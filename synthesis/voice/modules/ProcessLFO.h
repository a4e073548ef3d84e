#pragma once

#include <cstdint>

#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/LFOReadbackSlot.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora {
class Clock;
}

namespace Lumora::Corvane::Module {

// The wavelength in seconds of a rate parameter's normalized value x: 0.02 + 10 (1 - x)^3, from
// 10.02 s at 0 through 1.27 s at 0.5 to 0.02 s (50 Hz) at 1.
inline float lfoWavelength(float rate)
{
    const float x = 1.0f - clamp01(rate);
    return 0.02f + 10.0f * x * x * x;
}

// Runs one of the instrument's shared LFOs over a block, without an output buffer, in spans of
// 128 samples that follow the clock's running sample count; stores the level at the end of the
// block in the read-back slot and returns it. An empty block stores nothing and returns the
// slot's last value.
//
// The render thread never writes the read-back parameter itself (its lock and observers may be
// held by a screen): the owner of the slot calls publishLFOReadback from the main thread.
float processLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
                 LFOReadbackSlot& output);

// The LFO's wavelength for its group's rate setting.
inline void followLFORate(DSP::LFO& lfo, const Parameters::LFO& params)
{
    lfo.setWavelength(lfoWavelength(params.rate.normalizedValue()));
}

// runLFO's block of more than one span.
void runLFOSpans(unsigned frames, float sampleRate, std::uint64_t sampleTime, DSP::LFO& lfo,
                 LFOReadbackSlot& output);

// processLFO without the answer and at the wavelength the LFO has (see followLFORate), sampleTime
// being the clock's sample count: the level a block of at most a span ends on is left in the slot
// for its reader to work out (the sine costs as much as the rest of the LFO's block), as is the
// start for the voices that read it. Inline: a short block is no more than the phase's step and its
// record. (The instrument's shared LFOs step a block of at most a span together, LFO::leaveBlocks.)
inline void runLFO(unsigned frames, float sampleRate, std::uint64_t sampleTime, DSP::LFO& lfo,
                   LFOReadbackSlot& output)
{
    if (frames == 0)
        return;
    if (frames > kControlBlock) {
        runLFOSpans(frames, sampleRate, sampleTime, lfo, output);
        return;
    }
    output.store(lfo.processLeavingLevels(frames, sampleRate, 0.0f, sampleTime));
}

// As runLFO for a block in which no voice reads the LFO's levels: the phase moves exactly as
// runLFO moves it, and the level at the block's end is left in the slot for its reader to work
// out (the same level runLFO would store).
void advanceLFO(unsigned frames, float sampleRate, std::uint64_t sampleTime, DSP::LFO& lfo,
                LFOReadbackSlot& output);

// Main thread: moves a level stored since the last call into the group's read-back parameter as
// the engine's read-back; lfo is the LFO that stored it. Answers whether there was one.
bool publishLFOReadback(LFOReadbackSlot& output, Parameters::LFO& params, const DSP::LFO& lfo);

} // namespace Lumora::Corvane::Module
