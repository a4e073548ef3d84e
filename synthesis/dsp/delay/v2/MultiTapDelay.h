#pragma once

#include "synthesis/dsp/delay/SampleSizeType.h"

#include <memory>
#include <vector>

namespace Lumora::DSPv2 {

// One buffer read by several taps, each with a delay time, a feedback gain and an output level
// that glide linearly across every block from where they stand towards their targets.
class MultiTapDelay final {
public:
    class Implementation;

    MultiTapDelay(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount);
    virtual ~MultiTapDelay();
    MultiTapDelay(const MultiTapDelay&) = delete;
    MultiTapDelay& operator=(const MultiTapDelay&) = delete;

    virtual void reset();
    // out takes the sum of all taps.
    virtual void process(float* out, const float* in, unsigned frames);
    // One output per tap (null entries skipped).
    virtual void process(const std::vector<float*>& tapOutputs, const float* in, unsigned frames);
    virtual void process(float** tapOutputs, const float* in, unsigned frames);
    // process of four taps, none null, also writing ((tap 0 + tap 2) - tap 1) - tap 3, times gain,
    // into mix, in the same pass where the taps stand still: answers whether it wrote mix (if not,
    // it is the caller's to work out from the taps' outputs).
    bool processMixed(float* const* tapOutputs, float* mix, float gain, const float* in, unsigned frames);
    // A block of silent input while the line holds only zeros: the taps' glides move exactly as
    // process would move them, and nothing is written. process would give zeros on every tap, and
    // where a line of zeros is written makes no difference.
    void idle(unsigned frames);

    void setTapSettings_bySamples(unsigned tap, unsigned samples, float feedback, float level);
    // Taps of at most `samples` from now on: the line keeps only the part such taps read
    // (DelayMath::partInUse) and writes round that part alone, the rest of its memory never
    // touched; a longer tap is taken as the longest the part holds. Clears the line. Not while
    // rendering.
    void keepDelaysUpTo(unsigned samples);
    // See Delay::populate.
    void populate(unsigned frames);

    const Implementation& implementation() const { return *impl_; }

private:
    std::unique_ptr<Implementation> impl_;
};

} // namespace Lumora::DSPv2
