#pragma once

#include "engine/voice/VoicingType.h"
#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/common/InlineVector.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Lumora::DSP::ENV {

// The sample-exact state machine behind MultiPointEnvelope (its Impl, held inside it). Segment lengths
// are in samples; the facade converts the user's seconds once per control block.
class MultiPointEnvelopeImpl {
public:
    enum STATUS : std::int32_t { Idle = 0, Running = 1, Sustaining = 2, Releasing = 3 };

    struct SamplePoint {
        std::uint32_t samples = 0;
        float level = 0.0f;
    };

    MultiPointEnvelopeImpl(unsigned pointCount, unsigned sustainIndex);
    ~MultiPointEnvelopeImpl();
    MultiPointEnvelopeImpl(const MultiPointEnvelopeImpl&) = delete;
    MultiPointEnvelopeImpl& operator=(const MultiPointEnvelopeImpl&) = delete;

    void changeStatus(STATUS status);
    void setEnvPoint(unsigned index, std::uint32_t samples, float level);
    // Renders frames (out may be null; squared: each level written squared) and answers (level
    // before, level after), both linear.
    std::pair<float, float> process(float* out, unsigned frames, bool squared);
    // process(nullptr, frames) while sustaining: flat at the sustain level from the first sample.
    std::pair<float, float> sustain(unsigned frames);
    // process(nullptr, frames) for a call that lies inside the current segment (see
    // processWithinSegment), answering the ramp process() would write there: sample i is
    // start + i * step (before squaring). False leaves everything as it was.
    bool rampWithinSegment(unsigned frames, float& start, float& step);
    // rampWithinSegment for a call of two frames or more in the running segment whose slope the last
    // call inside it left known (with the points still in force): the usual block of an attack or a
    // decay, which so needs no look at the points' levels. No level it works with lies in the
    // denormal range (see advanceRunning), so it needs no flush guard. False leaves everything as it
    // was.
    bool rampOnKnownSlope(unsigned frames, float& start, float& step);
    // process(out, frames, squared) where that needs neither the points' levels nor a flush guard: a
    // sustain, or a run inside the running segment whose slope is known (as rampOnKnownSlope). False
    // leaves everything as it was.
    bool renderOnKnownSlope(float* out, unsigned frames, bool squared);
    // The level a sustain holds, as sustain() clamps it.
    float sustainLevel() const;
    // Whether the running segment's slope is known for more than frames samples: calls of that many
    // frames in all, one after another, then lie inside the segment (knownLeft_ is 0 unless running).
    bool knownBeyond(unsigned frames) const { return knownLeft_ > frames; }
    // sustain(frames) for a caller that worked out sustainLevel() beforehand, the points unchanged since.
    void sustainAt(unsigned frames, float level)
    {
        position_ += frames;
        levelBefore_ = current_;
        current_ = level;
    }
    // rampOnKnownSlope's run for a call inside the frames knownBeyond() answered true for (with the
    // calls since): the one test it takes is whether the call has one frame, whose ramp is its end.
    void rampKnown(unsigned frames, float& start, float& step)
    {
        float end = 0.0f;
        advanceRunning(frames, slope_, start, end);
        if (frames == 1) [[unlikely]] {
            start = end;
            step = 0.0f;
            return;
        }
        step = Platform::Vdsp::inclusiveRampStep(start, end, frames);
    }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    // MultiPointEnvelope::realign with the points in samples.
    float realign();

    STATUS status() const { return status_; }
    unsigned segment() const { return segment_; }
    unsigned sustainIndex() const { return sustainIndex_; }
    float currentLevel() const { return current_; }
    // The level the last call started from.
    float levelBefore() const { return levelBefore_; }

private:
    struct context_t {
        STATUS status = Idle;
        unsigned segment = 0;
        std::uint32_t position = 0;
        std::uint32_t remaining = 0;
        std::uint32_t run = 0;
        float startLevel = 0.0f;
        float endLevel = 0.0f;
        bool statusChanged = false;
        STATUS nextStatus = Idle;
    };

    // Renders the call as one run when it lies inside the current segment, without leaving it
    // (sustaining, or running with more samples left than frames); false leaves everything as it was.
    // Inline in process() (defined beside it), whose usual call it is: a call of its own cost about
    // as much as its work.
    [[gnu::always_inline]] inline bool processWithinSegment(float* out, unsigned frames, bool squared);
    // Its steps without the writing: the levels of the run's first and last samples.
    [[gnu::always_inline]] inline bool advanceWithinSegment(unsigned frames, float& start, float& end);
    // The general case, run by run across segments and statuses.
    std::pair<float, float> processRuns(float* out, unsigned frames, bool squared);
    // Inline: a block inside a segment would otherwise pass through one call more on its way to the
    // ramp.
    [[gnu::always_inline]] static inline void writeRun(float* out, float start, float end, unsigned run, bool squared);
    // The running segment's slope per sample (its length given), kept for it.
    inline float runningSlope(std::uint32_t length);
    // frames of the running segment at the given slope, from the level where it stands: the levels
    // of the run's first and last samples.
    [[gnu::always_inline]] inline void advanceRunning(unsigned frames, float slope, float& start, float& end);
    // advanceRunning at the known slope where the call lies inside the running segment.
    [[gnu::always_inline]] inline bool runOnKnownSlope(unsigned frames, float& start, float& end);
    // advanceWithinSegment where it needs no look at the points: a sustain, or runOnKnownSlope.
    [[gnu::always_inline]] inline bool advanceOnKnownSlope(unsigned frames, float& start, float& end);
    // One run of constant slope inside the current segment; sets the run length, its levels and,
    // when the segment ends, the next segment or status.
    void _process(context_t& ctx) const;
    void runIdle(context_t& ctx) const;
    void runRunning(context_t& ctx) const;
    void runSustaining(context_t& ctx) const;
    void runReleasing(context_t& ctx) const;
    // End level of a segment of zero length: its target (at most 1), or the level unchanged when
    // the target is negative.
    float jumpLevel(unsigned k, float current) const;
    bool isLastIndexPastSustain(unsigned index) const;
    // Levels below kSilence are treated as silence, so that squaring never lands in the denormal
    // range and NaN (which fails every comparison) becomes 0.
    static constexpr float kSilence = 1.0e-12f;
    static float clampLevel(float x) { return x > kSilence ? std::min(x, 1.0f) : 0.0f; }

    // An ADSR's four points inside the object.
    InlineVector<SamplePoint, 4> points_;
    unsigned sustainIndex_ = 0;
    STATUS status_ = Idle;
    unsigned segment_ = 0;
    std::uint32_t position_ = 0;
    float levelBefore_ = 0.0f;
    float current_ = 0.0f;
    // The segment slope_ was worked out for with the points in force (0: none; segment 0 never runs).
    unsigned slopeSegment_ = 0;
    float slope_ = 0.0f;
    // The samples left in the running segment while its slope_ is known (0: none known), so that a
    // block inside it is known by one compare. Set where a run inside the segment works the slope out;
    // a new point, a status change and the general loop forget it.
    std::uint32_t knownLeft_ = 0;
};

// The levels here are 0 or at least kSilence (clampLevel's), and the slope is a number worked out
// under the flush guard of the call that found it, so never denormal: start + slope * frames is 0,
// the product, or a sum whose exact value is a whole number of units of a float of at least
// kSilence, and no step between two such levels over at most 2^32 samples comes near the denormal
// range either. These sums are so the same with denormals flushed or not. The run starts from
// current_ as it stands: every level stored there is 0 or one clampLevel gave, which clampLevel
// leaves as it is (the general loop clamps it once more).
inline void MultiPointEnvelopeImpl::advanceRunning(unsigned frames, float slope, float& start, float& end)
{
    start = current_;
    end = clampLevel(start + slope * static_cast<float>(frames));
    position_ += frames;
    knownLeft_ -= frames;
    levelBefore_ = current_;
    current_ = end;
}

} // namespace Lumora::DSP::ENV
