#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "synthesis/dsp/lfo/LFO.h"

namespace Lumora {
class Parameter;
}

namespace Lumora::Corvane::Module {

// An effect LFO's level at the start or end of its last block, handed from the render thread to the
// thread that shows it as a ReadbackSlot hands a value, mostly left unworked: the render thread
// stores where the LFO stood at the sample shown, its cycle and phase in one word, and the reader
// works the level out with the LFO's generator, which keeps no state. That is LFO::levelAt of a
// one-sample span at that phase: the level of a block's start, or of the last sample of a block's
// end point (whose phase the store works out as the generator does). A block whose level nothing
// else reads then works out no wave value, and the store is two plain moves.
class LFOLevelSlot {
public:
    // lfo: an LFO run at shape 0 (only its generator is read, on the reader's thread).
    explicit LFOLevelSlot(const DSP::LFO& lfo) : lfo_(lfo) {}

    // Render thread: the level of this block, worked out or left at a phase; an older unpublished
    // one is replaced. Inline: the effects store one or two every block.
    void store(float level) { put(kLevel << 32 | std::bit_cast<std::uint32_t>(level)); }
    // The start of the block the LFO was just moved over, where it now stands (LFO::cycleNumber,
    // LFO::phase).
    void store(float cycle, float phase)
    {
        const std::uint64_t high = std::bit_cast<std::uint32_t>(cycle);
        put(high << 32 | std::bit_cast<std::uint32_t>(phase));
    }
    // The end point the LFO answered for a block (at shape 0): its last sample's phase, counted
    // from the cycle's start, is the generator's increment (length - 1) + phase.
    void store(const DSP::LFO::EndPoint& end)
    {
        if (end.workedOut)
            store(end.level);
        else
            store(end.cycle, end.increment * static_cast<float>(end.length - 1) + end.phase);
    }
    // Any thread: the last level stored (0 before the first block).
    float value() const;
    // Any thread but the render thread: writes a level stored since the last call into the
    // parameter with the engine read-back token. Answers whether there was one.
    bool publish(Parameter& parameter);

private:
    // High words no cycle has (NaNs): a level worked out in the low word, nothing stored yet.
    static constexpr std::uint64_t kLevel = 0xFFFFFFFEu;
    static constexpr std::uint64_t kNothing = ~std::uint64_t{0};

    void put(std::uint64_t record)
    {
        record_.store(record, std::memory_order_relaxed);
        fresh_.store(true, std::memory_order_release);
    }

    const DSP::LFO& lfo_;
    std::atomic<std::uint64_t> record_{kNothing};
    std::atomic<bool> fresh_{false};
};

} // namespace Lumora::Corvane::Module
