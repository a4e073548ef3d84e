#include "synthesis/dsp/lfo/LFO.h"

#include "synthesis/dsp/common/SpanLevels.h"
#include "synthesis/dsp/lfo/RandomLfoWaveGen.h"
#include "synthesis/dsp/lfo/RectangleLfoWaveGen.h"
#include "synthesis/dsp/lfo/SawTriSquLfoWaveGen.h"
#include "synthesis/dsp/lfo/SineLfoWaveGen.h"
#include "synthesis/dsp/lfo/SpikeSawLfoWaveGen.h"
#include "synthesis/dsp/lfo/StepSeqLfoWaveGen.h"
#include "synthesis/dsp/lfo/TriangleSawLfoWaveGen.h"
#include "synthesis/dsp/lfo/UsawTriDsawPlsLfoWaveGen.h"
#include "synthesis/dsp/lfo/UsawTriDsawSquRndLfoWaveGen.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lumora::DSP {

namespace {

// Room for the spans of a 4096-sample call at 128 samples each.
constexpr std::size_t kReservedSpans = 64;
// The running cycle count handed to the generators wraps here, where a float still counts
// every whole number exactly.
constexpr double kCycleWrap = 1048576.0;

float finiteOr(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// std::trunc through a 64-bit integer, which takes two instructions where trunc, without SSE4.1,
// takes a dozen: the same whole part, but +0 where trunc gives -0 (v in (-1, 0)); v less either
// is the same number for any v but -0.
double wholePartOf(double v)
{
    return std::fabs(v) < 0x1p62 ? static_cast<double>(static_cast<std::int64_t>(v)) : std::trunc(v);
}

} // namespace

LFO::LFO(WAVEFORM_TYPE type)
{
    generators_.push_back(std::make_unique<SineLfoWaveGen>());
    generators_.push_back(std::make_unique<TriangleSawLfoWaveGen>());
    generators_.push_back(std::make_unique<SpikeSawLfoWaveGen>());
    generators_.push_back(std::make_unique<RectangleLfoWaveGen>());
    generators_.push_back(std::make_unique<RandomLfoWaveGen>());
    generators_.push_back(std::make_unique<StepSeqLfoWaveGen>());
    generators_.push_back(std::make_unique<SawTriSquLfoWaveGen>());
    generators_.push_back(std::make_unique<UsawTriDsawPlsLfoWaveGen>());
    generators_.push_back(std::make_unique<UsawTriDsawSquRndLfoWaveGen>());
    current_ = getWaveGenelator(type);
    if (current_ == nullptr) // an unknown type plays the sine rather than nothing
        current_ = generators_[Sine].get();
    pure_ = current_->pure();
    levels_.reserve(kReservedSpans);
}

LFO::~LFO() = default;

LFO::WaveGenelator* LFO::getWaveGenelator(WAVEFORM_TYPE type) const
{
    for (const auto& g : generators_)
        if (g->type() == type)
            return g.get();
    return nullptr;
}

// The phase advances by the samples elapsed since the last call (movePhase). A span leaves the
// phase at its own start; the next call moves it on by the elapsed samples.
void LFO::setIncrement(float sampleRate)
{
    const double samplesPerCycle = static_cast<double>(wavelength_) * static_cast<double>(sampleRate);
    // A zero, negative or NaN wavelength or sample rate holds the LFO where it stands.
    increment_ = samplesPerCycle > 0.0 && std::isfinite(samplesPerCycle) ? 1.0 / samplesPerCycle : 0.0;
    incrementRate_ = sampleRate;
}

void LFO::wrapPhase(double p)
{
    if (!std::isfinite(p))
        p = 0.0;
    const double whole = std::trunc(p);
    phase_ = static_cast<float>(p - whole);
    if (phase_ >= 1.0f)
        phase_ = 0.0f;
    // The count already lies in [0, kCycleWrap), where fmod by the wrap returns it unchanged: only a
    // block that completes a cycle needs the remainder (a double fmod costs as much as the rest).
    if (whole != 0.0)
        cycleCount_ = std::fmod(cycleCount_ + whole, kCycleWrap);
    cycle_ = static_cast<float>(cycleCount_);
}

inline LFO::Step LFO::advancePhase(float sampleRate, std::uint64_t sampleTime)
{
    movePhase(sampleRate, sampleTime);
    return {shiftedPhase(), static_cast<float>(increment_)};
}

// The generators take a phase in [0, 1): a negative shift counts back from the cycle's end.
// Without a shift (of either sign) that is the phase itself, which lies in [0, 1) and is never -0,
// so the sum, its remainder and the rounding back to a float all give it unchanged.
float LFO::shiftedPhase(float phase, float shift)
{
    if (shift == 0.0f)
        return phase;
    // The phase is never -0, so neither is the sum.
    double v = static_cast<double>(shift) + phase;
    // A sum in (-1, 2), the usual one (a shift within a cycle each way of a phase in [0, 1)), has the
    // whole part 1 or none: it is taken away or not by one comparison, the same subtraction as below
    // (a NaN or infinite sum, a shift not finite among them, fails both tests and is worked out there).
    if (v > -1.0 && v < 2.0) {
        if (v >= 1.0)
            v -= 1.0;
        else if (v < 0.0)
            v += 1.0;
        const float near = static_cast<float>(v);
        return near >= 1.0f ? 0.0f : near;
    }
    v = static_cast<double>(finiteOr(shift, 0.0f)) + phase;
    double phi = v - wholePartOf(v);
    if (phi < 0.0)
        phi += 1.0;
    const float shifted = static_cast<float>(phi);
    return shifted >= 1.0f ? 0.0f : shifted;
}

std::pair<float, float> LFO::_process(float* out, unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
{
    const Step step = advancePhase(sampleRate, sampleTime);
    return current_->process(out, n, clampedShape(shape), cycle_, step.phase, step.increment);
}

std::pair<float, float> LFO::process(float* out, unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
{
    clearPending();
    levels_.clear();
    total_ = n;
    span_ = n;
    levels_.push_back(_process(out, n, sampleRate, shape, sampleTime));
    return levels_.back();
}

void LFO::blockProcess(float* out, unsigned blockSize, unsigned n, float sampleRate, float shape,
                       std::uint64_t sampleTime)
{
    clearPending();
    levels_.clear();
    total_ = n;
    if (blockSize == 0 || blockSize >= n) {
        span_ = n;
        levels_.push_back(_process(out, n, sampleRate, shape, sampleTime));
        return;
    }
    span_ = blockSize;
    for (unsigned offset = 0; offset < n; offset += blockSize) {
        const unsigned length = std::min(blockSize, n - offset);
        levels_.push_back(_process(out != nullptr ? out + offset : nullptr, length, sampleRate, shape,
                                   sampleTime + offset));
    }
}

inline LFO::Step LFO::advanceSpans(unsigned blockSize, unsigned n, float sampleRate, std::uint64_t sampleTime,
                                   unsigned& lastLength)
{
    const unsigned span = blockSize == 0 || blockSize >= n ? n : blockSize;
    unsigned offset = 0;
    for (; offset + span < n; offset += span)
        advancePhase(sampleRate, sampleTime + offset);
    lastLength = n - offset;
    return advancePhase(sampleRate, sampleTime + offset);
}

// The phase moves span by span exactly as in blockProcess (it rounds at every span), but of the
// levels only the last is worked out: the generator is pure, so the levels skipped change nothing.
float LFO::advance(unsigned blockSize, unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
{
    if (n == 0 || !pure_) {
        blockProcess(nullptr, blockSize, n, sampleRate, shape, sampleTime);
        return slope().second;
    }
    unsigned length = 0;
    const Step step = advanceSpans(blockSize, n, sampleRate, sampleTime, length);
    const float end = current_->endLevel(length, clampedShape(shape), cycle_, step.phase, step.increment);
    clearPending();
    levels_.clear();
    levels_.push_back({end, end});
    total_ = n;
    span_ = n;
    return end;
}

// The record stays empty until a level is read, as for a start left by processStartOnRead.
const LFO::EndPoint& LFO::advanceLeavingEndOfSpans(unsigned blockSize, unsigned n, float sampleRate, float shape,
                                                   std::uint64_t sampleTime)
{
    if (n == 0 || !pure_)
        return workedOutEnd(advance(blockSize, n, sampleRate, shape, sampleTime));
    unsigned length = 0;
    const Step step = advanceSpans(blockSize, n, sampleRate, sampleTime, length);
    return leaveEnd(n, length, shape, step.phase);
}

// Only for a block that left nothing pending: the record then holds only the answer.
const LFO::EndPoint& LFO::workedOutEnd(float level)
{
    pendingEnd_.workedOut = true;
    pendingEnd_.level = level;
    return pendingEnd_;
}

float LFO::levelAt(const EndPoint& at) const
{
    if (at.workedOut)
        return at.level;
    return current_->endLevel(at.length, at.shape, at.cycle, at.phase, at.increment);
}

float LFO::advanceToStart(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
{
    if (n == 0 || !pure_)
        return process(nullptr, n, sampleRate, shape, sampleTime).first;
    return startAt(advancePhase(sampleRate, sampleTime), n, shape);
}

float LFO::startAt(const Step& step, unsigned n, float shape)
{
    const float start = current_->startLevel(clampedShape(shape), cycle_, step.phase);
    clearPending();
    levels_.clear();
    levels_.push_back({start, start});
    total_ = n;
    span_ = n;
    return start;
}

// advanceToStart of an LFO in step with this one works out its level as startAt does, from the
// same phase, cycle and shape, its own shift added.
float LFO::startLevelShiftedBy(float cycles, float shape) const
{
    return current_->startLevel(clampedShape(shape), cycle_, shiftedPhase(phase_, cycles));
}

// The sine is the generator fixed at construction for Sine (its own class), so it is called as
// that class: the same function, without the dispatch. startLevel is the clamped wave value.
void LFO::advanceToShiftedStarts(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime,
                                 const float* shifts, float* levels, unsigned count)
{
    advanceLeavingStart(n, sampleRate, shape, sampleTime);
    const float s = clampedShape(shape);
    if (current_ != generators_[Sine].get()) {
        for (unsigned i = 0; i < count; ++i)
            levels[i] = current_->startLevel(s, cycle_, shiftedPhase(phase_, shifts[i]));
        return;
    }
    // The sine's value, 0.5 + 0.5 c of a c clamped to [-1, 1] (or a NaN), lies in [0, 1] and is never
    // -0: startLevel's clamp to [0, 1] would leave it as it is. At shape 0, c = 1 x sin(2 pi (phase - 1/4))
    // is the sine itself, which the clamp to [-1, 1] leaves as it is too: the chorus's sweeps (shape 0)
    // take it so. (One loop, one read of the shifted phase: a second caller of shiftedPhase here would
    // move the link-time inliner's choices elsewhere, at a cost to the voices.)
    auto* sine = static_cast<SineLfoWaveGen*>(current_);
    for (unsigned i = 0; i < count; ++i) {
        const float phase = shiftedPhase(phase_, shifts[i]);
        levels[i] = s == 0.0f ? 0.5f + 0.5f * std::sin(6.2831853f * (phase - 0.25f))
                              : sine->SineLfoWaveGen::waveValue(cycle_, phase, s);
    }
}

float LFO::processStartOnRead(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
{
    if (n == 0 || !pure_)
        return process(nullptr, n, sampleRate, shape, sampleTime).second;
    const Step step = advancePhase(sampleRate, sampleTime);
    const float s = clampedShape(shape);
    const float end = current_->endLevel(n, s, cycle_, step.phase, step.increment);
    // The record stays empty until the start is read: the readers' test for an empty record
    // finds the pending start at no cost to an ordinary read.
    levels_.clear();
    total_ = n;
    span_ = n;
    left_.length = 0;
    pendingStart_ = {s, cycle_, step.phase, end, true};
    pendingEnd_.workedOut = true;
    pendingEnd_.level = end;
    return end;
}

inline void LFO::leaveBlock(unsigned n, float sampleRate, std::uint64_t sampleTime, bool keepStart)
{
    leave(n, sampleRate, sampleTime, keepStart);
}

// The usual step of four LFOs moved together: pure generators, increments worked out for this rate,
// all last moved at the same time, and every phase staying inside its cycle. movePhase's product and
// sum are then taken in double lanes (the same operations, so the same bits) and rounded to floats
// together. Anything else leaves the four untouched and answers false.
bool LFO::leaveFour(LFO* const* lfos, unsigned n, float sampleRate, std::uint64_t sampleTime, bool keepStart)
{
#if defined(__SSE2__)
    LFO& a = *lfos[0];
    LFO& b = *lfos[1];
    LFO& c = *lfos[2];
    LFO& d = *lfos[3];
    const std::uint64_t last = a.lastSampleTime_;
    const bool plain = (a.pure_ & b.pure_ & c.pure_ & d.pure_) && sampleTime >= last &&
                       b.lastSampleTime_ == last && c.lastSampleTime_ == last && d.lastSampleTime_ == last &&
                       a.incrementRate_ == sampleRate && b.incrementRate_ == sampleRate &&
                       c.incrementRate_ == sampleRate && d.incrementRate_ == sampleRate;
    if (!plain)
        return false;
    const __m128d elapsed = _mm_set1_pd(static_cast<double>(sampleTime - last));
    const __m128 phases = _mm_setr_ps(a.phase_, b.phase_, c.phase_, d.phase_);
    const __m128d ab = _mm_add_pd(_mm_mul_pd(elapsed, _mm_setr_pd(a.increment_, b.increment_)), _mm_cvtps_pd(phases));
    const __m128d cd = _mm_add_pd(_mm_mul_pd(elapsed, _mm_setr_pd(c.increment_, d.increment_)),
                                  _mm_cvtps_pd(_mm_movehl_ps(phases, phases)));
    const __m128 moved = _mm_movelh_ps(_mm_cvtpd_ps(ab), _mm_cvtpd_ps(cd));
    // Not below 1 (or not a number): a cycle completes, which movePhase wraps.
    // Bits 0 and 1 answer for a and b, and for c and d where shifted.
    const __m128d one = _mm_set1_pd(1.0);
    const int floatsBelow = _mm_movemask_ps(_mm_cmplt_ps(moved, _mm_set1_ps(1.0f)));
    const int within = _mm_movemask_pd(_mm_cmplt_pd(ab, one)) & _mm_movemask_pd(_mm_cmplt_pd(cd, one)) &
                       floatsBelow & (floatsBelow >> 2);
    if (within != 3)
        return false;
    alignas(16) float stored[4];
    _mm_store_ps(stored, moved);
    for (int k = 0; k < 4; ++k) {
        LFO& lfo = *lfos[k];
        lfo.phase_ = stored[k];
        lfo.lastSampleTime_ = sampleTime;
        lfo.levels_.clear();
        lfo.left_ = {n, keepStart};
    }
    return true;
#else
    (void)lfos, (void)n, (void)sampleRate, (void)sampleTime, (void)keepStart;
    return false;
#endif
}

void LFO::leaveBlocks(LFO* const* lfos, std::size_t count, unsigned n, float sampleRate, std::uint64_t sampleTime,
                      bool keepStart)
{
    std::size_t i = 0;
    if (n != 0) {
        for (; i + 4 <= count; i += 4) {
            if (!leaveFour(lfos + i, n, sampleRate, sampleTime, keepStart)) {
                for (std::size_t k = i; k < i + 4; ++k)
                    lfos[k]->leaveBlock(n, sampleRate, sampleTime, keepStart);
            }
        }
    }
    for (; i < count; ++i)
        lfos[i]->leaveBlock(n, sampleRate, sampleTime, keepStart);
}

// The phase, cycle and increment still stand where the left block's step put them, at shape 0.
void LFO::writeLeftRecord() const
{
    pendingEnd_ = endPoint();
    left_.length = 0;
    total_ = pendingEnd_.length;
    span_ = pendingEnd_.length;
    pendingStart_ = {0.0f, cycle_, pendingEnd_.phase, 0.0f, left_.keepStart};
}

// The record has room for a span from construction on, so this allocates nothing.
void LFO::workOutStart(bool startOnly) const
{
    if (left_.length != 0)
        writeLeftRecord();
    if (!levels_.empty()) { // a start alone, read for more than its first sample
        workOutLeftEnd();
        return;
    }
    // The end point keeps the level worked out, for leftEnd() and levelAt() after this read.
    if (!pendingStart_.pending) {
        const float end = levelAt(pendingEnd_);
        pendingEnd_.level = end;
        clearPending();
        levels_.push_back({end, end});
        return;
    }
    const float start = current_->startLevel(pendingStart_.shape, pendingStart_.cycle, pendingStart_.phase);
    if (startOnly && !pendingEnd_.workedOut && startStands(start)) {
        pendingStart_.pending = false;
        levels_.push_back({start, start});
        return;
    }
    const float end = pendingEnd_.workedOut ? pendingStart_.end : levelAt(pendingEnd_);
    pendingEnd_.level = end;
    clearPending();
    levels_.push_back({start, end});
}

// A pure generator's end, worked out now as it would have been with the start.
void LFO::workOutLeftEnd() const
{
    const float end = levelAt(pendingEnd_);
    pendingEnd_.level = end;
    pendingEnd_.workedOut = true;
    levels_.back().second = end;
}

void LFO::reserve(unsigned frames, unsigned blockSize)
{
    const std::size_t spans = blockSize == 0 ? 1 : (std::size_t(frames) + blockSize - 1) / blockSize;
    levels_.reserve(spans);
}

float LFO::level() const
{
    if (levels_.empty())
        return emptyLevel(0);
    return levels_.front().first;
}

// A record holding a start alone answers it for the first sample, as the whole record would.
float LFO::level(unsigned i) const
{
    if (levels_.empty() || !pendingEnd_.workedOut)
        return i == 0 && !levels_.empty() ? levels_.front().first : emptyLevel(i);
    return interpolateSpans(levels_, span_, total_, i);
}

std::pair<float, float> LFO::slope() const
{
    if (levels_.empty() || !pendingEnd_.workedOut)
        return isPending() ? (workOutStart(false), slope()) : std::pair<float, float>{0.0f, 0.0f};
    return {levels_.front().first, levels_.back().second};
}

// An empty record holds nothing yet (0) or a block whose start waits for its first reader; a record
// holding a start alone waits for the end. The first sample's level is start + (end - start) x 0,
// the start itself for any end the generators give (a level in [0, 1]) unless the start is -0 or
// not finite: the end of a record whose first sample alone is read (the voices' reads where a span
// opens) is worked out only when a later read needs it.
float LFO::emptyLevel(unsigned i) const
{
    if (i == 0 && left_.length != 0 && left_.keepStart)
        return startOfLeftBlock();
    if (!isPending())
        return 0.0f;
    workOutStart(i == 0);
    return level(i);
}

// The read every shared LFO meets once a span, where the first voice opens its span: the record
// writeLeftRecord and workOutStart leave for a left block whose first sample alone is read, written
// at once (of the pending start only its mark, which is all that is read once the start stands).
float LFO::startOfLeftBlock() const
{
    const EndPoint end = endPoint();
    const float start = current_->startLevel(0.0f, end.cycle, end.phase);
    if (!startStands(start)) {
        workOutStart(false);
        return level(0);
    }
    left_.length = 0;
    total_ = end.length;
    span_ = end.length;
    pendingStart_.pending = false;
    pendingEnd_ = end;
    levels_.push_back({start, start});
    return start;
}

} // namespace Lumora::DSP
