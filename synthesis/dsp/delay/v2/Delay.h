#pragma once

#include "synthesis/dsp/delay/SampleSizeType.h"
#include "synthesis/dsp/delay/v2/iFdbkFx.h"

#include <cstdint>
#include <memory>

namespace Lumora::DSPv2 {

// One read point with feedback and feed-forward: s = in + feedback y is written,
// out = y + feedForward s. Feed-forward 0 is a feedback comb; feed-forward = -feedback an
// all-pass. With interpolation on, a changed time glides linearly across the next block.
class Delay final {
public:
    class Implementation;

    Delay(SAMPLE_SIZE_TYPE sizeType, iFdbkFx* fx, bool interpolation, float limit);
    virtual ~Delay();
    Delay(const Delay&) = delete;
    Delay& operator=(const Delay&) = delete;

    virtual void reset();
    // out may be in.
    virtual void process(float* out, const float* in, unsigned frames);
    // A block of silent input while the line (and its feedback effect) holds only zeros: the
    // settings move as process would move them, and nothing is written. process would give
    // zeros, and where a line of zeros is written makes no difference.
    void idle(unsigned frames);
    // Lines in series, each fed the output of the one before (one or more of them): what calling
    // process on each in turn gives; out is in or lies apart from it. Where every line stands on
    // its time, the block reads no cell it writes and out is not in, the samples pass through all
    // of them in one vector loop.
    static void processSeries(Delay* const* lines, unsigned count, float* out, const float* in, unsigned frames);
    // Two chains of `count` lines in series, no line in both, each fed a + b sample by sample: what
    // adding a and b and calling processSeries on each chain gives, in one pass with the sum, where
    // every line takes the one-pass way of processSeries and every sample put out is finite.
    // Answers whether it rendered the block; otherwise nothing has changed and the caller renders it
    // the other way. The outputs lie apart from the inputs and from each other.
    static bool processSeriesPair(Delay* const* left, Delay* const* right, unsigned count, float* outL, float* outR,
                                  const float* a, const float* b, unsigned frames);
    // Two chains of three lines that processSeriesPair rendered in one pass, kept for the blocks of
    // the same length that follow while nothing else runs or sets their lines: such a block renders
    // from the stages as they stand, moved on by the blocks before it, until one would pass a line's
    // end. The lines' write indices are moved on only when the pair is let go (releasePair).
    class KeptPair;
    // processSeriesPair for chains of three lines, keeping them in kept (let go first) where it
    // rendered the block in one pass.
    static bool processSeriesPair(Delay* const* left, Delay* const* right, float* outL, float* outR, const float* a,
                                  const float* b, unsigned frames, KeptPair& kept);
    // A block of the kept pair's length while the pair lasts: renders it as processSeriesPair would
    // and answers true. Otherwise, or where a sample put out is not finite, lets the pair go and
    // answers false, nothing rendered.
    static bool continuePair(KeptPair& kept, float* outL, float* outR, const float* a, const float* b,
                             unsigned frames);
    // Moves the kept lines' write indices on by the blocks continuePair rendered, and forgets the
    // pair; the lines may then be used again.
    static void releasePair(KeptPair& kept);
    // One chain of two lines kept as KeptPair keeps two: processSeries keeping the chain (let go
    // first) where it rendered the block in one pass, continueSeries for a block of its length
    // while it lasts (otherwise letting it go and answering false, nothing rendered), and
    // releaseSeries, after which the lines may be used again.
    class KeptSeries;
    static void processSeries(Delay* const* lines, float* out, const float* in, unsigned frames, KeptSeries& kept);
    static bool continueSeries(KeptSeries& kept, float* out, const float* in, unsigned frames);
    static void releaseSeries(KeptSeries& kept);

    void setDelayTimeBySecond(float seconds, float sampleRate);
    void setDelayTimeBySamples(unsigned samples);
    void setFeedBack(float feedback);
    void setFeedForward(float feedForward);
    void setSettings_bySample(unsigned samples, float feedback, float feedForward);
    // Delays of at most `samples` from now on: the line keeps only the part such delays read
    // (DelayMath::partInUse) and writes round that part alone, the rest of its memory never
    // touched; a longer delay is taken as the longest the part holds. Clears the line. Not while
    // rendering.
    void keepDelaysUpTo(unsigned samples);
    // Makes resident the pages the first `frames` samples written after a clear go to, and those of
    // the rest of the part in use, which blocks read first (see DSP::LineBuffer::populate). Not
    // while rendering.
    void populate(unsigned frames);

    const Implementation& implementation() const { return *impl_; }

private:
    std::unique_ptr<Implementation> impl_;
};

} // namespace Lumora::DSPv2
