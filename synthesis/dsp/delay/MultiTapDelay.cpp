#include "synthesis/dsp/delay/MultiTapDelay.h"

#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/delay/WideLoops.h"

#include <algorithm>
#include <cstring>

namespace Lumora::DSP {

MultiTapDelay::MultiTapDelay(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount, iFeedbackFx* fx)
    : FeedbackFxDelay(sizeType, fx)
    , taps_(tapCount)
    , tapCount_(tapCount)
{
}

void MultiTapDelay::reset()
{
    FeedbackFxDelay::reset();
    for (Tap& tap : taps_)
        tap.current = -1.0f;
}

void MultiTapDelay::feed(const float* in, unsigned frames)
{
    // SingleDelay::feed, its copy inline.
    writeInput(in, frames);
    if (!interpolation_ || frames == 0)
        return;
    current_ = target_;
    // Each tap ends where a processed block's would, whose float steps do not sum to the distance
    // exactly: addRepeatedly gives what stepping sample by sample gives. A tap at its target adds
    // nothing.
    for (unsigned t = 0; t < tapCount(); ++t) {
        float current = startOf(taps_[t]);
        const float step = (taps_[t].target - current) / static_cast<float>(frames);
        if (step != 0.0f)
            current = DelayMath::addRepeatedly(current, step, frames);
        taps_[t].current = DelayMath::limit(current, minFraction(), 1.0f);
    }
}

void MultiTapDelay::process(float* out, float** tapOutputs, const float* in, unsigned frames)
{
    if (frames == 0)
        return;
    ScopedFlushDenormals noDenormals;
    const bool finite = interpolation_ && tapCount() <= kMaxStretchTaps
        ? processInStretches(out, tapOutputs, in, frames)
        : processSampleBySample(out, tapOutputs, in, frames);
    // A NaN or infinity that reached any output restarts the line from silence (see SingleDelay).
    if (!finite) {
        reset();
        std::fill(out, out + frames, 0.0f);
        for (unsigned t = 0; t < tapCount(); ++t)
            if (tapOutputs != nullptr && tapOutputs[t] != nullptr)
                std::fill(tapOutputs[t], tapOutputs[t] + frames, 0.0f);
    }
}

namespace {

// DelayMath::allFinite of M blocks in one pass: one loop's set-up and end for all of them.
template <unsigned M>
bool allFiniteOf(const float* const* blocks, unsigned n)
{
    std::int32_t finite = -1;
    for (unsigned i = 0; i < n; ++i)
        for (unsigned m = 0; m < M; ++m)
            finite &= DelayMath::finiteMask(blocks[m][i]);
    return finite != 0;
}

// Whether count blocks of n samples hold only finite numbers: up to three together, any further
// one by one. Inline, so that each caller's usual count comes straight to its loop.
[[gnu::always_inline]] inline bool allFiniteOf(const float* const* blocks, unsigned count, unsigned n)
{
    for (unsigned m = 3; m < count; ++m)
        if (!DelayMath::allFinite(blocks[m], n))
            return false;
    switch (count) {
    case 0: return true;
    case 1: return allFiniteOf<1>(blocks, n);
    case 2: return allFiniteOf<2>(blocks, n);
    default: return allFiniteOf<3>(blocks, n);
    }
}

} // namespace

// The main output and up to two taps' are looked at together; any further taps one by one.
bool MultiTapDelay::outputsFinite(const float* out, float** tapOutputs, unsigned frames) const
{
    const float* blocks[3] = {out};
    unsigned count = 1;
    for (unsigned t = 0; t < tapCount() && tapOutputs != nullptr; ++t) {
        if (tapOutputs[t] == nullptr)
            continue;
        if (count == 3 && !DelayMath::allFinite(tapOutputs[t], frames))
            return false;
        if (count < 3)
            blocks[count++] = tapOutputs[t];
    }
    return allFiniteOf(blocks, count, frames);
}

bool MultiTapDelay::processSampleBySample(float* out, float** tapOutputs, const float* in, unsigned frames)
{
    for (Tap& tap : taps_) {
        tap.current = startOf(tap);
        tap.step = (tap.target - tap.current) / static_cast<float>(frames);
    }
    const unsigned taps = tapCount();
    const float size = static_cast<float>(size_);
    const float* buffer = buffer_.data();
    const std::uint32_t mask = mask_;
    auto readTaps = [&](unsigned i, std::uint32_t w) {
        for (unsigned t = 0; t < taps; ++t) {
            float y;
            if (interpolation_) {
                y = DelayMath::readInterpolated(buffer, mask, w, taps_[t].current * size);
                taps_[t].current += taps_[t].step;
            } else {
                y = buffer[(w - static_cast<std::uint32_t>(taps_[t].target * size)) & mask];
            }
            if (tapOutputs != nullptr && tapOutputs[t] != nullptr)
                tapOutputs[t][i] = y;
        }
    };

    const float g = DelayMath::loopGain(feedback_);
    iFeedbackFx* fx = fx_;
    runBlock(frames, [&](unsigned i, float y, std::uint32_t w) {
        readTaps(i, w);
        const float x = in[i];
        const float shaped = fx != nullptr ? fx->process(y) : y;
        out[i] = shaped;
        return x + g * shaped;
    });
    // The taps keep where their glide reached; for the float steps that is the target.
    for (Tap& tap : taps_)
        tap.current = DelayMath::limit(tap.current, minFraction(), 1.0f);
    return outputsFinite(out, tapOutputs, frames);
}

namespace {

using Lanes = float __attribute__((vector_size(16)));
using Words = std::int32_t __attribute__((vector_size(16)));

// A read's places along a stretch, and where its glide stands after the stretch's last sample.
constexpr unsigned kGlideRow = MultiTapDelay::kStretch + 1;

Lanes select(Words mask, Lanes yes, Lanes no)
{
    return reinterpret_cast<Lanes>((reinterpret_cast<Words>(yes) & mask) | (reinterpret_cast<Words>(no) & ~mask));
}

// How readInterpolated reads at a fraction of a line of mask + 1 samples: the nearer of its two
// cells lies mask - offset samples behind the write index.
DelayMath::SteadyRead readAt(float fraction, std::uint32_t mask, float most = 1.0f)
{
    return DelayMath::steadyRead(mask, fraction * (static_cast<float>(mask) + 1.0f), most);
}

// How many of the n samples with reads at fractions[k] a stretch can take: none of its reads may
// reach a cell the stretch writes before it, that is the nearer cell of sample k must lie more than
// k samples behind. The fractions move in one direction along a glide, so the nearest cells of the
// stretch are those of its first or its last sample.
unsigned stretchFor(const float* fractions, unsigned n, std::uint32_t mask)
{
    const std::uint32_t first = mask - readAt(fractions[0], mask).offset;
    const std::uint32_t last = mask - readAt(fractions[n - 1], mask).offset;
    const std::uint32_t nearest = std::min(first, last);
    return std::max(1u, std::min<std::uint32_t>(n, nearest));
}

// stretchFor of every read: how many of the next limit samples one stretch can take. A read that
// stands at least limit + 2 samples back at both ends of its glide reaches no cell of the stretch
// (its nearer cell lies more than limit samples behind), so only nearer reads are worked out.
unsigned stretchForAll(unsigned reads, const float (*fractions)[kGlideRow], unsigned limit,
                       std::uint32_t mask)
{
    const float size = static_cast<float>(mask) + 1.0f;
    const auto least = static_cast<float>(limit + 2);
    bool far = true;
    for (unsigned r = 0; r < reads; ++r)
        far = far && fractions[r][0] * size >= least && fractions[r][limit - 1] * size >= least;
    if (far)
        return limit;
    unsigned n = limit;
    for (unsigned r = 0; r < reads; ++r)
        n = std::min(n, stretchFor(fractions[r], limit, mask));
    return n;
}

// Where the reads at fractions[k] of a line of mask + 1 samples take their cells, for the samples
// from write index w on, as DelayMath::readInterpolated works them out: the first cell's index,
// the two weights. Four at a time: the limits as selections, the whole part through a signed word
// (a position lies in [0, size - 1]). Inline: left to itself the compiler takes it out of line
// where a stretch places three reads, and a long block pays for the calls.
[[gnu::always_inline]] inline void placeReads(const float* fractions, unsigned n, std::uint32_t w,
                                              std::uint32_t mask, float most, std::uint32_t* first, float* earlier,
                                              float* later)
{
    const float size = static_cast<float>(mask) + 1.0f;
    const float top = size - 1.0f;
    const auto masks = Words{} + static_cast<std::int32_t>(mask);
    unsigned k = 0;
    for (; k + 4 <= n; k += 4) {
        Lanes fraction;
        __builtin_memcpy(&fraction, fractions + k, sizeof fraction);
        const Lanes unlimited = size - fraction * size;
        const Lanes below = select(unlimited < top, unlimited, Lanes{} + top);
        const Lanes position = select(unlimited > 0.0f, below, Lanes{});
        const Words whole = __builtin_convertvector(position, Words);
        Lanes weight = position - __builtin_convertvector(whole, Lanes);
        weight = select(weight > most, Lanes{} + most, weight);
        const Lanes rest = 1.0f - weight;
        const auto at = static_cast<std::int32_t>(w + k);
        const Words index = (Words{at, at + 1, at + 2, at + 3} + whole) & masks;
        __builtin_memcpy(first + k, &index, sizeof index);
        __builtin_memcpy(earlier + k, &rest, sizeof rest);
        __builtin_memcpy(later + k, &weight, sizeof weight);
    }
    for (; k < n; ++k) {
        const DelayMath::SteadyRead read = readAt(fractions[k], mask, most);
        first[k] = (w + k + read.offset) & mask;
        earlier[k] = read.earlier;
        later[k] = read.later;
    }
}

// The glides of R reads over n samples, side by side (each is a chain of additions, which would
// otherwise wait on itself): fractions[r][k] is where read r stands at sample k, and k = n where
// it stands after the last.
template <unsigned R>
void moveGlidesOf(const float* currents, const float* steps, float (*fractions)[kGlideRow], unsigned n)
{
    float at[R];
    for (unsigned r = 0; r < R; ++r)
        at[r] = currents[r];
    for (unsigned k = 0; k < n; ++k)
        for (unsigned r = 0; r < R; ++r) {
            fractions[r][k] = at[r];
            at[r] += steps[r];
        }
    for (unsigned r = 0; r < R; ++r)
        fractions[r][n] = at[r];
}

} // namespace

// The samples of the loop above, in stretches of vector loops: the glides of the main point and of
// the taps move sample by sample, with the same float additions; then every read's two cells and
// weights are worked out as readInterpolated works them out; the stretch ends before a sample whose
// reads would reach a cell the stretch writes before it; then the reads, the effect over the
// stretch in one call, and the stretch's writes.
bool MultiTapDelay::processInStretches(float* out, float** tapOutputs, const float* in, unsigned frames)
{
    switch (tapCount()) {
    case 0: return processInStretchesOf<1>(out, tapOutputs, in, frames);
    case 1: return processInStretchesOf<2>(out, tapOutputs, in, frames);
    case 2: return processInStretchesOf<3>(out, tapOutputs, in, frames);
    case 3: return processInStretchesOf<4>(out, tapOutputs, in, frames);
    default: return processInStretchesOf<kMaxStretchTaps + 1>(out, tapOutputs, in, frames);
    }
}

template <unsigned Reads>
bool MultiTapDelay::processInStretchesOf(float* out, float** tapOutputs, const float* in, unsigned frames)
{
    constexpr unsigned reads = Reads; // the main point, then the taps
    const std::uint32_t mask = mask_;
    float* buffer = buffer_.data();
    const float g = DelayMath::loopGain(feedback_);
    iFeedbackFx* fx = fx_ != nullptr && !fx_->isThrough() ? fx_ : nullptr;
    float currents[reads];
    float steps[reads];
    float weightLimits[reads];
    float* outputs[reads];
    // The outputs written, for the look for numbers that are not finite: at most one a read.
    static_assert(Reads <= kMaxStretchTaps + 1);
    const float* written[kMaxStretchTaps + 1] = {out};
    unsigned writtenCount = 1;
    currents[0] = current_ < 0.0f ? target_ : DelayMath::limit(current_, minFraction(), 1.0f);
    steps[0] = (target_ - currents[0]) / static_cast<float>(frames);
    weightLimits[0] = limit_;
    for (unsigned r = 1; r < reads; ++r) {
        const Tap& tap = taps_[r - 1];
        currents[r] = startOf(tap);
        steps[r] = (tap.target - currents[r]) / static_cast<float>(frames);
        weightLimits[r] = 1.0f;
        outputs[r] = tapOutputs != nullptr ? tapOutputs[r - 1] : nullptr;
        if (outputs[r] != nullptr)
            written[writtenCount++] = outputs[r];
    }
    float fractions[reads][kGlideRow];
    std::uint32_t firsts[reads][kStretch];
    float earliers[reads][kStretch];
    float laters[reads][kStretch];
    std::uint32_t w = write_;
    for (unsigned done = 0; done < frames;) {
        const unsigned limit = std::min(frames - done, kStretch);
        moveGlidesOf<reads>(currents, steps, fractions, limit);
        const unsigned n = stretchForAll(reads, fractions, limit, mask);
        for (unsigned r = 0; r < reads; ++r)
            placeReads(fractions[r], n, w & mask, mask, weightLimits[r], firsts[r], earliers[r], laters[r]);
        // The main point is read into the output, where the effect shapes it and the writes take it.
        float* y = out + done;
        float* ys[reads] = {y};
        for (unsigned r = 1; r < reads; ++r)
            ys[r] = outputs[r] != nullptr ? outputs[r] + done : nullptr;
        readPlaced(buffer, mask, reads, kStretch, firsts[0], earliers[0], laters[0], ys, n);
        // Where each glide stands after the stretch's last sample.
        for (unsigned r = 0; r < reads; ++r)
            currents[r] = fractions[r][n];
        if (fx != nullptr)
            fx->processBlock(y, n);
        const float* x = in + done;
        // The writes, in at most two runs that do not pass the line's end.
        const std::uint32_t at = w & mask;
        const unsigned before = std::min<std::uint32_t>(n, mask + 1 - at);
        for (unsigned k = 0; k < before; ++k)
            buffer[at + k] = x[k] + g * y[k];
        for (unsigned k = before; k < n; ++k)
            buffer[k - before] = x[k] + g * y[k];
        w += n;
        done += n;
    }
    // The taps keep where their glide reached; for the float steps that is the target.
    for (unsigned r = 1; r < reads; ++r)
        taps_[r - 1].current = DelayMath::limit(currents[r], minFraction(), 1.0f);
    current_ = target_;
    buffer_.noteWritten(frames);
    write_ = w & mask;
    return allFiniteOf(written, writtenCount, frames);
}

} // namespace Lumora::DSP
