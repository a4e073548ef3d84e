#pragma once

#include "synthesis/dsp/common/LineBuffer.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/SampleSizeType.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Lumora::DSP {

// A mono delay line with feedback. The delay time is a fraction of the buffer, in [1/size, 1];
// with interpolation on, a changed time glides linearly across the next block, and the first
// block after construction or reset() starts at its time without a glide.
class SingleDelay {
public:
    SingleDelay(SAMPLE_SIZE_TYPE sizeType, bool interpolation, float limit);
    virtual ~SingleDelay();
    SingleDelay(const SingleDelay&) = delete;
    SingleDelay& operator=(const SingleDelay&) = delete;

    // limit: the largest weight the later of two neighbouring samples may get.
    virtual void setInterpolation(bool on, float limit);
    virtual bool interpolation() const { return interpolation_; }
    virtual std::uint32_t bufferSize() const { return size_; }
    virtual float delayTime() const { return target_; }
    // Inline: a swept line is set every block.
    virtual void setDelayTime(float fraction) { target_ = DelayMath::limit(fraction, minFraction(), 1.0f); }
    // Sets the time with its glide ended on it, as a block fed (feed) at that time leaves it.
    void standAt(float fraction)
    {
        setDelayTime(fraction);
        if (interpolation_)
            current_ = target_;
    }
    virtual float feedback() const { return feedback_; }
    virtual void setFeedback(float feedback);
    virtual void reset();
    // Takes over another line's samples, write index and glide (lines of equal size).
    virtual void copyBuffer(const SingleDelay* other);
    // out may be in.
    virtual void process(float* out, const float* in, unsigned frames);
    // Writes a block of input into the line as process would with no feedback, without reading
    // it: a line whose echoes are not heard keeps its recent input for when they are again. The
    // time glide ends on its target, as at the end of a processed block.
    virtual void feed(const float* in, unsigned frames);

    void setDelayTimeBySecond(float seconds, float sampleRate);
    float currentDelayTime() const { return current_; }

protected:
    float minFraction() const { return minFraction_; }
    // A NaN or infinity that got into the loop would circulate for good: when one reaches the
    // output, the line starts again from silence and the block is muted. Answers true then.
    bool recoverFromNonFinite(float* out, unsigned frames);

    // The loop without an effect in it: sample i puts out its delayed sample y and writes x + g y.
    struct Through {
        const float* in;
        float* out;
        float g;
        // Whether every sample put out was finite, where the loop that ran found out as it went.
        bool checked = false;
        bool finite = true;

        float operator()(unsigned i, float y, std::uint32_t) const
        {
            const float x = in[i];
            out[i] = y;
            return x + g * y;
        }
    };
    // A block through the loop without an effect, then recoverFromNonFinite's recovery.
    void runThrough(float* out, const float* in, unsigned frames);

    // Runs one block: for every frame, reads the delayed sample y, then writes what
    // frame(i, y, writeIndex) answers at the write index. The write index handed over is the
    // unmasked position of the frame, for extra reads before the write.
    template <class Frame>
    void runBlock(unsigned frames, Frame&& frame);
    // runBlock's interpolated loops, answering the write index after the block, unmasked: for a
    // time that stands, whose read is worked out once, and for one that glides. Each out of line,
    // so that neither loop's registers are taken by the other's.
    template <class Frame>
    [[gnu::noinline]] std::uint32_t runStanding(unsigned frames, DelayMath::SteadyRead read, Frame& frame);
    template <class Frame>
    [[gnu::noinline]] std::uint32_t runGliding(unsigned frames, float current, float step, Frame& frame);
    // runStanding for the loop without an effect: in stretches whose reads come before any write
    // they could meet (DelayMath::steadyRun), each a vector loop that also checks what it puts out.
    std::uint32_t runStanding(unsigned frames, DelayMath::SteadyRead read, Through& frame);
    // feed's writes, without the glide. Inline: a block that does not pass the line's end, as a
    // short one mostly does not, is a single copy, which a resting line takes every block.
    void writeInput(const float* in, unsigned frames)
    {
        const std::uint32_t w = write_;
        if (frames == 0 || frames > size_ - w) {
            writeWrapping(in, frames);
            return;
        }
        std::memcpy(buffer_.data() + w, in, frames * sizeof(float));
        write_ = (w + frames) & mask_;
        buffer_.noteWritten(frames);
    }
    // writeInput of a block that passes the line's end, perhaps more than once.
    void writeWrapping(const float* in, unsigned frames);

    bool interpolation_;
    float limit_;
    std::uint32_t size_;
    std::uint32_t mask_;
    // 1 / size, the shortest time: every time set is limited by it, several every block.
    float minFraction_;
    LineBuffer buffer_;
    float target_ = 0.5f;
    float current_ = -1.0f;
    float feedback_ = 0.5f;
    // Writing starts at index 0 after a reset, which clears only what was written since the last
    // (a voice's kill and its next note start both reset its line; a short note's line is mostly
    // silence).
    std::uint32_t write_ = 0;
};

template <class Frame>
void SingleDelay::runBlock(unsigned frames, Frame&& frame)
{
    if (frames == 0)
        return;
    float* buffer = buffer_.data();
    std::uint32_t w = write_;
    if (interpolation_) {
        const float size = static_cast<float>(size_);
        float current = current_ < 0.0f ? target_ : DelayMath::limit(current_, minFraction(), 1.0f);
        const float step = (target_ - current) / static_cast<float>(frames);
        // A time that stands reads the same cells relative to the write index, with the same
        // weights, every sample (adding a zero step would leave it as it is).
        w = step == 0.0f ? runStanding(frames, DelayMath::steadyRead(mask_, current * size, limit_), frame)
                         : runGliding(frames, current, step, frame);
        current_ = target_;
    } else {
        // target_ lies in [1/size, 1], so the delay is 1 .. size samples.
        const auto delay = static_cast<std::uint32_t>(target_ * static_cast<float>(size_));
        for (unsigned i = 0; i < frames; ++i, ++w) {
            const float y = buffer[(w - delay) & mask_];
            buffer[w & mask_] = frame(i, y, w);
        }
    }
    buffer_.noteWritten(frames);
    write_ = w & mask_;
}

template <class Frame>
std::uint32_t SingleDelay::runGliding(unsigned frames, float current, float step, Frame& frame)
{
    float* buffer = buffer_.data();
    const float size = static_cast<float>(size_);
    std::uint32_t w = write_;
    for (unsigned i = 0; i < frames; ++i, ++w) {
        const float y = DelayMath::readInterpolated(buffer, mask_, w, current * size, limit_);
        buffer[w & mask_] = frame(i, y, w);
        current += step;
    }
    return w;
}

template <class Frame>
std::uint32_t SingleDelay::runStanding(unsigned frames, DelayMath::SteadyRead read, Frame& frame)
{
    float* buffer = buffer_.data();
    const std::uint32_t mask = mask_;
    std::uint32_t w = write_;
    for (unsigned i = 0; i < frames; ++i, ++w)
        buffer[w & mask] = frame(i, DelayMath::readInterpolated(buffer, mask, w, read), w);
    return w;
}

} // namespace Lumora::DSP
