#pragma once

#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/common/InlineVector.h"
#include "synthesis/dsp/envelope/MultiPointEnvelopeImpl.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace Lumora::DSP::ENV {

// A piecewise-linear envelope over a fixed number of breakpoints with one sustain point.
// Point 0 is always {0 s, level 0}; segment k runs from point k-1 to point k. Gate on runs the
// segments up to the sustain point and holds there; gate off runs the rest down to idle.
// Levels stay in [0, 1]. In square output mode (the default) everything rendered or read back
// is squared, while the state and process()'s answer stay linear. Its points, its state machine and
// the record of its last call live inside the object (an ADSR's, and the record of a call of up to 8
// control blocks, longer calls' room reserved), not in heap blocks of their own: a voice holds six,
// made as an instance is made.
class MultiPointEnvelope {
public:
    struct Point {
        float seconds = 0.0f;
        float level = 0.0f;
    };
    using Impl = MultiPointEnvelopeImpl;

    MultiPointEnvelope(unsigned pointCount, unsigned sustainIndex);
    virtual ~MultiPointEnvelope();
    MultiPointEnvelope(const MultiPointEnvelope&) = delete;
    MultiPointEnvelope& operator=(const MultiPointEnvelope&) = delete;

    void setEnvPoint(unsigned index, float seconds, float level);
    void setSquareOutputMode(bool on) { squareOutput_ = on; }
    bool squareOutputMode() const { return squareOutput_; }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    bool isActive() const;
    // Whether it holds at the sustain point, where every call holds one level however the frames
    // are split between calls.
    bool sustains() const;

    // After a point moved under a running decay (the segment into the sustain point) or a sustain:
    // puts the level where the decay, run from its start towards the points now in force, would
    // stand at its position (the sustain level once past it), so that it still ends on the sustain
    // level, and answers how far the level moved (linear). The times are converted for this rate.
    // Any other stage is left as it is and answers 0. A caller glides the step away (see AMP).
    float realign(float sampleRate);

    // Renders frames as one control block (out may be null); answers the linear levels at the
    // block's start and end.
    std::pair<float, float> process(float* out, unsigned frames, float sampleRate);
    // A block that holds one level throughout: while the envelope sustains, runs frames as
    // process() does without writing them and answers true with the level every sample of it
    // would hold (squared in square output mode). Otherwise answers false and changes nothing.
    bool sustainBlock(unsigned frames, float sampleRate, float& level);
    // A block inside one stretch of constant slope (an attack, a decay, the sustain): runs frames
    // as process() does without writing them and answers the ramp process() would write, sample i
    // being start + i * step, squared in square output mode. Otherwise answers nothing, and
    // process() renders the block. The ramp comes back as a value, in registers: a caller that
    // applies it at once never stores it.
    struct Ramp {
        float start = 0.0f;
        float step = 0.0f;
    };
    std::optional<Ramp> rampBlock(unsigned frames, float sampleRate);
    // Where calls of frames in all are to follow one another with nothing else done to the envelope
    // (the short blocks of a span, asked where it opens): whether each will find it sustaining, or
    // running on its known slope, with the times converted for this rate, so that sustainKnown or
    // rampKnown may take it with none of sustainBlock's or rampBlock's questions; else Afresh.
    enum class Course : unsigned char { Afresh, Sustain, Slope };
    Course courseFor(unsigned frames, float sampleRate) const
    {
        if (!timesConvertedFor(sampleRate) || !oneBlock_)
            return Course::Afresh;
        if (impl_.status() == Impl::Sustaining)
            return Course::Sustain;
        return impl_.knownBeyond(frames) ? Course::Slope : Course::Afresh;
    }
    // The linear level a Sustain course holds, and sustainBlock's answer at it.
    float sustainLevel() const { return impl_.sustainLevel(); }
    float output(float linear) const { return squareOutput_ ? linear * linear : linear; }
    // sustainBlock's steps on a Sustain course, level being sustainLevel().
    void sustainKnown(unsigned frames, float level)
    {
        impl_.sustainAt(frames, level);
        recordKnown(frames);
    }
    // rampBlock's steps on a Slope course.
    Ramp rampKnown(unsigned frames)
    {
        Ramp ramp;
        impl_.rampKnown(frames, ramp.start, ramp.step);
        recordKnown(frames);
        return ramp;
    }
    // process(nullptr, frames, sampleRate): frames go by unrendered, as a module's envelope catches up
    // with the short blocks of a span.
    void skip(unsigned frames, float sampleRate);
    // Renders frames in control blocks of blockLength (the last one shorter); out may be null.
    void blockProcess(float* out, unsigned blockLength, unsigned frames, float sampleRate);
    // Room to record a blockProcess call of up to frames in control blocks of blockLength without
    // allocating (the heap only beyond kInlineBlocks); never on the render thread.
    void reserveBlocks(unsigned frames, unsigned blockLength);
    // The control blocks recorded inside the object: a 1024-frame call at 128 frames each, the
    // instrument's default block; a voice holds six envelopes, so every byte here is six of its bytes.
    static constexpr unsigned kInlineBlocks = 8;

    // Level at the start of the last call.
    float level() const;
    // Level at a frame of the last call, interpolated inside its control block.
    float level(unsigned frame) const;
    // (level at the start of the last call, level at its end).
    std::pair<float, float> slope() const;
    // Level where the envelope stands now, which the next call starts from.
    float currentLevel() const;

    unsigned pointCount() const { return static_cast<unsigned>(points_.size()); }
    const Point& point(unsigned index) const { return points_[index]; }
    const Impl& impl() const { return impl_; }

private:
    std::pair<float, float> processControlBlock(float* out, unsigned frames, float sampleRate);
    void recordOnlyBlock(std::pair<float, float> levels);
    [[gnu::noinline]] void startRecord(std::pair<float, float> levels);
    // rampBlock where the times or the slope must be looked at first; out of line, so that the usual
    // block keeps no registers for it.
    [[gnu::noinline]] std::optional<Ramp> rampBlockAfresh(unsigned frames, float sampleRate);
    // process()'s short way (see there): true when it took the block. Inline in process() and in
    // skip(), whose copy writes nothing.
    [[gnu::always_inline]] inline bool processOnKnownSlope(float* out, unsigned frames, float sampleRate);
    // process() where the short way does not take the block: the flush guard, the times converted
    // for this rate, the general run. Out of line, so that the usual block keeps no registers for it.
    [[gnu::noinline]] std::pair<float, float> processAfresh(float* out, unsigned frames, float sampleRate);
    // The record of a call of one control block that the state machine ran on its own.
    void recordBlock(unsigned frames);
    // Whether the times stand converted for this rate.
    bool timesConvertedFor(float sampleRate) const { return sampleRate == convertedRate_; }
    void convertTimes(float sampleRate);
    // recordBlock on a course, which courseFor found holding one record.
    void recordKnown(unsigned frames)
    {
        totalFrames_ = frames;
        blockLength_ = frames;
        blocks_.front() = {impl_.levelBefore(), impl_.currentLevel()};
    }

    InlineVector<Point, 4> points_;
    Impl impl_;
    // A longer call's room is reserved beforehand (reserveBlocks), so that render calls never grow it.
    InlineVector<std::pair<float, float>, kInlineBlocks> blocks_;
    // Whether blocks_ holds exactly one record, the usual call's, which the next such call overwrites.
    bool oneBlock_ = false;
    // Beside oneBlock_, in the padding before the 32-bit members.
    bool squareOutput_ = true;
    std::uint32_t totalFrames_ = 0;
    std::uint32_t blockLength_ = 0;
    // The rate the times were last converted at; NaN, which no rate equals, once a point changed
    // since (and before the first conversion), so that the usual block asks one question.
    float convertedRate_ = std::numeric_limits<float>::quiet_NaN();
};

} // namespace Lumora::DSP::ENV
