#include "synthesis/dsp/common/ScratchBuffer.h"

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
    std::vector<float>().swap(own_);
    data_ = place;
    size_ = maxFrames;
}

void ScratchBuffer::growOwn(std::size_t n)
{
    // Leaving a place in an arena, nothing of it is kept.
    if (data_ != own_.data())
        own_.clear();
    if (own_.size() < n)
        own_.resize(n);
    data_ = own_.data();
    size_ = own_.size();
}

} // namespace Lumora::DSP
