#pragma once

#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/common/InlineVector.h"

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

    void gateOn(VoicingType type);
    void gateOff();
    void kill();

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

} // namespace Lumora::DSP::ENV
