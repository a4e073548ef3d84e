#include "synthesis/dsp/common/ScratchBuffer.h"

#include <algorithm>

namespace Lumora::DSP {

void ScratchBuffer::reserve(std::size_t maxFrames, ScratchArena::Layout* layout)
{
    use(layout != nullptr ? layout->take(maxFrames) : nullptr, maxFrames, layout);
}

void ScratchBuffer::reserveZeros(std::size_t maxFrames, ScratchArena::Layout* layout)
{
    // Handed out only as const by its owners.
    use(const_cast<float*>(layout != nullptr ? layout->zeros(maxFrames) : nullptr), maxFrames, layout);
}

void ScratchBuffer::use(float* place, std::size_t maxFrames, const ScratchArena::Layout* layout)
{
    if (place == nullptr) {
        if (layout == nullptr || !layout->measuring())
            growOwn(maxFrames);
        return;
    }
    own_.reset();
    data_ = place;
    size_ = maxFrames;
}

void ScratchBuffer::growOwn(std::size_t n)
{
    // Leaving a place in an arena, nothing of it is kept; memory of its own keeps its samples, and what
    // it adds is zeros.
    const std::size_t kept = own_ != nullptr && data_ == own_.get() ? size_ : 0;
    if (kept < n) {
        auto more = std::make_unique<float[]>(n);
        std::copy(own_.get(), own_.get() + kept, more.get());
        own_ = std::move(more);
    }
    data_ = own_.get();
    size_ = std::max(kept, n);
}

} // namespace Lumora::DSP
