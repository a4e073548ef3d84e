#pragma once

#include <cstddef>
#include <memory>

#include "synthesis/dsp/common/ScratchArena.h"

namespace Lumora::DSP {

// A work buffer whose samples live within one block. On its own it keeps memory of its own, grown
// as blocks need it; reserved in a layout of a ScratchArena it uses a place there instead, which
// the buffers of other owners that render at other times use as well.
class ScratchBuffer {
public:
    // Room for maxFrames: a place in the layout's arena, or (without a layout, or while measuring)
    // memory of its own.
    void reserve(std::size_t maxFrames, ScratchArena::Layout* layout = nullptr);
    // Room for maxFrames of silence that nobody writes: the layout's zeros, or memory of its own
    // (which grow() keeps as zeros: it adds only zeros and its owner never writes it).
    void reserveZeros(std::size_t maxFrames, ScratchArena::Layout* layout = nullptr);

    // At least n samples. A place in an arena is never outgrown: its owners render no longer
    // blocks than they were reserved for; should one come, the buffer takes memory of its own
    // rather than write past its place.
    float* grow(std::size_t n)
    {
        if (n > size_)
            growOwn(n);
        return data_;
    }

    float* data() { return data_; }
    const float* data() const { return data_; }
    std::size_t size() const { return size_; }
    float& operator[](std::size_t i) { return data_[i]; }
    float operator[](std::size_t i) const { return data_[i]; }

private:
    // Takes the place a layout gave, or without one (null) memory of its own, unless the layout
    // only measures.
    void use(float* place, std::size_t maxFrames, const ScratchArena::Layout* layout);
    void growOwn(std::size_t n);

    // Memory of its own, size_ samples long while data_ points at it: a bare array, since size_ tells its
    // length (a voice holds some thirty of these buffers).
    std::unique_ptr<float[]> own_;
    float* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace Lumora::DSP
