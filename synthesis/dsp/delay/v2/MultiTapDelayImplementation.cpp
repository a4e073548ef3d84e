#include "synthesis/dsp/delay/v2/MultiTapDelayImplementation.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/WideLoops.h"
#include "synthesis/dsp/delay/v2/Lanes.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSPv2 {

using DSP::DelayMath::limit;
using DSP::DelayMath::settleGlide;
using DSP::DelayMath::startGlide;
using DSP::DelayMath::stepGlide;

namespace {

using StandingTap = MultiTapDelay::Implementation::StandingTap;

// One stretch of standing taps: sample i reads each tap's delayed sample y, puts out y times its
// level and adds y times its feedback, scaled, to the input in tap order; the sum is written at
// `written`. W samples at a time as lanes, then the rest one by one, as the sample loop does it.
// The cells read lie behind those written (see DelayMath::steadyRun). kCount taps, or, for 0,
// `count` of them. Answers whether every sample put out is finite.
using TapMix = MultiTapDelay::Implementation::TapMix;

// Writes the mix of four taps' outputs at one sample or W of them, in TapMix's order.
template <class F>
[[gnu::always_inline]] inline void writeMixOfFour(float* out, const F (&o)[4], float gain)
{
    const F m = (((o[0] + o[2]) - o[1]) - o[3]) * gain;
    __builtin_memcpy(out, &m, sizeof m);
}

template <unsigned W, std::size_t kCount, bool kMix>
[[gnu::always_inline]] inline bool standingTaps(const StandingTap* taps, std::size_t count, float fbScale,
                                                const float* x, float* written, unsigned n, TapMix mix)
{
    static_assert(!kMix || kCount == 4, "the mix is of four taps, each put out");
    using F = typename Lanes::Of<W>::Float;
    using B = typename Lanes::Of<W>::Bits;
    if constexpr (kCount != 0)
        count = kCount;
    B overflow{};
    unsigned i = 0;
    for (; i + W <= n; i += W) {
        F sum;
        __builtin_memcpy(&sum, x + i, sizeof sum);
        [[maybe_unused]] F outs[4];
        for (std::size_t t = 0; t < count; ++t) {
            const StandingTap& tap = taps[t];
            F cell;
            F next;
            __builtin_memcpy(&cell, tap.cells + i, sizeof cell);
            __builtin_memcpy(&next, tap.cells + i + 1, sizeof next);
            const F y = tap.earlier * cell + tap.later * next;
            if (kMix || tap.out != nullptr) {
                const F o = y * tap.level;
                __builtin_memcpy(tap.out + i, &o, sizeof o);
                Lanes::markNotFinite(overflow, o);
                if constexpr (kMix)
                    outs[t] = o;
            }
            sum += y * tap.feedback * fbScale;
        }
        __builtin_memcpy(written + i, &sum, sizeof sum);
        if constexpr (kMix) {
            writeMixOfFour(mix.out + i, outs, mix.gain);
        }
    }
    bool finite = Lanes::noneSet(overflow);
    for (; i < n; ++i) {
        float sum = x[i];
        [[maybe_unused]] float outs[4];
        for (std::size_t t = 0; t < count; ++t) {
            const StandingTap& tap = taps[t];
            const float y = tap.earlier * tap.cells[i] + tap.later * tap.cells[i + 1];
            if (kMix || tap.out != nullptr) {
                tap.out[i] = y * tap.level;
                finite = finite && std::isfinite(tap.out[i]);
                if constexpr (kMix)
                    outs[t] = tap.out[i];
            }
            sum += y * tap.feedback * fbScale;
        }
        written[i] = sum;
        if constexpr (kMix)
            writeMixOfFour(mix.out + i, outs, mix.gain);
    }
    return finite;
}

template <std::size_t kCount, bool kMix>
bool plainTaps(const StandingTap* taps, std::size_t count, float fbScale, const float* x, float* written, unsigned n,
               TapMix mix)
{
    return standingTaps<4, kCount, kMix>(taps, count, fbScale, x, written, n, mix);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
template <std::size_t kCount, bool kMix>
LUMORA_WIDE_TARGET bool wideTaps(const StandingTap* taps, std::size_t count, float fbScale, const float* x,
                                 float* written, unsigned n, TapMix mix)
{
    return standingTaps<8, kCount, kMix>(taps, count, fbScale, x, written, n, mix);
}
#endif

template <std::size_t kCount, bool kMix>
bool renderTaps(const StandingTap* taps, std::size_t count, float fbScale, const float* x, float* written, unsigned n,
                TapMix mix)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (DSP::wideDelayLoops())
        return wideTaps<kCount, kMix>(taps, count, fbScale, x, written, n, mix);
#endif
    return plainTaps<kCount, kMix>(taps, count, fbScale, x, written, n, mix);
}

} // namespace

MultiTapDelay::Implementation::Implementation(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount)
    : size_(sampleSizeOf(sizeType))
    , mask_(size_ - 1)
    , buffer_(size_)
    , taps_(tapCount)
    , pointers_(tapCount, nullptr)
{
}

MultiTapDelay::Implementation::~Implementation() = default;

// The taps' scratch buffers are left as they are: processSum writes every sample it reads.
void MultiTapDelay::Implementation::reset()
{
    buffer_.clear();
    write_ = 0;
    settled_ = false;
    keptBlocks_ = 0;
    for (Tap& tap : taps_) {
        settleGlide(tap.time);
        settleGlide(tap.feedback);
        settleGlide(tap.level);
    }
}

void MultiTapDelay::Implementation::setTap(unsigned tap, unsigned samples, float feedback, float level)
{
    if (tap >= taps_.size())
        return;
    const float size = static_cast<float>(size_);
    Tap& t = taps_[tap];
    const float time = limit(static_cast<float>(samples) / size, 1.0f / size, longestTime_);
    feedback = limit(feedback, -1.0f, 1.0f);
    level = std::isfinite(level) ? level : 0.0f;
    using DSP::DelayMath::sameBits;
    if (!sameBits(time, t.time.target) || !sameBits(feedback, t.feedback.target) || !sameBits(level, t.level.target))
        settled_ = false;
    t.time.target = time;
    t.feedback.target = feedback;
    t.level.target = level;
}

// A tap time the taps stand on beyond the part in use (the half line they start with) is brought
// within it, so that no read wraps round the part.
void MultiTapDelay::Implementation::keepDelaysUpTo(unsigned samples)
{
    const std::uint32_t used = DSP::DelayMath::partInUse(samples, size_);
    mask_ = used - 1;
    longestTime_ = static_cast<float>(used) / static_cast<float>(size_);
    buffer_.useFirst(used);
    for (Tap& tap : taps_)
        tap.time.target = std::min(tap.time.target, longestTime_);
    reset();
}

// The taps' feedback gains add up inside one loop; when they could add up to unity or more the
// whole set is scaled down to stay below it.
float MultiTapDelay::Implementation::feedbackScale() const
{
    float start = 0.0f;
    float end = 0.0f;
    for (const Tap& tap : taps_) {
        start += std::fabs(tap.feedback.current);
        end += std::fabs(tap.feedback.target);
    }
    const float largest = std::max(start, end);
    return largest > DSP::DelayMath::kMaxLoopGain ? DSP::DelayMath::kMaxLoopGain / largest : 1.0f;
}

// A block that finds every glide standing still leaves them all where they are (runSteady steps
// none), and the next block's start, for the same length and targets, sets them up exactly as
// this one's did: its steps, the feedback scale and the taps' reads all come out the same. Such
// blocks go straight to runSteady with what the first of them worked out.
bool MultiTapDelay::Implementation::processMixed(float* const* tapOutputs, const TapMix& mix, const float* in,
                                                 unsigned frames)
{
    if (taps_.size() != 4) {
        process(tapOutputs, in, frames);
        return false;
    }
    if (keptBlocks_ > 0 && settled_ && frames == keptFrames_ && frames == settledFrames_)
        return continueMixed(tapOutputs, mix, in, frames);
    return render(tapOutputs, in, frames, &mix);
}

// runSteadyOf's block of one kept stretch, on its own: the steady path's steps and stretch cuts,
// which it takes none of, cost a short block more than its four taps' loop.
bool MultiTapDelay::Implementation::continueMixed(float* const* tapOutputs, const TapMix& mix, const float* in,
                                                  unsigned frames)
{
    StandingTap* standing = settledTaps_.data();
    for (unsigned t = 0; t < 4; ++t)
        standing[t].out = tapOutputs[t];
    const std::uint32_t w = write_;
    const bool finite = renderTaps<4, true>(standing, 4, settledScale_, in, buffer_.data() + w, frames, mix);
    write_ = (w + frames) & mask_;
    buffer_.noteWritten(frames);
    for (unsigned t = 0; t < 4; ++t)
        standing[t].cells += frames;
    --keptBlocks_;
    if (finite)
        return true;
    recoverFromNonFinite(tapOutputs, frames);
    return false;
}

bool MultiTapDelay::Implementation::render(float* const* tapOutputs, const float* in, unsigned frames,
                                           const TapMix* mix)
{
    if (frames == 0)
        return true;
    bool finite;
    bool mixed = false;
    if (settled_ && frames == settledFrames_) {
        finite = runSteady(tapOutputs, in, frames, mix);
        mixed = mix != nullptr;
    } else {
        keptBlocks_ = 0;
        const bool standing = startBlock(frames);
        const float fbScale = feedbackScale();
        settled_ = standing && taps_.size() <= kMaxSteadyTaps;
        if (settled_) {
            for (std::size_t t = 0; t < taps_.size(); ++t) {
                const DSP::DelayMath::SteadyRead read = readAt(taps_[t].time.current * static_cast<float>(size_));
                settledReads_[t] = read;
                settledTaps_[t] = {nullptr, read.earlier, read.later, taps_[t].level.current,
                                   taps_[t].feedback.current, nullptr};
            }
            settledScale_ = fbScale;
            settledFrames_ = frames;
            settledStretch_ = stretchLimit(settledReads_.data());
            finite = runSteady(tapOutputs, in, frames, mix);
            mixed = mix != nullptr;
        } else {
            runGliding(tapOutputs, in, 0, frames, fbScale);
            finite = true;
            for (std::size_t t = 0; t < taps_.size(); ++t)
                if (tapOutputs[t] != nullptr)
                    finite = finite && DSP::DelayMath::allFinite(tapOutputs[t], frames);
        }
    }
    if (!finite) {
        recoverFromNonFinite(tapOutputs, frames);
        return false;
    }
    return mixed;
}

// The longest stretch the taps' reads allow wherever the write index stands: within kStretch and
// each read's distance behind the write index (one sample where a read takes the cell written).
unsigned MultiTapDelay::Implementation::stretchLimit(const DSP::DelayMath::SteadyRead* reads) const
{
    unsigned limit = kStretch;
    for (std::size_t t = 0; t < taps_.size(); ++t)
        limit = DSP::DelayMath::steadyStretch(reads[t], mask_, limit);
    return limit;
}

bool MultiTapDelay::Implementation::startBlock(unsigned frames)
{
    for (Tap& tap : taps_) {
        startGlide(tap.time, frames);
        startGlide(tap.feedback, frames);
        startGlide(tap.level, frames);
    }
    return std::all_of(taps_.begin(), taps_.end(), [](const Tap& tap) {
        return DSP::DelayMath::steady(tap.time) && DSP::DelayMath::steady(tap.feedback) &&
               DSP::DelayMath::steady(tap.level);
    });
}

// Frames [from, from + frames) sample by sample, every glide advancing.
void MultiTapDelay::Implementation::runGliding(float* const* tapOutputs, const float* in, unsigned from,
                                              unsigned frames, float fbScale)
{
    const float size = static_cast<float>(size_);
    float* buffer = buffer_.data();
    std::uint32_t w = write_;
    const std::size_t count = taps_.size();
    keptBlocks_ = 0;
    for (unsigned i = from; i < from + frames; ++i, ++w) {
        float sum = in[i];
        for (std::size_t t = 0; t < count; ++t) {
            Tap& tap = taps_[t];
            stepGlide(tap.time);
            const float y = DSP::DelayMath::readInterpolated(buffer, mask_, w, readAt(tap.time.current * size));
            stepGlide(tap.level);
            if (tapOutputs[t] != nullptr)
                tapOutputs[t][i] = y * tap.level.current;
            stepGlide(tap.feedback);
            sum += y * tap.feedback.current * fbScale;
        }
        buffer[w & mask_] = sum;
    }
    buffer_.noteWritten(frames);
    write_ = w & mask_;
}

// The stretches' loops are compiled for each usual number of taps (the reverb's early taps are
// four), so that their loops over the taps unroll; more taps take a count known at run time.
// mix is taken with four taps alone (see processMixed).
bool MultiTapDelay::Implementation::runSteady(float* const* tapOutputs, const float* in, unsigned frames,
                                              const TapMix* mix)
{
    switch (taps_.size()) {
    case 1: return runSteadyOf<1, false>(tapOutputs, in, frames, nullptr);
    case 2: return runSteadyOf<2, false>(tapOutputs, in, frames, nullptr);
    case 3: return runSteadyOf<3, false>(tapOutputs, in, frames, nullptr);
    case 4:
        return mix != nullptr ? runSteadyOf<4, true>(tapOutputs, in, frames, mix)
                              : runSteadyOf<4, false>(tapOutputs, in, frames, nullptr);
    default: return runSteadyOf<0, false>(tapOutputs, in, frames, nullptr);
    }
}

// Every tap standing still: the same sums in stretches that read before they write (see
// steadyRun), each one vector loop over the taps' reads in tap order. A sample whose cells straddle
// the buffer's end goes alone through the sample loop.
template <std::size_t kCount, bool kMix>
bool MultiTapDelay::Implementation::runSteadyOf(float* const* tapOutputs, const float* in, unsigned frames,
                                                const TapMix* mix)
{
    const TapMix mixAt = kMix ? *mix : TapMix{nullptr, 0.0f};
    const std::size_t count = kCount != 0 ? kCount : taps_.size();
    const DSP::DelayMath::SteadyRead* reads = settledReads_.data();
    const unsigned stretch = settledStretch_;
    const float fbScale = settledScale_;
    StandingTap* standing = settledTaps_.data();
    float* buffer = buffer_.data();
    const std::uint32_t used = mask_ + 1;
    bool finite = true;
    // The cells of a block kept from the last are in place, one stretch the whole block long.
    const bool kept = keptBlocks_ > 0 && frames == keptFrames_;
    bool oneStretch = kept;
    const std::uint32_t start = write_;
    for (unsigned done = 0; done < frames;) {
        const std::uint32_t w = write_;
        unsigned n = frames;
        if (!kept) {
            // DelayMath::steadyRun over every tap: the stretch limit holds the terms of the reads alone.
            n = std::min({frames - done, stretch, used - w});
            for (std::size_t t = 0; t < count; ++t) {
                const std::uint32_t first = (w + reads[t].offset) & mask_;
                n = std::min(n, mask_ - first);
                standing[t].cells = buffer + first;
            }
            oneStretch = n == frames;
        }
        if (n == 0) {
            runGliding(tapOutputs, in, done, 1, fbScale);
            for (std::size_t t = 0; t < count; ++t)
                if (tapOutputs[t] != nullptr)
                    finite = finite && std::isfinite(tapOutputs[t][done]);
            if constexpr (kMix) {
                const float outs[4] = {tapOutputs[0][done], tapOutputs[1][done], tapOutputs[2][done],
                                       tapOutputs[3][done]};
                writeMixOfFour(mixAt.out + done, outs, mixAt.gain);
            }
            ++done;
            continue;
        }
        for (std::size_t t = 0; t < count; ++t)
            standing[t].out = tapOutputs[t] != nullptr ? tapOutputs[t] + done : nullptr;
        const TapMix stretchMix{kMix ? mixAt.out + done : nullptr, mixAt.gain};
        finite = renderTaps<kCount, kMix>(standing, count, fbScale, in + done, buffer + w, n, stretchMix) && finite;
        write_ = (w + n) & mask_;
        buffer_.noteWritten(n);
        done += n;
    }
    if (kept) {
        for (std::size_t t = 0; t < count; ++t)
            standing[t].cells += frames;
        --keptBlocks_;
    } else if (oneStretch) {
        keepStretch(count, start, frames);
    }
    return finite;
}

// The next block of the same length finds the taps standing as this one did (until a target moves,
// which makes the block after it start its glides again), so its one stretch starts at the cells
// after this one's and is cut by nothing where its writes and the taps' reads stay within the line
// and the stretch limit allows it.
void MultiTapDelay::Implementation::keepStretch(std::size_t count, std::uint32_t w, unsigned frames)
{
    keptBlocks_ = 0;
    if (frames > settledStretch_)
        return;
    const std::uint32_t used = mask_ + 1;
    const float* buffer = buffer_.data();
    unsigned blocks = (used - (w + frames)) / frames;
    for (std::size_t t = 0; t < count; ++t) {
        settledTaps_[t].cells += frames;
        const auto first = static_cast<std::uint32_t>(settledTaps_[t].cells - buffer);
        blocks = std::min(blocks, DSP::DelayMath::blocksWithinLine(used, w + frames, first, frames));
    }
    keptBlocks_ = blocks;
    keptFrames_ = frames;
}

// Each glide moves alone, so stepping one through the whole block and then the next leaves each
// where process, which interleaves them sample by sample, does.
void MultiTapDelay::Implementation::idle(unsigned frames)
{
    if (frames == 0)
        return;
    for (Tap& tap : taps_) {
        for (Glide* g : {&tap.time, &tap.feedback, &tap.level}) {
            startGlide(*g, frames);
            DSP::DelayMath::advanceGlide(*g, frames, [](Glide& x) { stepGlide(x); });
        }
    }
    settled_ = false;
    keptBlocks_ = 0;
}

void MultiTapDelay::Implementation::recoverFromNonFinite(float* const* tapOutputs, unsigned frames)
{
    reset();
    for (std::size_t t = 0; t < taps_.size(); ++t)
        if (tapOutputs[t] != nullptr)
            Platform::Vdsp::clear(tapOutputs[t], frames);
}

void MultiTapDelay::Implementation::processSum(float* out, const float* in, unsigned frames)
{
    for (std::size_t t = 0; t < taps_.size(); ++t) {
        if (taps_[t].scratch.size() < frames)
            taps_[t].scratch.resize(frames);
        pointers_[t] = taps_[t].scratch.data();
    }
    process(pointers_.data(), in, frames);
    if (taps_.empty()) {
        Platform::Vdsp::clear(out, frames);
        return;
    }
    Platform::Vdsp::copy(taps_[0].scratch.data(), out, frames);
    for (std::size_t t = 1; t < taps_.size(); ++t)
        Platform::Vdsp::add(out, taps_[t].scratch.data(), out, frames);
}

} // namespace Lumora::DSPv2
