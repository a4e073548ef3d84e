#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "synthesis/dsp/lfo/LFO.h"

namespace Lumora {
class Parameter;
}

namespace Lumora::Corvane::Module {

// An LFO's level at the start of its last block, handed from the render thread to the thread that
// shows it as a ReadbackSlot hands a value, but left unworked: the render thread stores where the
// LFO stood, its cycle and phase in one word, and the reader works the level out with the LFO's
// generator, which keeps no state (the level of a one-sample span, LFO::levelAt, is the start's
// level bit for bit). A block whose start level nothing else reads then works out no wave value.
class LFOStartSlot {
public:
    // lfo: an LFO of a pure generator, run at shape 0 and without a phase shift of its own.
    explicit LFOStartSlot(const DSP::LFO& lfo) : lfo_(lfo) {}

    // Render thread: the start of the block the LFO was just moved over, where it now stands
    // (LFO::cycleNumber, LFO::phase); an older unpublished one is replaced. Inline: a chorus stores
    // one every block.
    void store(float cycle, float phase)
    {
        const std::uint64_t high = std::bit_cast<std::uint32_t>(cycle);
        record_.store(high << 32 | std::bit_cast<std::uint32_t>(phase), std::memory_order_relaxed);
        fresh_.store(true, std::memory_order_release);
    }
    // Any thread: the level at the last start stored (0 before the first block).
    float value() const;
    // Any thread but the render thread: writes a level stored since the last call into the
    // parameter with the engine read-back token. Answers whether there was one.
    bool publish(Parameter& parameter);

private:
    // A NaN cycle and phase, which no LFO stands at: nothing stored yet.
    static constexpr std::uint64_t kNothing = ~std::uint64_t{0};

    const DSP::LFO& lfo_;
    std::atomic<std::uint64_t> record_{kNothing};
    std::atomic<bool> fresh_{false};
};

} // namespace Lumora::Corvane::Module
