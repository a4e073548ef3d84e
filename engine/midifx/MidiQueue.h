#pragma once

#include "engine/midi/MidiBlock.h"

namespace Lumora {

// The MIDI of one block, in order. Every queue on the render path holds a cycle's worth of
// messages in storage taken when it is made, and is only cleared between blocks: a block that
// brings more drops the rest (counted) rather than allocate.
using MidiQueue = MidiBlock;

} // namespace Lumora
