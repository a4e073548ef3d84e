#include "synthesis/dsp/delay/v2/DelayImplementation.h"

#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/WideLoops.h"

#include <algorithm>

namespace Lumora::DSPv2 {

using DSP::DelayMath::limit;

namespace {

// One stretch of a standing line: sample i reads its delayed sample y (the cells from `cells` on,
// two neighbours weighted earlier and later, or one whole sample), writes s = x + g y at `written`
// and puts out y + ff s, as the sample loop does; the cells read lie behind those written. Answers
// the largest magnitude put out, as a bit pattern (DelayMath::allFinite's, in the same pass).
template <bool kInterpolated>
[[gnu::always_inline]] inline std::uint32_t standingStretch(const float* cells, float earlier, float later, float g,
                                                            float ff, const float* x, float* written, float* o,
                                                            unsigned n)
{
    std::uint32_t largest = 0;
    for (unsigned i = 0; i < n; ++i) {
        const float y = kInterpolated ? earlier * cells[i] + later * cells[i + 1] : cells[i];
        const float s = x[i] + g * y;
        written[i] = s;
        const float v = y + ff * s;
        o[i] = v;
        std::uint32_t bits;
        __builtin_memcpy(&bits, &v, sizeof bits);
        bits &= 0x7FFFFFFFu;
        largest = bits > largest ? bits : largest;
    }
    return largest;
}

template <bool kInterpolated>
std::uint32_t plainStretch(const float* cells, float earlier, float later, float g, float ff, const float* x,
                           float* written, float* o, unsigned n)
{
    return standingStretch<kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
template <bool kInterpolated>
LUMORA_WIDE_TARGET std::uint32_t wideStretch(const float* cells, float earlier, float later, float g, float ff,
                                             const float* x, float* written, float* o, unsigned n)
{
    return standingStretch<kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
}
#endif

template <bool kInterpolated>
std::uint32_t renderStretch(const float* cells, float earlier, float later, float g, float ff, const float* x,
                            float* written, float* o, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (DSP::wideDelayLoops())
        return wideStretch<kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
#endif
    return plainStretch<kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
}

} // namespace

Delay::Implementation::Implementation(SAMPLE_SIZE_TYPE sizeType, iFdbkFx* fx, bool interpolation, float limitValue)
    : size_(sampleSizeOf(sizeType))
    , mask_(size_ - 1)
    , buffer_(size_)
    , interpolation_(interpolation)
    , limit_(limit(limitValue, 0.0f, 1.0f))
    , fx_(fx)
{
}

Delay::Implementation::~Implementation() = default;

void Delay::Implementation::reset()
{
    buffer_.clear();
    write_ = 0;
    current_ = -1.0f;
    if (fx_ != nullptr)
        fx_->reset();
}

void Delay::Implementation::setFraction(float fraction)
{
    target_ = limit(fraction, 1.0f / static_cast<float>(size_), 1.0f);
}

void Delay::Implementation::setFeedBack(float feedback)
{
    feedback_ = limit(feedback, -1.0f, 1.0f);
}

void Delay::Implementation::setFeedForward(float feedForward)
{
    feedForward_ = limit(feedForward, -1.0f, 1.0f);
}

// The loop is compiled with and without the effect, so that a line without one tests for it once
// per block rather than per sample.
template <class Read>
void Delay::Implementation::run(float* out, const float* in, unsigned frames, Read&& read)
{
    if (fx_ != nullptr)
        runWith<true>(out, in, frames, read);
    else
        runWith<false>(out, in, frames, read);
}

template <bool kFx, class Read>
void Delay::Implementation::runWith(float* out, const float* in, unsigned frames, Read& read)
{
    const float g = DSP::DelayMath::loopGain(feedback_);
    const float ff = feedForward_;
    float* buffer = buffer_.data();
    const std::uint32_t mask = mask_;
    std::uint32_t w = write_;
    for (unsigned i = 0; i < frames; ++i, ++w) {
        float y = read(buffer, w);
        if constexpr (kFx)
            y = fx_->process(y);
        const float s = in[i] + g * y;
        buffer[w & mask] = s;
        out[i] = y + ff * s;
    }
    buffer_.noteWritten(frames);
    write_ = w & mask;
}

bool Delay::Implementation::process(float* out, const float* in, unsigned frames)
{
    if (frames == 0)
        return true;
    if (!interpolation_) {
        const auto delay = static_cast<std::uint32_t>(target_ * static_cast<float>(size_));
        auto readOne = [&](const float* buffer, std::uint32_t w) { return buffer[(w - delay) & mask_]; };
        if (fx_ != nullptr) {
            run(out, in, frames, readOne);
            return DSP::DelayMath::allFinite(out, frames);
        }
        return runSteady<false>(
            out, in, frames, [&](std::uint32_t w, unsigned limit) { return DSP::DelayMath::wholeRun(delay, w, mask_, limit); },
            [&](const float* buffer, std::uint32_t w) { return buffer + ((w - delay) & mask_); }, 1.0f, 0.0f, readOne);
    }
    const float size = static_cast<float>(size_);
    // A time standing on its target (the usual block) steps by nothing: the target lies within the
    // clamp already.
    const bool standing = current_ == target_;
    float current = standing || current_ < 0.0f ? target_ : limit(current_, 1.0f / size, 1.0f);
    const float step = standing ? 0.0f : (target_ - current) / static_cast<float>(frames);
    if (step == 0.0f && fx_ == nullptr) {
        // The usual block: the time stands still, so every sample reads the same two cells apart.
        const float delaySamples = current * size;
        if (!DSP::DelayMath::sameBits(delaySamples, steadyFor_)) {
            steady_ = DSP::DelayMath::steadyRead(mask_, delaySamples, limit_);
            steadyFor_ = delaySamples;
        }
        const DSP::DelayMath::SteadyRead read = steady_;
        const bool finite = runSteady<true>(
            out, in, frames, [&](std::uint32_t w, unsigned limit) { return DSP::DelayMath::steadyRun(read, w, mask_, limit); },
            [&](const float* buffer, std::uint32_t w) { return buffer + ((w + read.offset) & mask_); }, read.earlier,
            read.later, [&](const float* buffer, std::uint32_t w) {
                return DSP::DelayMath::readInterpolated(buffer, mask_, w, delaySamples, limit_);
            });
        current_ = target_;
        return finite;
    }
    run(out, in, frames, [&](const float* buffer, std::uint32_t w) {
        const float y = DSP::DelayMath::readInterpolated(buffer, mask_, w, current * size, limit_);
        current += step;
        return y;
    });
    current_ = target_;
    return DSP::DelayMath::allFinite(out, frames);
}

// The same samples as the loop without an effect, in stretches that read before they write (see
// steadyRun), each one vector loop: first(buffer, w) is the first cell the stretch from write index
// w (masked) reads, with the weights earlier and later of its two neighbours where it interpolates
// (whole-sample reads take one cell). A sample whose two cells straddle the buffer's end goes
// alone through the plain loop, reading with readOne. Answers whether every sample put out is
// finite.
template <bool kInterpolated, class Stretch, class First, class ReadOne>
bool Delay::Implementation::runSteady(float* out, const float* in, unsigned frames, Stretch&& stretch, First&& first,
                                      float earlier, float later, ReadOne&& readOne)
{
    const float g = DSP::DelayMath::loopGain(feedback_);
    const float ff = feedForward_;
    float* buffer = buffer_.data();
    bool finite = true;
    for (unsigned done = 0; done < frames;) {
        const std::uint32_t w = write_;
        const unsigned n = stretch(w, std::min(frames - done, kStretch));
        if (n == 0) {
            runWith<false>(out + done, in + done, 1, readOne);
            finite = finite && DSP::DelayMath::allFinite(out + done, 1);
            ++done;
            continue;
        }
        const std::uint32_t largest =
            renderStretch<kInterpolated>(first(buffer, w), earlier, later, g, ff, in + done, buffer + w, out + done, n);
        finite = finite && largest < 0x7F800000u;
        write_ = (w + n) & mask_;
        buffer_.noteWritten(n);
        done += n;
    }
    return finite;
}

// Over zeros every read is 0: the effect is fed zeros and the time ends on its target.
void Delay::Implementation::idle(unsigned frames)
{
    if (frames == 0)
        return;
    if (fx_ != nullptr)
        for (unsigned i = 0; i < frames; ++i)
            fx_->process(0.0f);
    if (interpolation_)
        current_ = target_;
}

} // namespace Lumora::DSPv2
