#pragma once

#include "synthesis/voice/modules/LFOReadbackSlot.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora {
class Clock;
}
namespace Lumora::DSP {
class LFO;
}

namespace Lumora::Corvane::Module {

// The wavelength in seconds of a rate parameter's normalized value x: 0.02 + 10 (1 - x)^3, from
// 10.02 s at 0 through 1.27 s at 0.5 to 0.02 s (50 Hz) at 1.
float lfoWavelength(float rate);

// Runs one of the instrument's shared LFOs over a block, without an output buffer, in spans of
// 128 samples that follow the clock's running sample count; stores the level at the end of the
// block in the read-back slot and returns it. An empty block stores nothing and returns the
// slot's last value.
//
// The render thread never writes the read-back parameter itself (its lock and observers may be
// held by a screen): the owner of the slot calls publishLFOReadback from the main thread.
float processLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
                 LFOReadbackSlot& output);
// processLFO without the answer: the level a block of at most a span ends on is left in the slot
// for its reader to work out (the sine costs as much as the rest of the LFO's block), as is the
// start for the voices that read it.
void runLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
            LFOReadbackSlot& output);

// As processLFO for a block in which no voice reads the LFO's levels: the phase moves exactly as
// processLFO moves it, and the level at the block's end is left in the slot for its reader to
// work out (the same level processLFO would store).
void advanceLFO(unsigned frames, float sampleRate, const Clock& clock, DSP::LFO& lfo, const Parameters::LFO& params,
                LFOReadbackSlot& output);

// Main thread: moves a level stored since the last call into the group's read-back parameter as
// the engine's read-back; lfo is the LFO that stored it. Answers whether there was one.
bool publishLFOReadback(LFOReadbackSlot& output, Parameters::LFO& params, const DSP::LFO& lfo);

} // namespace Lumora::Corvane::Module
