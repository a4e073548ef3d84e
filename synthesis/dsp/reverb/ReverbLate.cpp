#include "synthesis/dsp/reverb/ReverbLate.h"

#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/WideLoops.h"
#include "synthesis/dsp/delay/v2/Lanes.h"
#include "synthesis/dsp/reverb/ReverbMath.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSPv2 {

using DSP::DelayMath::isNonZeroDenormal;
using DSP::DelayMath::settleGlide;
using DSP::DelayMath::startGlide;
using DSP::DelayMath::stepGlide;

ReverbLate::ReverbLate(bool highPass, bool lowPass, std::size_t reserve)
    : out_(reserve, 0.0f)
    , output_(highPass, lowPass)
{
    for (Line& l : lines_)
        l.buffer = DSP::LineBuffer(kLineSize);
}

// Line i is d * S(i) samples long and loses g to the power of its length on every pass, so all
// four fall by 60 dB over the decay time. The gains stay below unity whatever the decay time,
// which keeps the loop bounded.
void ReverbLate::deriveTargets(float d, float g)
{
    constexpr float size = static_cast<float>(kLineSize);
    for (unsigned i = 0; i < 4; ++i) {
        const float span = d * kLineRatios[i];
        const float samples = static_cast<float>(ReverbMath::samples(span, longest_));
        timeTargets_[i] = DSP::DelayMath::limit(samples / size, 1.0f / size, 1.0f);
        gainTargets_[i] = -std::min(std::pow(g, span), DSP::DelayMath::kMaxLoopGain);
    }
}

// The targets are set every block: a glide's start may replace a denormal target by 0.
void ReverbLate::startBlock(unsigned frames, float d, float g, float brightness)
{
    workOutTargets(d, g);
    startGlides(frames);
    setDamping(brightness);
}

void ReverbLate::startGlides(unsigned frames)
{
    for (unsigned i = 0; i < 4; ++i) {
        lines_[i].time.target = timeTargets_[i];
        startGlide(lines_[i].time, frames);
        gains_[i].target = gainTargets_[i];
        startGlide(gains_[i], frames);
    }
}

// The longest line reads d samples back (its ratio is 1). A time the lines stand on beyond the
// part in use (the half line they start with) is brought within it, so that no read wraps round it.
void ReverbLate::fitRoom(float d)
{
    const std::uint32_t ring = d > 0.0f ? DSP::DelayMath::partInUse(ReverbMath::samples(d, kLineSize), kLineSize)
                                        : kLineSize;
    ringMask_ = ring - 1;
    longest_ = static_cast<float>(ring);
    const float longestTime = longest_ / static_cast<float>(kLineSize);
    for (Line& line : lines_) {
        line.buffer.useFirst(ring);
        line.time.target = std::min(line.time.target, longestTime);
    }
    reset();
    targetsKey_.forget();
}

// A reset keeps the filters' coefficients.
void ReverbLate::applyDamping(float brightness)
{
    const float c = brightness;
    const float a = 1.0f - c * std::fabs(c);
    for (auto& f : damping_)
        f.set(c, a);
}

std::array<float, 8> ReverbLate::glideValues() const
{
    std::array<float, 8> values;
    for (unsigned i = 0; i < 4; ++i) {
        values[i] = lines_[i].time.current;
        values[4 + i] = gains_[i].current;
    }
    return values;
}

void ReverbLate::noteGlidesHeld(const std::array<float, 8>& before)
{
    glidesHeld_ = true;
    for (unsigned i = 0; i < 4; ++i)
        glidesHeld_ = glidesHeld_ && before[i] == lines_[i].time.current && before[4 + i] == gains_[i].current;
}

// The 4x4 Hadamard matrix divided by 2 is orthogonal: it mixes without adding energy.
[[gnu::always_inline]] inline float ReverbLate::mix(const float (&r)[4])
{
    feedback_[0] = ((r[0] + r[1]) - (r[2] + r[3])) * 0.5f;
    feedback_[1] = ((r[0] - r[1]) - (r[2] - r[3])) * 0.5f;
    feedback_[2] = ((r[0] - r[1]) + (r[2] - r[3])) * -0.5f;
    feedback_[3] = (r[0] + r[1] + r[2] + r[3]) * 0.5f;
    return (feedback_[0] + feedback_[2]) - (feedback_[1] + feedback_[3]);
}

// A block that finds every glide standing still on the targets it set leaves them where they are
// (runSteady steps none), and the next block's start, for the same length and targets, would set
// them up exactly so again: such blocks skip it and run with the reads the first of them worked out.
void ReverbLate::process(const float* const* taps, unsigned frames, float d, float g, float brightness, float level,
                         float highPassFrequency, float lowPassFrequency)
{
    if (frames == 0)
        return;
    if (out_.size() < frames)
        out_.resize(frames);
    const bool newTargets = workOutTargets(d, g);
    level_ = output_.producerLevel(level);
    if (settled_ && frames == settledFrames_ && !newTargets) {
        setDamping(brightness);
        runSteady(taps, frames);
        glidesHeld_ = true;
    } else {
        const std::array<float, 8> before = glideValues();
        startGlides(frames);
        setDamping(brightness);
        const bool still = standing();
        settled_ = still && onTargets();
        if (still) {
            holdSteady();
            settledFrames_ = frames;
            runSteady(taps, frames);
        } else {
            runGliding(taps, 0, frames);
        }
        noteGlidesHeld(before);
    }
    finishBlock(frames);
    output_.process(out_.data(), frames, level, highPassFrequency, lowPassFrequency);
}

bool ReverbLate::runHeld(const float* const* taps, unsigned frames, float level, float highPassFrequency,
                         float lowPassFrequency)
{
    level_ = level;
    runSteady(taps, frames);
    glidesHeld_ = true;
    const bool held = finishBlock(frames);
    output_.processHeld(out_.data(), frames, highPassFrequency, lowPassFrequency);
    return held;
}

// A sum that overflowed would circulate in the lines for good; it shows in the feedback as soon as
// it is read: start again from silence and mute the block.
bool ReverbLate::finishBlock(unsigned frames)
{
    if (settleFeedback())
        return true;
    reset();
    std::fill(out_.begin(), out_.begin() + frames, 0.0f);
    return false;
}

// The four lines side by side: a denormal (not a zero of either sign) is flushed to +0, as
// isNonZeroDenormal finds it, and a magnitude beyond the largest finite one is a NaN or infinity.
bool ReverbLate::settleFeedback()
{
    using Bits = std::int32_t __attribute__((vector_size(16)));
    Lanes f;
    __builtin_memcpy(&f, feedback_.data(), sizeof f);
    const Bits magnitude = reinterpret_cast<Bits>(f) & 0x7FFFFFFF;
    const Bits denormal = (magnitude != 0) & (magnitude < 0x00800000);
    f = reinterpret_cast<Lanes>(reinterpret_cast<Bits>(f) & ~denormal);
    __builtin_memcpy(feedback_.data(), &f, sizeof f);
    const Bits notFinite = magnitude > DSPv2::Lanes::kLargestFinite;
    return DSPv2::Lanes::noneSet(notFinite);
}

bool ReverbLate::onTargets() const
{
    for (unsigned i = 0; i < 4; ++i)
        if (!DSP::DelayMath::sameBits(lines_[i].time.target, timeTargets_[i]) ||
            !DSP::DelayMath::sameBits(gains_[i].target, gainTargets_[i]))
            return false;
    return true;
}

bool ReverbLate::standing() const
{
    for (unsigned i = 0; i < 4; ++i)
        if (!DSP::DelayMath::steady(lines_[i].time) || !DSP::DelayMath::steady(gains_[i]))
            return false;
    return true;
}

// Frames [from, from + frames) sample by sample, every glide advancing.
void ReverbLate::runGliding(const float* const* taps, unsigned from, unsigned frames)
{
    const std::uint32_t mask = ringMask_;
    constexpr float size = static_cast<float>(kLineSize);
    float* out = out_.data();
    keptBlocks_ = 0;
    for (unsigned n = from; n < from + frames; ++n) {
        float r[4];
        for (unsigned i = 0; i < 4; ++i) {
            Line& line = lines_[i];
            const float x = taps[i][n] + feedback_[i];
            stepGlide(line.time);
            const float y = DSP::DelayMath::readInterpolated(line.buffer.data(), mask, line.write,
                                                             readWithin(mask, line.time.current * size));
            line.buffer[line.write] = x;
            line.write = (line.write + 1) & mask;
            stepGlide(gains_[i]);
            r[i] = damping_[i].process(gains_[i].current * y);
        }
        out[n] = mix(r) * level_;
    }
    for (Line& line : lines_)
        line.buffer.noteWritten(frames);
}

using LaneBits = std::int32_t __attribute__((vector_size(16)));

namespace {

// Four lanes, one per line.
using Quad = ReverbLate::Lanes;

// The four lanes of a, b, c and d lane by lane: lane i of the result holds lane j of the inputs in
// its lane j (a 4 x 4 transposition).
void transpose(Quad& a, Quad& b, Quad& c, Quad& d)
{
    const Quad ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Quad ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Quad cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Quad cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

Quad load(const float* p)
{
    Quad v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, Quad v)
{
    __builtin_memcpy(p, &v, sizeof v);
}


using SteadyLine = ReverbLate::SteadyLine;

// The damped delayed samples of the four lines over one stretch, line by line: each line's steady
// read between two cells (as DSP::readStanding reads it), times its gain, times the share take of
// the damping's input. W samples at a time as lanes, then the rest one by one.
template <unsigned W>
[[gnu::always_inline]] inline void dampedReads(const SteadyLine* lines, float take, unsigned n)
{
    using F = typename Lanes::Of<W>::Float;
    for (unsigned i = 0; i < 4; ++i) {
        const SteadyLine& line = lines[i];
        unsigned k = 0;
        for (; k + W <= n; k += W) {
            F cell;
            F next;
            __builtin_memcpy(&cell, line.cells + k, sizeof cell);
            __builtin_memcpy(&next, line.cells + k + 1, sizeof next);
            const F u = take * (line.gain * (line.earlier * cell + line.later * next));
            __builtin_memcpy(line.out + k, &u, sizeof u);
        }
        for (; k < n; ++k)
            line.out[k] = take * (line.gain * (line.earlier * line.cells[k] + line.later * line.cells[k + 1]));
    }
}

void plainDampedReads(const SteadyLine* lines, float take, unsigned n)
{
    dampedReads<4>(lines, take, n);
}

#if defined(LUMORA_WIDE_DELAY_LOOPS)
LUMORA_WIDE_TARGET void wideDampedReads(const SteadyLine* lines, float take, unsigned n)
{
    dampedReads<8>(lines, take, n);
}
#endif

void readDamped(const SteadyLine* lines, float take, unsigned n)
{
#if defined(LUMORA_WIDE_DELAY_LOOPS)
    if (DSP::wideDelayLoops()) {
        wideDampedReads(lines, take, n);
        return;
    }
#endif
    plainDampedReads(lines, take, n);
}

} // namespace

// One sample of the four lines side by side: the damping low pass of each line's damped input u
// (its share (1 - a) of gain x delayed sample, worked out ahead), flushing what falls below 1e-30 to
// +0 as OnePoleLpf does, then the matrix of mix(): sums and differences of the pairs, then of those.
// Answers the sample's output; leaves the new feedback and states.
[[gnu::always_inline]] inline float ReverbLate::lanesStep(Lanes u, Lanes keep, Lanes& state, Lanes& feedback)
{
    const Lanes tiny{1.0e-30f, 1.0e-30f, 1.0e-30f, 1.0e-30f};
    Lanes r = u + keep * state;
    const LaneBits small = (r < tiny) & (r > -tiny);
    r = reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(r) & ~small);
    state = r;
    // (__builtin_shufflevector: GCC and clang both know it, and the fuzz targets build with clang.)
    const Lanes pairs = __builtin_shufflevector(r, r, 0, 0, 2, 2) +
                        __builtin_shufflevector(r, r, 1, 1, 3, 3) * Lanes{1.0f, -1.0f, 1.0f, -1.0f}; // s01 d01 s23 d23
    Lanes first = __builtin_shufflevector(pairs, pairs, 0, 1, 1, 0);
    first[3] = pairs[0] + r[2];
    const Lanes second = __builtin_shufflevector(pairs, __builtin_shufflevector(r, r, 0, 0, 0, 3), 2, 3, 3, 7);
    feedback = (first + second * Lanes{-1.0f, -1.0f, 1.0f, 1.0f}) * Lanes{0.5f, 0.5f, -0.5f, 0.5f};
    return (feedback[0] + feedback[2]) - (feedback[1] + feedback[3]);
}

void ReverbLate::holdSteady()
{
    const std::uint32_t mask = ringMask_;
    constexpr float size = static_cast<float>(kLineSize);
    keptBlocks_ = 0;
    unsigned stretch = kStretch;
    for (unsigned i = 0; i < 4; ++i) {
        const DSP::DelayMath::SteadyRead read = readWithin(mask, lines_[i].time.current * size);
        steadyLines_[i] = {read.offset, nullptr, read.earlier, read.later, gains_[i].current, nullptr};
        stretch = DSP::DelayMath::steadyStretch(read, mask, stretch);
    }
    steadyStretch_ = stretch;
}

// Every time and gain standing still (as holdSteady kept them): in stretches no longer than the
// shortest line, each line's delayed samples are read and damped by its gain in vector loops (none
// of them is written within the stretch, see DelayMath::steadyRun: the kept stretch is its part of
// the reads alone, and steadyRunAt cuts it where each stretch starts), then the damping and the
// matrix run sample by sample on the four lines side by side, four samples at a time turned from
// lines into samples and back, and each group's inputs are written to the lines.
void ReverbLate::runSteady(const float* const* taps, unsigned frames)
{
    const std::uint32_t mask = ringMask_;
    // Every line's damping has the same coefficient (see setDamping).
    const float a = damping_[0].a();
    const float take = 1.0f - a;
    const Lanes keep{a, a, a, a};
    Lanes state{damping_[0].state(), damping_[1].state(), damping_[2].state(), damping_[3].state()};
    Lanes feedback{feedback_[0], feedback_[1], feedback_[2], feedback_[3]};
    float* out = out_.data();
    const float level = level_;
    alignas(16) float damped[4][kStretch];
    SteadyLine* lines = steadyLines_.data();
    for (unsigned i = 0; i < 4; ++i)
        lines[i].out = damped[i];
    // The cells of a block kept from the last are in place, one stretch the whole block long.
    const bool kept = keptBlocks_ > 0 && frames == keptFrames_;
    bool oneStretch = kept;
    for (unsigned done = 0; done < frames;) {
        unsigned n = frames;
        if (!kept) {
            n = std::min(frames - done, steadyStretch_);
            for (unsigned i = 0; i < 4; ++i) {
                const std::uint32_t w = lines_[i].write;
                const std::uint32_t first = (w + lines[i].offset) & mask;
                n = DSP::DelayMath::steadyRunAt(n, w, first, mask);
                lines[i].cells = lines_[i].buffer.data() + first;
            }
            oneStretch = n == frames;
        }
        if (n == 0) {
            // A sample whose cells straddle a line's end: the plain loop, on the state so far.
            for (unsigned i = 0; i < 4; ++i) {
                feedback_[i] = feedback[i];
                damping_[i].setState(state[i]);
            }
            runGliding(taps, done, 1);
            for (unsigned i = 0; i < 4; ++i) {
                feedback[i] = feedback_[i];
                state[i] = damping_[i].state();
            }
            ++done;
            continue;
        }
        readDamped(lines, take, n);
        float* cells[4] = {lines_[0].buffer.data() + lines_[0].write, lines_[1].buffer.data() + lines_[1].write,
                           lines_[2].buffer.data() + lines_[2].write, lines_[3].buffer.data() + lines_[3].write};
        unsigned k = 0;
        for (; k + 4 <= n; k += 4) {
            Lanes u0 = load(damped[0] + k), u1 = load(damped[1] + k), u2 = load(damped[2] + k), u3 = load(damped[3] + k);
            transpose(u0, u1, u2, u3);
            Lanes x0 = load(taps[0] + done + k), x1 = load(taps[1] + done + k), x2 = load(taps[2] + done + k),
                  x3 = load(taps[3] + done + k);
            transpose(x0, x1, x2, x3);
            x0 += feedback;
            out[done + k] = level * lanesStep(u0, keep, state, feedback);
            x1 += feedback;
            out[done + k + 1] = level * lanesStep(u1, keep, state, feedback);
            x2 += feedback;
            out[done + k + 2] = level * lanesStep(u2, keep, state, feedback);
            x3 += feedback;
            out[done + k + 3] = level * lanesStep(u3, keep, state, feedback);
            transpose(x0, x1, x2, x3);
            store(cells[0] + k, x0);
            store(cells[1] + k, x1);
            store(cells[2] + k, x2);
            store(cells[3] + k, x3);
        }
        for (; k < n; ++k) {
            const Lanes x = Lanes{taps[0][done + k], taps[1][done + k], taps[2][done + k], taps[3][done + k]} + feedback;
            out[done + k] = level * lanesStep(Lanes{damped[0][k], damped[1][k], damped[2][k], damped[3][k]}, keep, state, feedback);
            for (unsigned i = 0; i < 4; ++i)
                cells[i][k] = x[i];
        }
        for (Line& line : lines_) {
            line.write = (line.write + n) & mask;
            line.buffer.noteWritten(n);
        }
        done += n;
    }
    for (unsigned i = 0; i < 4; ++i) {
        feedback_[i] = feedback[i];
        damping_[i].setState(state[i]);
    }
    if (kept) {
        for (SteadyLine& line : steadyLines_)
            line.cells += frames;
        --keptBlocks_;
    } else if (oneStretch) {
        keepStretch(frames);
    }
}

// The next block of the same length stands as this one did (runSteady reads only what holdSteady
// kept), so its one stretch starts at the cells after this one's and is cut by nothing where its
// writes and reads stay within each line (steadyRunAt: frames <= size - w and frames < size - first)
// and the stretch limit allows it.
void ReverbLate::keepStretch(unsigned frames)
{
    keptBlocks_ = 0;
    if (frames > steadyStretch_)
        return;
    const std::uint32_t size = ringMask_ + 1;
    unsigned blocks = ~0u;
    for (unsigned i = 0; i < 4; ++i) {
        SteadyLine& line = steadyLines_[i];
        const float* buffer = lines_[i].buffer.data();
        line.cells += frames;
        const auto first = static_cast<std::uint32_t>(line.cells - buffer);
        // The write index before the block moved on, unwrapped.
        const std::uint32_t written = ((lines_[i].write - frames) & ringMask_) + frames;
        blocks = std::min(blocks, DSP::DelayMath::blocksWithinLine(size, written, first, frames));
    }
    keptBlocks_ = blocks;
    keptFrames_ = frames;
}

// Over zeros every read is 0 and the damping low passes put out an exact +0 (they flush what is
// that small), so the feedback ends as the matrix makes it of zeros, signs included. Each glide
// moves alone: stepping one through the whole block and then the next leaves each where the
// interleaved loop of process does. The output stage takes its settings as a block of any length.
void ReverbLate::idle(unsigned frames, float d, float g, float brightness, float level, float highPassFrequency,
                      float lowPassFrequency)
{
    if (frames == 0)
        return;
    const std::array<float, 8> before = glideValues();
    startBlock(frames, d, g, brightness);
    settled_ = false;
    keptBlocks_ = 0;
    for (unsigned i = 0; i < 4; ++i) {
        DSP::DelayMath::advanceGlide(lines_[i].time, frames, [](Glide& x) { stepGlide(x); });
        DSP::DelayMath::advanceGlide(gains_[i], frames, [](Glide& x) { stepGlide(x); });
    }
    const float zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mix(zeros);
    noteGlidesHeld(before);
    output_.process(out_.data(), 0, level, highPassFrequency, lowPassFrequency);
}

void ReverbLate::reserve(unsigned frames)
{
    if (out_.size() < frames)
        out_.resize(frames);
    for (Line& line : lines_)
        line.buffer.populate(frames);
}

void ReverbLate::reset()
{
    settled_ = false;
    keptBlocks_ = 0;
    feedback_.fill(0.0f);
    for (auto& f : damping_)
        f.reset();
    for (Line& line : lines_) {
        line.buffer.clear();
        line.write = 0;
        settleGlide(line.time);
    }
    output_.reset();
}

} // namespace Lumora::DSPv2
