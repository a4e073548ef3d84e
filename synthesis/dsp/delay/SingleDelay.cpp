/*
 * Implements a feedback delay on a ring buffer indexed through a mask. process flushes denormals
 * and hands each block to runBlock with a Through frame. A block rendered at one fixed SteadyRead
 * goes through runStanding, which works in vectorised stretches, using the wider loop where the
 * build and CPU allow. feed writes input without producing output. Any NaN or infinity in the
 * output clears the line and silences the block.
 */
#include "synthesis/dsp/delay/SingleDelay.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/delay/WideLoops.h"
#include "synthesis/dsp/delay/v2/Lanes.h"

#include <cmath>

#include <algorithm>

namespace Lumora::DSP {

SingleDelay::SingleDelay(SAMPLE_SIZE_TYPE sizeType, bool interpolation, float limit)
    : interpolation_(interpolation)
    , limit_(DelayMath::limit(limit, 0.0f, 1.0f))
    , size_(sampleSizeOf(sizeType))
    , mask_(size_ - 1)
    , minFraction_(1.0f / static_cast<float>(size_))
    , buffer_(size_)
{
}

SingleDelay::~SingleDelay() = default;

void SingleDelay::setInterpolation(bool on, float limit)
{
    interpolation_ = on;
    limit_ = DelayMath::limit(limit, 0.0f, 1.0f);
}

void SingleDelay::setDelayTimeBySecond(float seconds, float sampleRate)
{
    // For example, 0.5 s at 48000 Hz gives 24000 samples, stored as 24000 / size_; a result below
    // one sample or past the buffer is clamped.
    const float samples = DelayMath::limit(seconds * sampleRate, 1.0f, static_cast<float>(size_));
    setDelayTime(samples / static_cast<float>(size_));
}

void SingleDelay::setFeedback(float feedback)
{
    feedback_ = DelayMath::limit(feedback, -1.0f, 1.0f);
}

void SingleDelay::reset()
{
    buffer_.clear();
    write_ = 0;
    // A negative current_ means there is no glide position yet, so the next block starts at
    // target_.
    current_ = -1.0f;
}

void SingleDelay::copyBuffer(const SingleDelay* other)
{
    // Another line of a different size has a different mask and index range, so its contents
    // cannot be taken over.
    if (other == nullptr || other == this || other->size_ != size_)
        return;
    buffer_.copyFrom(other->buffer_);
    write_ = other->write_;
    current_ = other->current_;
}

// Answers true only when it had to clear the line.
bool SingleDelay::recoverFromNonFinite(float* out, unsigned frames)
{
    if (DelayMath::allFinite(out, frames))
        return false;
    reset();
    std::fill(out, out + frames, 0.0f);
    return true;
}

namespace {

// One stretch of runStanding's loop without an effect: sample i reads y from cells i and i + 1,
// puts it out at o and writes x + g y at `written`, as Through does; W samples at a time, then the
// rest one by one. The stretch's reads lie behind its writes, so each group's reads come first; x
// is o or lies apart from it. Answers whether every sample put out is finite.
template <unsigned W>
[[gnu::always_inline]] inline bool throughStretch(const float* cells, float earlier, float later, float g,
                                                  const float* x, float* written, float* o, unsigned n)
{
    using F = typename DSPv2::Lanes::Of<W>::Float;
    using B = typename DSPv2::Lanes::Of<W>::Bits;
    // Lanes that were not finite are collected here and checked once after the vector loop rather
    // than in every group.
    B overflow{};
    unsigned i = 0;
    for (; i + W <= n; i += W) {
        F a;
        F b;
        F in;
        __builtin_memcpy(&a, cells + i, sizeof a);
        // Reads one cell past the group, so n + 1 cells from cells must be readable.
        __builtin_memcpy(&b, cells + i + 1, sizeof b);
        __builtin_memcpy(&in, x + i, sizeof in);
        const F y = earlier * a + later * b;
        __builtin_memcpy(o + i, &y, sizeof y);
        const F s = in + g * y;
        __builtin_memcpy(written + i, &s, sizeof s);
        DSPv2::Lanes::markNotFinite(overflow, y);
    }
    bool finite = DSPv2::Lanes::noneSet(overflow);
    for (; i < n; ++i) {
        const float y = earlier * cells[i] + later * cells[i + 1];
        const float in = x[i];
        o[i] = y;
        written[i] = in + g * y;
        finite = finite && std::isfinite(y);
    }
    return finite;
}

bool plainThroughStretch(const float* cells, float earlier, float later, float g, const float* x, float* written,
                         float* o, unsigned n)
{
    return throughStretch<4>(cells, earlier, later, g, x, written, o, n);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
LUMORA_WIDE_TARGET bool wideThroughStretch(const float* cells, float earlier, float later, float g, const float* x,
                                           float* written, float* o, unsigned n)
{
    return throughStretch<8>(cells, earlier, later, g, x, written, o, n);
}
#endif

} // namespace

std::uint32_t SingleDelay::runStanding(unsigned frames, DelayMath::SteadyRead read, Through& frame)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    const auto stretchLoop = wideDelayLoops() ? wideThroughStretch : plainThroughStretch;
#else
    const auto stretchLoop = plainThroughStretch;
#endif
    float* buffer = buffer_.data();
    const std::uint32_t mask = mask_;
    const unsigned stretch = DelayMath::steadyStretch(read, mask, frames);
    std::uint32_t w = write_;
    bool finite = true;
    for (unsigned done = 0; done < frames;) {
        const std::uint32_t first = (w + read.offset) & mask;
        // steadyRunAt answers 0 when the run cannot start at this sample.
        const unsigned n = DelayMath::steadyRunAt(std::min(stretch, frames - done), w, first, mask);
        if (n == 0) {
            // The two cells straddle the buffer's end: this sample goes alone.
            buffer[w] = frame(done, DelayMath::readInterpolated(buffer, mask, w, read), w);
            finite = finite && std::isfinite(frame.out[done]);
            w = (w + 1) & mask;
            ++done;
            continue;
        }
        // The stretch loop comes first in the conjunction so that it always runs; otherwise a
        // non-finite earlier stretch would skip this stretch's writes and outputs.
        finite = stretchLoop(buffer + first, read.earlier, read.later, frame.g, frame.in + done, buffer + w,
                             frame.out + done, n) &&
                 finite;
        w = (w + n) & mask;
        done += n;
    }
    // This tells runThrough that the outputs were already checked, so it does not scan them a
    // second time.
    frame.checked = true;
    frame.finite = finite;
    return w;
}

void SingleDelay::runThrough(float* out, const float* in, unsigned frames)
{
    Through frame{in, out, DelayMath::loopGain(feedback_)};
    runBlock(frames, frame);
    // When the standing path ran, its verdict is used; otherwise the output block is scanned here.
    if (frame.checked) {
        if (frame.finite)
            return;
        reset();
        std::fill(out, out + frames, 0.0f);
        return;
    }
    recoverFromNonFinite(out, frames);
}

void SingleDelay::writeWrapping(const float* in, unsigned frames)
{
    float* buffer = buffer_.data();
    // Up to the end of the buffer, then from its start, as often as the block passes it.
    std::uint32_t w = write_;
    unsigned done = 0;
    while (done < frames) {
        // For example, with size 8, w = 6 and 5 frames: 2 samples go to cells 6 and 7, w wraps to
        // 0, then 3 samples go to cells 0 to 2, leaving w at 3.
        const unsigned run = std::min<unsigned>(frames - done, size_ - w);
        std::copy_n(in + done, run, buffer + w);
        done += run;
        w = (w + run) & mask_;
    }
    write_ = w;
    buffer_.noteWritten(frames);
}

void SingleDelay::feed(const float* in, unsigned frames)
{
    writeInput(in, frames);
    // No samples were rendered, so any glide counts as finished and the next block reads from
    // target_ without gliding.
    if (interpolation_ && frames > 0)
        current_ = target_;
}

void SingleDelay::process(float* out, const float* in, unsigned frames)
{
    // The flushing stays in effect for the whole of runThrough, because it lasts as long as this
    // scope.
    ScopedFlushDenormals noDenormals;
    runThrough(out, in, frames);
}

} // namespace Lumora::DSP
