#include "synthesis/dsp/common/ScratchArena.h"

namespace Lumora::DSP {

float* ScratchArena::Layout::take(std::size_t n)
{
    const std::size_t rounded = (n + kAlignment - 1) / kAlignment * kAlignment;
    const std::size_t at = used_;
    used_ += rounded;
    if (used_ > highest_)
        highest_ = used_;
    return base_ != nullptr && used_ <= capacity_ ? base_ + at : nullptr;
}

void ScratchArena::provide(std::size_t size)
{
    if (memory_.size() != size)
        memory_.assign(size, 0.0f);
}

} // namespace Lumora::DSP
