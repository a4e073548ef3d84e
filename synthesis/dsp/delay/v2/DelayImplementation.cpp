#include "synthesis/dsp/delay/v2/DelayImplementation.h"

#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/WideLoops.h"
#include "synthesis/dsp/delay/v2/Lanes.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSPv2 {

using DSP::DelayMath::limit;

namespace {

// One stretch of a standing line: sample i reads its delayed sample y (the cells from `cells` on,
// two neighbours weighted earlier and later, or one whole sample), writes s = x + g y at `written`
// and puts out y + ff s, as the sample loop does; W samples at a time, then the rest one by one.
// The cells read lie behind those written (see DelayMath::steadyRun), so each group's reads come
// first; x is o or lies apart from it. Answers whether every sample put out is finite.
template <unsigned W, bool kInterpolated>
[[gnu::always_inline]] inline bool standingStretch(const float* cells, float earlier, float later, float g, float ff,
                                                   const float* x, float* written, float* o, unsigned n)
{
    using F = typename Lanes::Of<W>::Float;
    using B = typename Lanes::Of<W>::Bits;
    B overflow{};
    unsigned i = 0;
    for (; i + W <= n; i += W) {
        F y;
        __builtin_memcpy(&y, cells + i, sizeof y);
        if constexpr (kInterpolated) {
            F next;
            __builtin_memcpy(&next, cells + i + 1, sizeof next);
            y = earlier * y + later * next;
        }
        F in;
        __builtin_memcpy(&in, x + i, sizeof in);
        const F s = in + g * y;
        __builtin_memcpy(written + i, &s, sizeof s);
        const F v = y + ff * s;
        __builtin_memcpy(o + i, &v, sizeof v);
        Lanes::markNotFinite(overflow, v);
    }
    bool finite = Lanes::noneSet(overflow);
    for (; i < n; ++i) {
        const float y = kInterpolated ? earlier * cells[i] + later * cells[i + 1] : cells[i];
        const float s = x[i] + g * y;
        written[i] = s;
        const float v = y + ff * s;
        o[i] = v;
        finite = finite && std::isfinite(v);
    }
    return finite;
}

template <bool kInterpolated>
bool plainStretch(const float* cells, float earlier, float later, float g, float ff, const float* x, float* written,
                  float* o, unsigned n)
{
    return standingStretch<4, kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
template <bool kInterpolated>
LUMORA_WIDE_TARGET bool wideStretch(const float* cells, float earlier, float later, float g, float ff, const float* x,
                                    float* written, float* o, unsigned n)
{
    return standingStretch<8, kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
}
#endif

template <bool kInterpolated>
bool renderStretch(const float* cells, float earlier, float later, float g, float ff, const float* x, float* written,
                   float* o, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (DSP::wideDelayLoops())
        return wideStretch<kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
#endif
    return plainStretch<kInterpolated>(cells, earlier, later, g, ff, x, written, o, n);
}

using SeriesStage = Delay::Implementation::SeriesStage;

// A series pass's input: one signal, or the sum of two taken sample by sample as the pass reads it.
struct OneInput {
    const float* x;

    template <class F>
    [[gnu::always_inline]] void group(F& v, unsigned i) const
    {
        __builtin_memcpy(&v, x + i, sizeof v);
    }
    [[gnu::always_inline]] float at(unsigned i) const { return x[i]; }
};

struct SumInput {
    const float* a;
    const float* b;

    template <class F>
    [[gnu::always_inline]] void group(F& v, unsigned i) const
    {
        F u;
        __builtin_memcpy(&u, a + i, sizeof u);
        __builtin_memcpy(&v, b + i, sizeof v);
        v = u + v;
    }
    [[gnu::always_inline]] float at(unsigned i) const { return a[i] + b[i]; }
};

// One block through kCount standing lines in series, each sample through every line in turn as
// standingStretch takes it through one, the output of each line the input of the next; only the
// last one's is put out. None of the lines reads a cell the block writes, and the input lies apart
// from o. The lines' settings are held in locals: through the stage array, every store to a line
// would make the compiler load them again. Answers whether every line's output was finite.
template <unsigned W, unsigned kCount, class Input>
[[gnu::always_inline]] inline bool seriesStretch(const SeriesStage* stages, Input x, float* o, unsigned n)
{
    using F = typename Lanes::Of<W>::Float;
    using B = typename Lanes::Of<W>::Bits;
    const float* cells[kCount];
    float* written[kCount];
    float earlier[kCount], later[kCount], g[kCount], ff[kCount];
    for (unsigned k = 0; k < kCount; ++k) {
        cells[k] = stages[k].cells;
        written[k] = stages[k].written;
        earlier[k] = stages[k].earlier;
        later[k] = stages[k].later;
        g[k] = stages[k].g;
        ff[k] = stages[k].ff;
    }
    B overflow{};
    unsigned i = 0;
    for (; i + W <= n; i += W) {
        F v;
        x.group(v, i);
        for (unsigned k = 0; k < kCount; ++k) {
            F y;
            F next;
            __builtin_memcpy(&y, cells[k] + i, sizeof y);
            __builtin_memcpy(&next, cells[k] + i + 1, sizeof next);
            y = earlier[k] * y + later[k] * next;
            const F s = v + g[k] * y;
            __builtin_memcpy(written[k] + i, &s, sizeof s);
            v = y + ff[k] * s;
            Lanes::markNotFinite(overflow, v);
        }
        __builtin_memcpy(o + i, &v, sizeof v);
    }
    bool finite = Lanes::noneSet(overflow);
    for (; i < n; ++i) {
        float v = x.at(i);
        for (unsigned k = 0; k < kCount; ++k) {
            const float y = earlier[k] * cells[k][i] + later[k] * cells[k][i + 1];
            const float s = v + g[k] * y;
            written[k][i] = s;
            v = y + ff[k] * s;
            finite = finite && std::isfinite(v);
        }
        o[i] = v;
    }
    return finite;
}

// Two chains fed one input, a + b: seriesStretch on each in turn, the sum taken as each reads it.
template <unsigned W, unsigned kCount>
[[gnu::always_inline]] inline bool pairStretch(const SeriesStage* left, const SeriesStage* right, const float* a,
                                               const float* b, float* oL, float* oR, unsigned n)
{
    const bool finiteL = seriesStretch<W, kCount>(left, SumInput{a, b}, oL, n);
    return seriesStretch<W, kCount>(right, SumInput{a, b}, oR, n) && finiteL;
}

template <unsigned kCount>
bool plainSeries(const SeriesStage* stages, const float* x, float* o, unsigned n)
{
    return seriesStretch<4, kCount>(stages, OneInput{x}, o, n);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
template <unsigned kCount>
LUMORA_WIDE_TARGET bool wideSeries(const SeriesStage* stages, const float* x, float* o, unsigned n)
{
    return seriesStretch<8, kCount>(stages, OneInput{x}, o, n);
}
#endif

template <unsigned kCount>
bool renderSeries(const SeriesStage* stages, const float* x, float* o, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (DSP::wideDelayLoops())
        return wideSeries<kCount>(stages, x, o, n);
#endif
    return plainSeries<kCount>(stages, x, o, n);
}

template <unsigned kCount>
bool plainPair(const SeriesStage* left, const SeriesStage* right, const float* a, const float* b, float* oL, float* oR,
               unsigned n)
{
    return pairStretch<4, kCount>(left, right, a, b, oL, oR, n);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
template <unsigned kCount>
LUMORA_WIDE_TARGET bool widePair(const SeriesStage* left, const SeriesStage* right, const float* a, const float* b,
                                 float* oL, float* oR, unsigned n)
{
    return pairStretch<8, kCount>(left, right, a, b, oL, oR, n);
}
#endif

template <unsigned kCount>
bool renderPair(const SeriesStage* left, const SeriesStage* right, const float* a, const float* b, float* oL,
                float* oR, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (DSP::wideDelayLoops())
        return widePair<kCount>(left, right, a, b, oL, oR, n);
#endif
    return plainPair<kCount>(left, right, a, b, oL, oR, n);
}

// The most lines one series pass takes.
constexpr unsigned kMostInSeries = 3;

} // namespace

Delay::Implementation::Implementation(SAMPLE_SIZE_TYPE sizeType, iFdbkFx* fx, bool interpolation, float limitValue)
    : size_(sampleSizeOf(sizeType))
    , used_(size_)
    , mask_(size_ - 1)
    , buffer_(size_)
    , interpolation_(interpolation)
    , interpolatedAlone_(interpolation && fx == nullptr)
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
    const float target = limit(fraction, 1.0f / static_cast<float>(size_), longestTime_);
    readsTarget_ = readsTarget_ && DSP::DelayMath::sameBits(target, target_);
    target_ = target;
}

// A time standing beyond the part in use (the half line a line starts with) is brought within it,
// so that no read wraps round the part.
void Delay::Implementation::keepDelaysUpTo(unsigned samples)
{
    const std::uint32_t used = DSP::DelayMath::partInUse(samples, size_);
    used_ = used;
    mask_ = used - 1;
    longestTime_ = static_cast<float>(used) / static_cast<float>(size_);
    buffer_.useFirst(used);
    target_ = std::min(target_, longestTime_);
    readsTarget_ = false;
    steadyFor_ = std::numeric_limits<float>::quiet_NaN();
    reset();
}

void Delay::Implementation::setFeedBack(float feedback)
{
    feedback_ = limit(feedback, -1.0f, 1.0f);
    loopGain_ = DSP::DelayMath::loopGain(feedback_);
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
void Delay::Implementation::runWith(float* out, const float* in, unsigned frames, Read&& read)
{
    const float g = loopGain_;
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
    // The usual block: a standing time whose reads and writes fit one stretch.
    if (takesStandingTime()) {
        const std::uint32_t w = write_;
        const std::uint32_t first = firstRead();
        if (frames <= oneStretch_ && frames <= used_ - w && frames < used_ - first) {
            const bool finite = renderStretch<true>(buffer_.data() + first, steady_.earlier, steady_.later, loopGain_,
                                                    feedForward_, in, buffer_.data() + w, out, frames);
            write_ = (w + frames) & mask_;
            buffer_.noteWritten(frames);
            return finite;
        }
        return standing<true>(out, in, frames);
    }
    return processMoving(out, in, frames);
}

[[gnu::always_inline]] inline bool Delay::Implementation::standsClearOf(unsigned frames)
{
    return takesStandingTime() && frames <= clearOf_ && frames <= used_ - write_ && frames < used_ - firstRead();
}

bool Delay::Implementation::processSeries(Delay* const* lines, unsigned count, float* out, const float* in,
                                          unsigned frames)
{
    if (frames == 0)
        return true;
    if (out == in)
        return false;
    if (count == 2)
        return runSeries<2>(lines, out, in, frames);
    if (count == kMostInSeries)
        return runSeries<kMostInSeries>(lines, out, in, frames);
    return false;
}

template <unsigned kCount>
[[gnu::always_inline]] inline bool Delay::Implementation::seriesStages(Delay* const* lines, unsigned frames,
                                                                      SeriesStage* stages)
{
    for (unsigned k = 0; k < kCount; ++k) {
        Implementation& line = *lines[k]->impl_;
        if (!line.standsClearOf(frames))
            return false;
        float* buffer = line.buffer_.data();
        stages[k] = {buffer + line.firstRead(), line.steady_.earlier,
                     line.steady_.later, line.loopGain_, line.feedForward_, buffer + line.write_};
    }
    return true;
}

// None of the lines read a cell the pass wrote, so moving their write index back undoes it.
template <unsigned kCount>
[[gnu::always_inline]] inline void Delay::Implementation::moveWrites(Delay* const* lines, unsigned frames, bool forward)
{
    for (unsigned k = 0; k < kCount; ++k) {
        Implementation& line = *lines[k]->impl_;
        if (forward) {
            line.write_ = (line.write_ + frames) & line.mask_;
            line.buffer_.noteWritten(frames);
        } else {
            line.write_ = (line.write_ - frames) & line.mask_;
        }
    }
}

// A line whose output is not finite starts again from silence and puts out zeros, which the lines
// after it then take in turn: that rare block is run again line by line, from before it. The count
// is a constant, so that the lines' tests and stages unroll.
template <unsigned kCount>
bool Delay::Implementation::runSeries(Delay* const* lines, float* out, const float* in, unsigned frames)
{
    SeriesStage stages[kCount];
    if (!seriesStages<kCount>(lines, frames, stages))
        return false;
    const bool finite = renderSeries<kCount>(stages, in, out, frames);
    moveWrites<kCount>(lines, frames, true);
    if (finite)
        return true;
    moveWrites<kCount>(lines, frames, false);
    return false;
}

bool Delay::Implementation::processSeriesPair(Delay* const* left, Delay* const* right, unsigned count, float* outL,
                                              float* outR, const float* a, const float* b, unsigned frames)
{
    if (frames == 0)
        return true;
    if (count == 2)
        return runPair<2>(left, right, outL, outR, a, b, frames);
    if (count == kMostInSeries)
        return runPair<kMostInSeries>(left, right, outL, outR, a, b, frames);
    return false;
}

bool Delay::Implementation::processSeriesPair(Delay* const* left, Delay* const* right, float* outL, float* outR,
                                              const float* a, const float* b, unsigned frames, KeptPair* kept)
{
    if (frames == 0)
        return true;
    return runPair<KeptPair::kCount>(left, right, outL, outR, a, b, frames, kept);
}

// As runSeries, for both chains at once: a block that put out anything not finite is undone, and
// the caller renders it again as it would have.
template <unsigned kCount>
bool Delay::Implementation::runPair(Delay* const* left, Delay* const* right, float* outL, float* outR, const float* a,
                                    const float* b, unsigned frames, KeptPair* kept)
{
    // The right chain is set up first: the diffuser's holds the shorter lines, whose clear runs
    // refuse a block too long for the pass before much is set up.
    SeriesStage stagesL[kCount];
    SeriesStage stagesR[kCount];
    if (!seriesStages<kCount>(right, frames, stagesR) || !seriesStages<kCount>(left, frames, stagesL))
        return false;
    const bool finite = renderPair<kCount>(stagesL, stagesR, a, b, outL, outR, frames);
    moveWrites<kCount>(left, frames, true);
    moveWrites<kCount>(right, frames, true);
    if (finite) {
        if constexpr (kCount == KeptPair::kCount) {
            if (kept != nullptr)
                keepPair(left, right, stagesL, stagesR, frames, *kept);
        }
        return true;
    }
    moveWrites<kCount>(left, frames, false);
    moveWrites<kCount>(right, frames, false);
    return false;
}

// The next block of the same length finds each line standing as this one did (its time, loop gain
// and feed-forward are set only through the lines, which the owner of what is kept leaves alone
// meanwhile), so standsClearOf holds for it wherever its writes, from the cell after this block's
// last, and its reads, likewise, stay within the line (frames <= used_ - write_ and
// frames < used_ - firstRead()). Answers how many blocks of that length the stage may take so.
unsigned Delay::Implementation::keepStage(Implementation& line, const SeriesStage& stage, unsigned frames,
                                          SeriesStage& kept)
{
    kept = stage;
    kept.cells += frames;
    kept.written += frames;
    const float* buffer = line.buffer_.data();
    const auto write = static_cast<std::uint32_t>(kept.written - buffer);
    const auto first = static_cast<std::uint32_t>(kept.cells - buffer);
    return DSP::DelayMath::blocksWithinLine(line.used_, write, first, frames);
}

void Delay::Implementation::keepPair(Delay* const* left, Delay* const* right, const SeriesStage* stagesL,
                                     const SeriesStage* stagesR, unsigned frames, KeptPair& kept)
{
    constexpr unsigned kCount = KeptPair::kCount;
    unsigned blocks = ~0u;
    for (unsigned k = 0; k < kCount; ++k) {
        kept.lines[k] = left[k]->impl_.get();
        kept.lines[kCount + k] = right[k]->impl_.get();
        blocks = std::min({blocks, keepStage(*kept.lines[k], stagesL[k], frames, kept.left[k]),
                           keepStage(*kept.lines[kCount + k], stagesR[k], frames, kept.right[k])});
    }
    kept.frames = frames;
    kept.blocksLeft = blocks;
    kept.pending = 0;
}

bool Delay::Implementation::continuePair(KeptPair& kept, float* outL, float* outR, const float* a, const float* b,
                                         unsigned frames)
{
    constexpr unsigned kCount = KeptPair::kCount;
    if (kept.blocksLeft == 0 || frames != kept.frames)
        return false;
    // A block that put out anything not finite is left to the caller, as runPair leaves it.
    if (!renderPair<kCount>(kept.left, kept.right, a, b, outL, outR, frames))
        return false;
    for (unsigned k = 0; k < kCount; ++k) {
        kept.left[k].cells += frames;
        kept.left[k].written += frames;
        kept.right[k].cells += frames;
        kept.right[k].written += frames;
    }
    kept.pending += frames;
    --kept.blocksLeft;
    return true;
}

void Delay::Implementation::moveWritesOn(Implementation* const* lines, unsigned count, unsigned frames)
{
    for (unsigned k = 0; k < count; ++k) {
        Implementation& line = *lines[k];
        line.write_ = (line.write_ + frames) & line.mask_;
        line.buffer_.noteWritten(frames);
    }
}

void Delay::Implementation::releasePair(KeptPair& kept)
{
    if (kept.lines[0] == nullptr)
        return;
    moveWritesOn(kept.lines, 2 * KeptPair::kCount, kept.pending);
    kept = KeptPair{};
}

bool Delay::Implementation::processSeries(Delay* const* lines, float* out, const float* in, unsigned frames,
                                          KeptSeries& kept)
{
    constexpr unsigned kCount = KeptSeries::kCount;
    SeriesStage stages[kCount];
    if (frames == 0 || out == in || !seriesStages<kCount>(lines, frames, stages))
        return false;
    if (!renderSeries<kCount>(stages, in, out, frames))
        return false;
    moveWrites<kCount>(lines, frames, true);
    unsigned blocks = ~0u;
    for (unsigned k = 0; k < kCount; ++k) {
        kept.lines[k] = lines[k]->impl_.get();
        blocks = std::min(blocks, keepStage(*kept.lines[k], stages[k], frames, kept.stages[k]));
    }
    kept.frames = frames;
    kept.blocksLeft = blocks;
    kept.pending = 0;
    return true;
}

bool Delay::Implementation::continueSeries(KeptSeries& kept, float* out, const float* in, unsigned frames)
{
    constexpr unsigned kCount = KeptSeries::kCount;
    if (kept.blocksLeft == 0 || frames != kept.frames)
        return false;
    if (!renderSeries<kCount>(kept.stages, in, out, frames))
        return false;
    for (SeriesStage& stage : kept.stages) {
        stage.cells += frames;
        stage.written += frames;
    }
    kept.pending += frames;
    --kept.blocksLeft;
    return true;
}

void Delay::Implementation::releaseSeries(KeptSeries& kept)
{
    if (kept.lines[0] == nullptr)
        return;
    moveWritesOn(kept.lines, KeptSeries::kCount, kept.pending);
    kept = KeptSeries{};
}

// The steady read of a time standing at current (in the line's fraction), and the longest stretch
// its reads allow (see DelayMath::steadyRun), worked out again only for a new time. The time then
// stands on its target.
void Delay::Implementation::standOn(float current)
{
    const float delaySamples = current * static_cast<float>(size_);
    if (!DSP::DelayMath::sameBits(delaySamples, steadyFor_)) {
        steady_ = readAt(delaySamples);
        steadyFor_ = delaySamples;
        oneStretch_ = DSP::DelayMath::steadyStretch(steady_, mask_, kStretch);
        // The cells read lie steady_.offset and more ahead of the write index, mask_ - steady_.offset
        // and more behind it.
        clearOf_ = std::min(steady_.offset, mask_ - steady_.offset);
    }
    readsTarget_ = DSP::DelayMath::sameBits(current, target_);
    current_ = target_;
}

// Whole-sample reads, a line with an effect, and a time gliding to a new target. Kept out of
// process, as is the loop over several stretches, so that the usual block's path stays short.
[[gnu::noinline]] bool Delay::Implementation::processMoving(float* out, const float* in, unsigned frames)
{
    if (!interpolation_) {
        if (fx_ == nullptr)
            return standing<false>(out, in, frames);
        const auto delay = static_cast<std::uint32_t>(target_ * static_cast<float>(size_));
        run(out, in, frames, [&](const float* buffer, std::uint32_t w) { return buffer[(w - delay) & mask_]; });
        return DSP::DelayMath::allFinite(out, frames);
    }
    const float size = static_cast<float>(size_);
    const bool onTarget = current_ == target_;
    float current = onTarget || current_ < 0.0f ? target_ : limit(current_, 1.0f / size, 1.0f);
    const float step = onTarget ? 0.0f : (target_ - current) / static_cast<float>(frames);
    if (step == 0.0f && fx_ == nullptr) {
        standOn(current);
        return standing<true>(out, in, frames);
    }
    run(out, in, frames, [&](const float* buffer, std::uint32_t w) {
        const float y = DSP::DelayMath::readInterpolated(buffer, mask_, w, readAt(current * size));
        current += step;
        return y;
    });
    current_ = target_;
    return DSP::DelayMath::allFinite(out, frames);
}

// The samples of the loop without an effect for a line standing still, in stretches that read
// before they write (see steadyRun, wholeRun), each one vector loop: interpolated, with the steady
// read worked out for the block; otherwise whole samples the target's length behind. A sample
// whose two cells straddle the buffer's end goes alone through the plain loop. Answers whether
// every sample put out is finite.
template <bool kInterpolated>
[[gnu::noinline]] bool Delay::Implementation::standing(float* out, const float* in, unsigned frames)
{
    const DSP::DelayMath::SteadyRead read = kInterpolated ? steady_ : DSP::DelayMath::SteadyRead{0, 1.0f, 0.0f};
    const auto delay = static_cast<std::uint32_t>(target_ * static_cast<float>(size_));
    float* buffer = buffer_.data();
    bool finite = true;
    for (unsigned done = 0; done < frames;) {
        const std::uint32_t w = write_;
        const unsigned most = std::min(frames - done, kStretch);
        const unsigned n = kInterpolated ? DSP::DelayMath::steadyRun(read, w, mask_, most)
                                         : DSP::DelayMath::wholeRun(delay, w, mask_, most);
        if (kInterpolated && n == 0) {
            runWith<false>(out + done, in + done, 1, [&](const float* cells, std::uint32_t at) {
                return DSP::DelayMath::readInterpolated(cells, mask_, at, readAt(steadyFor_));
            });
            finite = finite && DSP::DelayMath::allFinite(out + done, 1);
            ++done;
            continue;
        }
        const float* first = buffer + (kInterpolated ? (w + read.offset) & mask_ : (w - delay) & mask_);
        finite = renderStretch<kInterpolated>(first, read.earlier, read.later, loopGain_, feedForward_, in + done,
                                              buffer + w, out + done, n) &&
                 finite;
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
