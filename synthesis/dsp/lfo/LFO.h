#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <limits>
#include <vector>

namespace Lumora::DSP {

// A low-frequency oscillator whose phase follows the engine's running sample count: every call
// advances it by the samples elapsed since the previous call, so an LFO that was not run for a
// while resumes where the elapsed time puts it, and LFOs of equal wavelength stay in step.
// Renders into a buffer, or only the levels at the start and end of each span, from which any
// sample's level is interpolated. Levels lie in [0, 1].
class LFO {
public:
    enum WAVEFORM_TYPE : std::uint32_t {
        Sine = 0,
        TriangleSaw = 1,
        SpikeSaw = 2,
        Rectangle = 3,
        Random = 4,
        StepSeq = 5,
        SawTriSqu = 6,
        UsawTriDsawPls = 7,
        UsawTriDsawSquRnd = 8,
        WaveformCount = 9,
    };
    class WaveGenelator;

    explicit LFO(WAVEFORM_TYPE type = Sine);
    virtual ~LFO();
    LFO(const LFO&) = delete;
    LFO& operator=(const LFO&) = delete;

    WaveGenelator* getWaveGenelator(WAVEFORM_TYPE type) const;
    WaveGenelator* waveGenelator() const { return current_; }

    // The increment is worked out again at the next step, for whatever wavelength this is.
    void setWavelength(float secondsPerCycle)
    {
        wavelength_ = secondsPerCycle;
        incrementRate_ = std::numeric_limits<float>::quiet_NaN();
    }
    // A block that leaveBlocks left is recorded first, at the phase it ended on.
    void setPhaseShift(float cycles)
    {
        leftEnd();
        phaseShift_ = cycles;
    }
    // Phase back to 0; the cycle number and the last sample time stay.
    void restart()
    {
        leftEnd();
        phase_ = 0.0f;
    }

    // One span of n samples; out may be null. sampleTime: the engine clock's sample count at the
    // span's first sample.
    std::pair<float, float> process(float* out, unsigned n, float sampleRate, float shape, std::uint64_t sampleTime);
    // n samples in spans of blockSize (the last one shorter); out may be null.
    void blockProcess(float* out, unsigned blockSize, unsigned n, float sampleRate, float shape,
                      std::uint64_t sampleTime);

    // As blockProcess without an output, for a block whose levels nobody reads: the phase ends
    // exactly where blockProcess leaves it and the answer is blockProcess's last level, but the
    // levels inside the block are not worked out; level() and level(i) answer that last level.
    float advance(unsigned blockSize, unsigned n, float sampleRate, float shape, std::uint64_t sampleTime);

    // Where a block's end level stands: the level itself once worked out, otherwise what a pure
    // generator works it out from. The calls that answer one answer this LFO's record, valid until
    // its next call.
    struct EndPoint {
        bool workedOut = true;
        float level = 0.0f;
        std::uint32_t length = 1; // samples in the block's last span
        float shape = 0.0f;
        float cycle = 0.0f;
        float phase = 0.0f; // the generators' phase at the last span's first sample
        float increment = 0.0f;
    };
    // As advance, for a block whose levels nobody reads, not even the end (a sine costs as much
    // as the rest of the block): a pure generator's end level is left for levelAt, or for
    // level(), level(i) and slope(), which work it out when first read. Any other generator works
    // it out as advance does.
    // Inline: the delay's time LFO takes it every short block, and a block of one span is only the
    // phase's step and the record.
    const EndPoint& advanceLeavingEnd(unsigned blockSize, unsigned n, float sampleRate, float shape,
                                      std::uint64_t sampleTime)
    {
        if (n == 0 || !pure_ || (blockSize != 0 && blockSize < n))
            return advanceLeavingEndOfSpans(blockSize, n, sampleRate, shape, sampleTime);
        movePhase(sampleRate, sampleTime);
        return leaveEnd(n, n, shape, shiftedPhase());
    }
    // The level at an end point. Safe on any thread while the render thread runs this LFO: the
    // generator is fixed at construction, and one whose end level was left keeps no state.
    float levelAt(const EndPoint& at) const;

    // As process without an output, for a span of which only the first level is read: the phase
    // ends exactly where process leaves it and the answer is process's first level; level(),
    // level(i) and both ends of slope() answer it.
    float advanceToStart(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime);
    // As advanceToStart, for a span whose first level only a read-back may read: a pure
    // generator's level is left as the end point of a one-sample span (whose one level is the
    // first), for levelAt or the first read of level(), level(i) or slope(). Any other generator
    // works it out as advanceToStart does.
    // Inline, as advanceLeavingEnd: a resting delay takes it every block. The end of a one-sample
    // span is read at phase + 0 x increment, the phase itself: the start's level, bit for bit.
    const EndPoint& advanceLeavingStart(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
    {
        if (n == 0 || !pure_)
            return workedOutEnd(advanceToStart(n, sampleRate, shape, sampleTime));
        movePhase(sampleRate, sampleTime);
        return leaveEnd(n, 1, shape, shiftedPhase());
    }
    // After advanceToStart, for a pure generator: the first level that an LFO moved in step with
    // this one (same wavelength and clock, every call alike) but shifted by `cycles` instead of
    // this one's shift answers. Such LFOs differ in nothing but the shift, so one moved LFO reads
    // them all without working the same phase out again.
    float startLevelShiftedBy(float cycles, float shape) const;
    // advanceLeavingStart, then levels[i] = startLevelShiftedBy(shifts[i], shape) for i < count: one
    // call for a reader of several shifted starts each block (the chorus's three sweeps), with the
    // sine's levels worked out without a call through the generator.
    void advanceToShiftedStarts(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime,
                                const float* shifts, float* levels, unsigned count);

    // As blockProcess without an output, for a block of one span (n at most the span length):
    // the phase moves and the end level is worked out as blockProcess does them, the start level
    // only when first read (level(), level(i), slope()), from this block's phase and cycle. The
    // generator is pure, so the later work gives the same level; a block whose start nobody reads
    // costs none. Answers the end level.
    float processStartOnRead(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime);
    // As processStartOnRead, leaving the end level unworked as well: a short block's end is read
    // by nobody on the render thread but its read-back, which works it out from the answer (see
    // levelAt). A first read of level(), level(i) or slope() works out both. A generator that is
    // not pure renders as processStartOnRead does and answers the end worked out. Inline: the
    // shared LFOs take this path every short block, and it is only the phase's step and the record.
    const EndPoint& processLeavingLevels(unsigned n, float sampleRate, float shape, std::uint64_t sampleTime)
    {
        if (n == 0 || !pure_)
            return workedOutEnd(processStartOnRead(n, sampleRate, shape, sampleTime));
        movePhase(sampleRate, sampleTime);
        const float phase = shiftedPhase();
        const float s = clampedShape(shape);
        levels_.clear();
        total_ = n;
        span_ = n;
        left_.length = 0;
        pendingStart_ = {s, cycle_, phase, 0.0f, true};
        pendingEnd_ = {false, 0.0f, n, s, cycle_, phase, static_cast<float>(increment_)};
        return pendingEnd_;
    }
    // As processLeavingLevels (keepStart) or advanceLeavingEnd, for each LFO of a group, over the
    // same block of one span (n at most the span length), at shape 0 and without the answer: only
    // the phases move. The records they would leave are written when first read (leftEnd, level(),
    // level(i), slope()), which mostly never happens: the instrument's shared LFOs take this every
    // short block, and their levels are read only where a voice's span opens, their ends only by
    // the read-back. One call for the group, each step inline in it.
    static void leaveBlocks(LFO* const* lfos, std::size_t count, unsigned n, float sampleRate,
                            std::uint64_t sampleTime, bool keepStart);
    // leaveBlocks for this LFO alone, inline: an effect's resting LFO takes it every block, where writing
    // a record that nobody reads would cost as much as the step.
    [[gnu::always_inline]] void leave(unsigned n, float sampleRate, std::uint64_t sampleTime, bool keepStart)
    {
        if (n == 0 || !pure_) {
            if (keepStart)
                processLeavingLevels(n, sampleRate, 0.0f, sampleTime);
            else
                advanceLeavingEnd(0, n, sampleRate, 0.0f, sampleTime);
            return;
        }
        movePhase(sampleRate, sampleTime);
        levels_.clear();
        left_ = {n, keepStart};
    }
    // The start of the last block as the end point of a one-sample span, the one advanceLeavingStart
    // answers: after leaveBlock kept it, or after a block whose levels were worked out (its first).
    EndPoint startPoint() const
    {
        if (left_.length == 0)
            return {true, level(), 1, 0.0f, cycle_, 0.0f, 0.0f};
        return {false, 0.0f, 1, 0.0f, cycle_, shiftedPhase(), static_cast<float>(increment_)};
    }
    // The end point of the last block, its record written if leaveBlocks left it: the end point
    // processLeavingLevels or advanceLeavingEnd would have answered.
    const EndPoint& leftEnd() const
    {
        if (left_.length != 0)
            writeLeftRecord();
        return pendingEnd_;
    }
    // The same end point as a value, a left block's record left unwritten: a read-back takes it at
    // the end of every span, and the record is written only if a level is read after all.
    EndPoint endPoint() const
    {
        if (left_.length == 0)
            return pendingEnd_;
        return {false, 0.0f, left_.length, 0.0f, cycle_, shiftedPhase(), static_cast<float>(increment_)};
    }

    // Makes room for the span levels of a block of up to `frames` samples in spans of blockSize,
    // so that blockProcess allocates nothing for it (room for 64 spans is made on construction).
    // Not while rendering.
    void reserve(unsigned frames, unsigned blockSize);

    float level() const;
    float level(unsigned i) const;
    std::pair<float, float> slope() const;

    float wavelength() const { return wavelength_; }
    float phase() const { return phase_; }
    float cycleNumber() const { return cycle_; }

private:
    struct Step {
        float phase;     // the generators' phase at the span's first sample
        float increment; // cycles per sample
    };
    // Moves the phase and the cycle count to sampleTime. A call mostly finds the increment it
    // worked out before and stays within the cycle; the rest is out of line.
    void movePhase(float sampleRate, std::uint64_t sampleTime)
    {
        if (sampleRate != incrementRate_)
            setIncrement(sampleRate);
        // A clock that went back (a reset) restarts the phase.
        const double p = sampleTime >= lastSampleTime_
            ? static_cast<double>(sampleTime - lastSampleTime_) * increment_ + phase_
            : 0.0;
        lastSampleTime_ = sampleTime;
        // p lies in [0, 1) (never -0, the increment and phase being at least +0): its whole part
        // is 0, p less it is p, and the cycle count stays.
        if (p < 1.0) {
            phase_ = static_cast<float>(p);
            if (phase_ >= 1.0f)
                phase_ = 0.0f;
            return;
        }
        wrapPhase(p);
    }
    // The increment per sample for the wavelength in force and this sample rate.
    void setIncrement(float sampleRate);
    // movePhase for a phase p that completes a cycle or is not finite.
    void wrapPhase(double p);
    // movePhase, answering the generators' phase and increment.
    Step advancePhase(float sampleRate, std::uint64_t sampleTime);
    // Moves the phase span by span as blockProcess does; answers the last span's step and sets
    // lastLength to its length.
    Step advanceSpans(unsigned blockSize, unsigned n, float sampleRate, std::uint64_t sampleTime,
                      unsigned& lastLength);
    // advanceLeavingEnd of a block of more spans than one, or of a generator that is not pure.
    const EndPoint& advanceLeavingEndOfSpans(unsigned blockSize, unsigned n, float sampleRate, float shape,
                                             std::uint64_t sampleTime);
    // The record of a block of n samples whose end is left, its last span of `length` samples
    // starting at the generators' phase `phase`, once the phase has moved.
    const EndPoint& leaveEnd(unsigned n, unsigned length, float shape, float phase)
    {
        left_.length = 0;
        pendingStart_.pending = false;
        pendingEnd_ = {false, 0.0f, length, clampedShape(shape), cycle_, phase, static_cast<float>(increment_)};
        levels_.clear();
        total_ = n;
        span_ = n;
        return pendingEnd_;
    }
    // leaveBlocks for this LFO (leave, out of line for the group).
    void leaveBlock(unsigned n, float sampleRate, std::uint64_t sampleTime, bool keepStart);
    // leaveBlocks for four LFOs at once, where each would take movePhase's usual step (n not 0);
    // false, with nothing moved, where any would not.
    static bool leaveFour(LFO* const* lfos, unsigned n, float sampleRate, std::uint64_t sampleTime, bool keepStart);
    // The record of the block leaveBlock left, as processLeavingLevels or advanceLeavingEnd writes it.
    void writeLeftRecord() const;
    // advanceToStart's answer for a pure generator once the phase has moved.
    float startAt(const Step& step, unsigned n, float shape);
    // The generators' phase for the phase in force, the shift added.
    float shiftedPhase() const { return phaseShift_ == 0.0f ? phase_ : shiftedPhase(phase_, phaseShift_); }
    static float shiftedPhase(float phase, float shift);
    static float clampedShape(float shape) { return std::clamp(std::isfinite(shape) ? shape : 0.0f, 0.0f, 1.0f); }
    std::pair<float, float> _process(float* out, unsigned n, float sampleRate, float shape, std::uint64_t sampleTime);
    // Works out a level left for its first reader: a start (processStartOnRead), an end
    // (advanceLeavingEnd) or both (processLeavingLevels); with startOnly, an end left unworked
    // stays so where the start alone answers the first sample (startStands), and is worked out by
    // the first read that needs it (a record holding a start alone: levels_ not empty, the end
    // point not worked out).
    void workOutStart(bool startOnly) const;
    void workOutLeftEnd() const;
    static bool startStands(float start) { return std::isfinite(start) && !(start == 0.0f && std::signbit(start)); }
    bool isPending() const { return pendingStart_.pending || !pendingEnd_.workedOut || left_.length != 0; }
    void clearPending() const
    {
        left_.length = 0;
        pendingStart_.pending = false;
        pendingEnd_.workedOut = true;
    }
    // Out of line, so that the voices' reads of a written record stay as short as they were.
    [[gnu::noinline]] float emptyLevel(unsigned i) const;
    // emptyLevel(0) of a block leaveBlocks left with its start kept.
    float startOfLeftBlock() const;
    // The record of a block whose end was worked out: level in it, marked worked out.
    const EndPoint& workedOutEnd(float level);

    WaveGenelator* current_ = nullptr;
    // The generator's pure(), fixed with the generator.
    bool pure_ = true;
    std::vector<std::unique_ptr<WaveGenelator>> generators_;
    float wavelength_ = 1.0f;
    float cycle_ = 0.0f;
    double cycleCount_ = 0.0;
    float phase_ = 0.0f;
    float phaseShift_ = 0.0f;
    std::uint64_t lastSampleTime_ = 0;
    // The phase increment per sample, for the wavelength in force and the sample rate it was worked
    // out for (NaN: none, or the wavelength was set since): both rarely change, and the division
    // would otherwise be paid on every span. A NaN rate never matches and is worked out each time,
    // as a NaN wavelength was, both to an increment of 0.
    float incrementRate_ = std::numeric_limits<float>::quiet_NaN();
    double increment_ = 0.0;
    // Read functions may fill in a start level left pending, so the record is mutable.
    mutable std::vector<std::pair<float, float>> levels_;
    // What the start of a block rendered by processStartOnRead is worked out from, and its end
    // (unless pendingEnd_ holds it, left by processLeavingLevels).
    struct PendingStart {
        float shape = 0.0f;
        float cycle = 0.0f;
        float phase = 0.0f;
        float end = 0.0f;
        bool pending = false;
    };
    mutable PendingStart pendingStart_;
    // A block's end left by advanceLeavingEnd (pendingStart_ is then not pending) or by
    // processLeavingLevels.
    mutable EndPoint pendingEnd_{};
    // A block of `length` samples (0: none) that leaveBlock left, its record not written yet: the
    // phase, cycle and increment it ends on are this LFO's own until its next call.
    struct LeftBlock {
        std::uint32_t length = 0;
        bool keepStart = false;
    };
    mutable LeftBlock left_;
    mutable std::uint32_t total_ = 0;
    mutable std::uint32_t span_ = 0;
};

} // namespace Lumora::DSP
