#pragma once

#include "synthesis/dsp/common/LineBuffer.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/v2/MultiTapDelay.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Lumora::DSPv2 {

class MultiTapDelay::Implementation {
public:
    struct Glide {
        float target;
        float current;
        float step = 0.0f;
    };
    struct Tap {
        Glide time{0.5f, 0.5f};
        Glide feedback{0.0f, 0.0f};
        Glide level{1.0f, 1.0f};
        std::vector<float> scratch;
    };

    Implementation(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount);
    virtual ~Implementation();

    void reset();
    // tapOutputs holds one pointer per tap (null entries skipped).
    void process(float* const* tapOutputs, const float* in, unsigned frames)
    {
        render(tapOutputs, in, frames, nullptr);
    }
    // ((tap 0 + tap 2) - tap 1) - tap 3 times gain, sample by sample: a mix of four taps that a
    // steady block writes in the pass that puts out the taps, sparing its owner a pass over them.
    struct TapMix {
        float* out;
        float gain;
    };
    // process for four taps, none null, writing the mix too where the block runs steady and comes out
    // finite: answers whether it wrote it (if not, the owner mixes the taps' outputs itself).
    bool processMixed(float* const* tapOutputs, const TapMix& mix, const float* in, unsigned frames);
    // Renders the taps into their scratch buffers and sums them into out.
    void processSum(float* out, const float* in, unsigned frames);
    // See MultiTapDelay::idle.
    void idle(unsigned frames);
    void setTap(unsigned tap, unsigned samples, float feedback, float level);
    // See MultiTapDelay::keepDelaysUpTo.
    void keepDelaysUpTo(unsigned samples);
    void populate(unsigned frames) { buffer_.populate(frames); }
    const DSP::LineBuffer& line() const { return buffer_; }
    // After a NaN or infinity reached a tap output: restarts the delay from silence and mutes the
    // block's outputs.
    void recoverFromNonFinite(float* const* tapOutputs, unsigned frames);

    std::uint32_t size() const { return size_; }
    // The part of the line in use (see keepDelaysUpTo).
    std::uint32_t used() const { return mask_ + 1; }
    const std::vector<Tap>& taps() const { return taps_; }

    // A standing tap over one stretch: the cells its first sample reads, their weights, its level and
    // feedback, and its output (null where none is wanted) from the stretch's first sample on.
    struct StandingTap {
        const float* cells;
        float earlier;
        float later;
        float level;
        float feedback;
        float* out;
    };

private:
    // A block whose taps all stand still renders in vector loops (up to this many taps), in
    // stretches of at most kStretch samples.
    static constexpr std::size_t kMaxSteadyTaps = 8;
    static constexpr unsigned kStretch = 128;

    // Moves every glide into this block, and answers whether they all stand still over it.
    bool startBlock(unsigned frames);
    void runGliding(float* const* tapOutputs, const float* in, unsigned from, unsigned frames, float fbScale);
    // Renders with the settled reads, weights, levels and feedback (settledTaps_), in stretches of
    // at most settledStretch_. Answers whether every sample put out is finite.
    bool runSteady(float* const* tapOutputs, const float* in, unsigned frames, const TapMix* mix);
    // runSteady for kCount taps (0: as many as there are), writing the mix too where kMix.
    template <std::size_t kCount, bool kMix>
    bool runSteadyOf(float* const* tapOutputs, const float* in, unsigned frames, const TapMix* mix);
    // processMixed's block of the stretch kept from the last (see keptBlocks_).
    bool continueMixed(float* const* tapOutputs, const TapMix& mix, const float* in, unsigned frames);
    // process, with the mix of four taps where mix is not null: answers whether it wrote the mix.
    bool render(float* const* tapOutputs, const float* in, unsigned frames, const TapMix* mix);
    unsigned stretchLimit(const DSP::DelayMath::SteadyRead* reads) const;
    // After a steady block that ran as one stretch from write index w: its cells moved on for the
    // next (see keptBlocks_).
    void keepStretch(std::size_t count, std::uint32_t w, unsigned frames);
    float feedbackScale() const;
    // A tap's read of a delay in the part of the line in use (DelayMath::steadyReadWithin).
    DSP::DelayMath::SteadyRead readAt(float delaySamples) const
    {
        return DSP::DelayMath::steadyReadWithin(size_ - 1, mask_, delaySamples);
    }

    // The line's length, by which tap times are fractions, and the mask of the part in use.
    std::uint32_t size_;
    std::uint32_t mask_;
    // The longest tap time the part holds, as a fraction of the line.
    float longestTime_ = 1.0f;
    DSP::LineBuffer buffer_;
    // Writing starts at index 0 after a clear (see LineBuffer::clear).
    std::uint32_t write_ = 0;
    std::vector<Tap> taps_;
    std::vector<float*> pointers_;
    // Whether the last block found every glide standing still (see process), with its length, its
    // feedback scale, the taps' reads, their stretch limit, and the taps as runSteady takes them
    // (their cells and outputs placed for each stretch); until a target moves, an idle block or a
    // reset.
    bool settled_ = false;
    unsigned settledFrames_ = 0;
    unsigned settledStretch_ = 1;
    float settledScale_ = 1.0f;
    std::array<DSP::DelayMath::SteadyRead, kMaxSteadyTaps> settledReads_{};
    std::array<StandingTap, kMaxSteadyTaps> settledTaps_{};
    // A steady block of keptFrames_ that ran as one stretch leaves the taps' cells moved on by it for
    // the next, and how many more blocks of that length may run so before the writes or a read would
    // pass the line's end (0 once anything else moves the line or the taps).
    unsigned keptBlocks_ = 0;
    unsigned keptFrames_ = 0;
};

} // namespace Lumora::DSPv2
