#pragma once

#include <cstdint>

#include "synthesis/dsp/common/ScratchBuffer.h"

namespace Lumora {

// Oversampling of the FM path: 0 none, 1 two times, any other value four times.
enum oversample_t : std::uint32_t {
    OVERSAMPLE_NONE = 0,
    OVERSAMPLE_2X = 1,
    OVERSAMPLE_4X = 2,
};

} // namespace Lumora

namespace Lumora::DSP::OSC {

// Forwards reserve(maxFrames, layout) to oscillators that have work buffers: their own memory, or
// places in the layout's arena.
template <class T>
void reserveFrames(T& osc, unsigned maxFrames, ScratchArena::Layout* layout = nullptr)
{
    if constexpr (requires { osc.reserve(maxFrames, layout); })
        osc.reserve(maxFrames, layout);
}

} // namespace Lumora::DSP::OSC
