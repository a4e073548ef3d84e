#pragma once

#include <cstddef>

#include "synthesis/dsp/common/LineBuffer.h"

namespace Lumora::DSP {

// One block of memory for the work buffers of owners that render one after another on one thread,
// such as the voices of an instrument: each voice asks for the same places in the same order, so
// all of them use the same memory, and a voice keeps only what it carries from block to block.
//
// A voice's buffers are laid out by a pass over its owners' reserve calls (Layout): the first
// pass, without memory, finds how much is used at most; then every voice's pass places its
// buffers. Buffers used only while one part renders can share their memory with another part's
// (mark and rewind). A silence that owners hand on without writing it (a resting part's output)
// is one stretch of zeros that all of them read (zeros).
class ScratchArena {
public:
    // Places are this many floats apart at least (64 bytes), so that each starts on a cache line
    // and the vector loops load aligned.
    static constexpr std::size_t kAlignment = 16;

    class Layout {
    public:
        // A pass that only measures.
        Layout() = default;
        // A pass that places buffers in the arena's memory.
        explicit Layout(ScratchArena& arena)
            : base_(arena.memory_.data()), capacity_(arena.places_), zeros_(arena.memory_.size() - arena.places_)
        {
        }

        // A place of n floats (null while measuring, or where the memory would not hold it).
        float* take(std::size_t n);
        // n zeros that nobody writes (null while measuring, or where there are fewer).
        const float* zeros(std::size_t n);
        std::size_t mark() const { return used_; }
        // The places taken since mark may be taken again: what they held is no longer needed.
        void rewind(std::size_t mark) { used_ = mark; }
        bool measuring() const { return base_ == nullptr; }
        // The most floats in use at once, and the most zeros asked for.
        std::size_t size() const { return highest_; }
        std::size_t zeroCount() const { return zeros_; }

    private:
        float* base_ = nullptr;
        std::size_t capacity_ = 0;
        std::size_t used_ = 0;
        std::size_t highest_ = 0;
        std::size_t zeros_ = 0;
    };

    // Memory for what a measuring layout found, cleared. Not while anything renders. key names what
    // the owners measured were laid out for (a voice's block length), so that others that lay
    // themselves out alike for the same key need not measure again (providedFor).
    void provide(const Layout& measured, std::size_t key = kNoKey);
    // Whether the memory stands as provided for what was measured for key: the first voice of an
    // instrument measures its layout, and the others, laid out alike, take their places at once.
    bool providedFor(std::size_t key) const { return key != kNoKey && key == key_; }
    std::size_t size() const { return memory_.size(); }

private:
    // The places, then the zeros: fresh pages that cost memory only where a place is used, so
    // that the places of parts a sound does not use (and the zeros, only read) are never touched.
    static constexpr std::size_t kNoKey = ~std::size_t{0};

    LineBuffer memory_;
    std::size_t places_ = 0;
    std::size_t key_ = kNoKey;
};

} // namespace Lumora::DSP
