#pragma once

#include "synthesis/dsp/common/LineBuffer.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/v2/Delay.h"

#include <limits>
#include <vector>

namespace Lumora::DSPv2 {

class Delay::Implementation {
public:
    Implementation(SAMPLE_SIZE_TYPE sizeType, iFdbkFx* fx, bool interpolation, float limit);
    virtual ~Implementation();

    void reset();
    // Answers whether every sample put out is finite.
    bool process(float* out, const float* in, unsigned frames);
    // See Delay::idle.
    void idle(unsigned frames);
    // Delay::processSeries in one pass where it applies; answers whether it did.
    static bool processSeries(Delay* const* lines, unsigned count, float* out, const float* in, unsigned frames);
    // Delay::processSeriesPair: answers whether it rendered the block.
    static bool processSeriesPair(Delay* const* left, Delay* const* right, unsigned count, float* outL, float* outR,
                                  const float* a, const float* b, unsigned frames);
    // Delay::processSeriesPair of three lines a chain, keeping the pair in kept where it rendered it.
    static bool processSeriesPair(Delay* const* left, Delay* const* right, float* outL, float* outR, const float* a,
                                  const float* b, unsigned frames, KeptPair* kept);
    // Delay::continuePair, where it answers true; false leaves the pair to be let go.
    static bool continuePair(KeptPair& kept, float* outL, float* outR, const float* a, const float* b,
                             unsigned frames);
    static void releasePair(KeptPair& kept);
    // Delay::processSeries keeping the chain: answers false where it could not render the block in
    // one pass (nothing then changed, or a sample put out was not finite, after which nothing but
    // the lines' contents ahead of their write indices changed).
    static bool processSeries(Delay* const* lines, float* out, const float* in, unsigned frames, KeptSeries& kept);
    // Delay::continueSeries, where it answers true; false leaves the chain to be let go.
    static bool continueSeries(KeptSeries& kept, float* out, const float* in, unsigned frames);
    static void releaseSeries(KeptSeries& kept);

    // A standing line's part in a pass through lines in series: the cells its block's first sample
    // reads, their weights, its loop gain and feed-forward, and where the block writes.
    struct SeriesStage {
        const float* cells;
        float earlier;
        float later;
        float g;
        float ff;
        float* written;
    };

    void setFraction(float fraction);
    void setFeedBack(float feedback);
    void setFeedForward(float feedForward);
    // See Delay::keepDelaysUpTo.
    void keepDelaysUpTo(unsigned samples);
    void populate(unsigned frames) { buffer_.populate(frames); }
    const DSP::LineBuffer& line() const { return buffer_; }

    std::uint32_t size() const { return size_; }
    // The part of the line in use (see keepDelaysUpTo).
    std::uint32_t used() const { return used_; }
    float targetFraction() const { return target_; }
    float currentFraction() const { return current_; }
    float delaySamples() const { return target_ * static_cast<float>(size_); }
    float feedBack() const { return feedback_; }
    float feedForward() const { return feedForward_; }

private:
    void standOn(float current);
    // The usual block's time: an interpolating line without an effect whose time stands on its
    // target, or takes it at once after a reset (the target lies within the clamp already, so the
    // time steps by nothing). Answers whether the block stands so, the steady read then its target's.
    // A line that reads its target is such a line: only standOn sets the flag, for lines of that
    // kind, leaving the time on the target; a new target clears it, and a reset leaves the time
    // below 0. The flag alone then decides the usual block.
    bool takesStandingTime()
    {
        if (!readsTarget_) {
            if (!interpolatedAlone_ || !(current_ == target_ || current_ < 0.0f))
                return false;
            standOn(target_);
        }
        current_ = target_;
        return true;
    }
    // The read of a delay in the part of the line in use (DelayMath::steadyReadWithin).
    DSP::DelayMath::SteadyRead readAt(float delaySamples) const
    {
        return DSP::DelayMath::steadyReadWithin(size_ - 1, mask_, delaySamples, limit_);
    }
    // The first cell the steady read takes for a block starting at the write index.
    std::uint32_t firstRead() const { return (write_ + steady_.offset) & mask_; }
    // Whether the block stands on the line's time as process's usual block does (taking it as that
    // block would) and reads none of the cells it writes, within the buffer's ends.
    bool standsClearOf(unsigned frames);
    // Each line's stage for a series pass over the block, where every line stands clear of the cells
    // it writes (standsClearOf); answers whether all of them do.
    template <unsigned kCount>
    static bool seriesStages(Delay* const* lines, unsigned frames, SeriesStage* stages);
    // Moves every line's write index on over a pass of frames, or back to undo it.
    template <unsigned kCount>
    static void moveWrites(Delay* const* lines, unsigned frames, bool forward);
    template <unsigned kCount>
    static bool runSeries(Delay* const* lines, float* out, const float* in, unsigned frames);
    template <unsigned kCount>
    static bool runPair(Delay* const* left, Delay* const* right, float* outL, float* outR, const float* a,
                        const float* b, unsigned frames, KeptPair* kept = nullptr);
    // Keeps the stages of a pair that runPair rendered, moved on by the block, for the blocks of its
    // length that follow (none where the next would pass a line's end).
    static void keepPair(Delay* const* left, Delay* const* right, const SeriesStage* stagesL,
                         const SeriesStage* stagesR, unsigned frames, KeptPair& kept);
    static unsigned keepStage(Implementation& line, const SeriesStage& stage, unsigned frames, SeriesStage& kept);
    // Moves the lines' write indices on over frames written.
    static void moveWritesOn(Implementation* const* lines, unsigned count, unsigned frames);
    bool processMoving(float* out, const float* in, unsigned frames);
    template <class Read>
    void run(float* out, const float* in, unsigned frames, Read&& read);
    template <bool kFx, class Read>
    void runWith(float* out, const float* in, unsigned frames, Read&& read);
    template <bool kInterpolated>
    bool standing(float* out, const float* in, unsigned frames);

    // The longest stretch a steady block runs as one set of vector loops.
    static constexpr unsigned kStretch = 128;

    // The line's length, by which times are fractions, the part of it in use and that part's mask.
    std::uint32_t size_;
    std::uint32_t used_;
    std::uint32_t mask_;
    // The longest time the part holds, as a fraction of the line.
    float longestTime_ = 1.0f;
    DSP::LineBuffer buffer_;
    bool interpolation_;
    // Interpolating, without a feedback effect: the lines whose standing blocks run as vector loops.
    bool interpolatedAlone_;
    float limit_;
    // Writing starts at index 0 after a clear (see LineBuffer::clear).
    std::uint32_t write_ = 0;
    float target_ = 0.5f;
    float current_ = -1.0f;
    // The steady read worked out for the delay, in samples, that it was worked out for (NaN: none
    // yet): a line's time mostly stands still block after block.
    float steadyFor_ = std::numeric_limits<float>::quiet_NaN();
    DSP::DelayMath::SteadyRead steady_{};
    // The most samples one stretch of that read may take, and whether it is the read of the target.
    unsigned oneStretch_ = 1;
    bool readsTarget_ = false;
    // The longest block that reads none of the cells it writes (see standsClearOf).
    std::uint32_t clearOf_ = 0;
    float feedback_ = 0.0f;
    // The feedback as the loop applies it (DelayMath::loopGain).
    float loopGain_ = 0.0f;
    float feedForward_ = 0.0f;
    iFdbkFx* fx_;
};

// See Delay::KeptPair. The stages are those of the next block; none while blocksLeft is 0.
class Delay::KeptPair {
public:
    static constexpr unsigned kCount = 3;

    Implementation::SeriesStage left[kCount]{};
    Implementation::SeriesStage right[kCount]{};
    // The lines, left then right.
    Implementation* lines[2 * kCount]{};
    unsigned frames = 0;
    // Blocks of that length that the stages may still take without passing a line's end.
    unsigned blocksLeft = 0;
    // Frames rendered since the pair was kept, by which the lines' write indices are still to move.
    unsigned pending = 0;
};

// See Delay::KeptSeries, as KeptPair for one chain.
class Delay::KeptSeries {
public:
    static constexpr unsigned kCount = 2;

    Implementation::SeriesStage stages[kCount]{};
    Implementation* lines[kCount]{};
    unsigned frames = 0;
    unsigned blocksLeft = 0;
    unsigned pending = 0;
};

} // namespace Lumora::DSPv2
