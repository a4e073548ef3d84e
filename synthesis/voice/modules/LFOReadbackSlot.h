#pragma once

#include <atomic>
#include <cstdint>

#include "synthesis/dsp/lfo/LFO.h"

namespace Lumora {
class Parameter;
}

namespace Lumora::Corvane::Module {

// A shared LFO's level handed from the render thread to the thread that shows it, as a
// ReadbackSlot hands its value. A block whose levels no voice reads leaves the level at its end
// unworked (the sine costs as much as the rest of the LFO's block); the slot then keeps where the
// LFO stood, and the main thread works the level out when it publishes.
//
// An end point is several values, so it is written as a sequence lock: the render thread never
// waits, and a reader that saw the record change under it reads again.
class LFOReadbackSlot {
public:
    // Render thread: the end of this block; an older unpublished one is replaced.
    void store(float level)
    {
        level_.store(level, std::memory_order_relaxed);
        workedOut_.store(true, std::memory_order_release);
        fresh_.store(true, std::memory_order_release);
    }
    // Inline: the shared LFOs store an end point every short block. An odd sequence marks a record
    // being written. Each value is a release store, so a reader whose acquire load sees it also
    // sees the odd mark before it and reads again; the release store of the even mark keeps the
    // values before it. The flag goes last, so a reader that finds it cleared finds the whole
    // record. (Release stores and acquire loads are plain moves on x86, and unlike fences the
    // thread sanitizer follows them.)
    void store(const DSP::LFO::EndPoint& end)
    {
        if (end.workedOut) {
            store(end.level);
            return;
        }
        const std::uint32_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        length_.store(end.length, std::memory_order_release);
        shape_.store(end.shape, std::memory_order_release);
        cycle_.store(end.cycle, std::memory_order_release);
        phase_.store(end.phase, std::memory_order_release);
        increment_.store(end.increment, std::memory_order_release);
        sequence_.store(sequence + 2, std::memory_order_release);
        workedOut_.store(false, std::memory_order_release);
        fresh_.store(true, std::memory_order_release);
    }
    // Any thread: the last stored level, worked out by lfo (the LFO that stored it) if need be;
    // 0 before the first block. A reader that meets a store under way may answer the level before
    // it, never a mix of the two.
    float value(const DSP::LFO& lfo) const;
    // Any thread but the render thread: writes a level stored since the last call into the
    // parameter with the engine read-back token. Answers whether there was one.
    bool publish(Parameter& parameter, const DSP::LFO& lfo);

private:
    DSP::LFO::EndPoint loadEndPoint() const;

    // A level worked out stands alone; an end point is written under the sequence lock.
    std::atomic<bool> workedOut_{true};
    std::atomic<float> level_{0.0f};
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint32_t> length_{1};
    std::atomic<float> shape_{0.0f};
    std::atomic<float> cycle_{0.0f};
    std::atomic<float> phase_{0.0f};
    std::atomic<float> increment_{0.0f};
    std::atomic<bool> fresh_{false};
};

} // namespace Lumora::Corvane::Module
