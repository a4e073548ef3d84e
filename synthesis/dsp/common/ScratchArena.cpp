/*
 * Measuring passes (no base) record the most floats in use and the most zeros asked for; provide()
 * sizes one buffer for both, and placing passes hand out places with the zeros after them.
 */
#include "synthesis/dsp/common/ScratchArena.h"

namespace Lumora::DSP {

float* ScratchArena::Layout::take(std::size_t n)
{
    // 20 floats take 32, keeping the next place aligned.
    const std::size_t rounded = (n + kAlignment - 1) / kAlignment * kAlignment;
    const std::size_t at = used_;
    used_ += rounded;
    if (used_ > highest_)
        highest_ = used_;
    return base_ != nullptr && used_ <= capacity_ ? base_ + at : nullptr;
}

const float* ScratchArena::Layout::zeros(std::size_t n)
{
    if (base_ == nullptr) {
        zeros_ = n > zeros_ ? n : zeros_;
        return nullptr;
    }
    return n <= zeros_ ? base_ + capacity_ : nullptr;
}

void ScratchArena::provide(const Layout& measured, std::size_t key)
{
    key_ = key;
    const std::size_t size = measured.size() + measured.zeroCount();
    if (memory_.size() != size || places_ != measured.size())
        memory_ = LineBuffer(size);
    places_ = measured.size();
}

} // namespace Lumora::DSP
