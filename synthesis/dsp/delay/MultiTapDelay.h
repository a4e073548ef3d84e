#pragma once

#include "synthesis/dsp/delay/FeedbackFxDelay.h"

#include <vector>

namespace Lumora::DSP {

// A feedback delay with extra read taps. The taps only listen: they do not feed back. With
// interpolation on, each tap glides to its new time across a block like the main line.
class MultiTapDelay : public FeedbackFxDelay {
public:
    // An interpolating line of up to this many taps renders in stretches of at most kStretch
    // samples (processInStretches).
    static constexpr unsigned kMaxStretchTaps = 4;
    static constexpr unsigned kStretch = 128;

    MultiTapDelay(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount, iFeedbackFx* fx);

    void reset() override;
    using FeedbackFxDelay::process;
    // out takes the main line; tapOutputs[t] (null entries skipped) takes tap t. No output may be
    // the input.
    virtual void process(float* out, float** tapOutputs, const float* in, unsigned frames);
    // As the line's feed(); the taps glide as in a processed block too.
    void feed(const float* in, unsigned frames) override;

    // fraction of the buffer; limited to [1/size, 1], so that a tap can never read outside the
    // buffer or from a NaN position. Indices past the last tap are ignored. Inline: a swept tap
    // is set every block.
    void setTapTime(unsigned tap, float fraction)
    {
        if (tap < tapCount())
            taps_[tap].target = DelayMath::limit(fraction, minFraction(), 1.0f);
    }
    unsigned tapCount() const { return tapCount_; }
    float tapTime(unsigned tap) const { return tap < tapCount() ? taps_[tap].target : 0.0f; }

private:
    // Both answer whether every output of the block holds only finite numbers.
    bool processSampleBySample(float* out, float** tapOutputs, const float* in, unsigned frames);
    bool processInStretches(float* out, float** tapOutputs, const float* in, unsigned frames);
    // processInStretches for Reads reads (the main point and Reads - 1 taps): every loop over the
    // reads of known length, unrolled where short.
    template <unsigned Reads>
    bool processInStretchesOf(float* out, float** tapOutputs, const float* in, unsigned frames);
    // Whether every output of the block holds only finite numbers.
    bool outputsFinite(const float* out, float** tapOutputs, unsigned frames) const;
    // Where a tap's glide starts: its last position, or its target before its first block.
    // A tap's time, where its glide stands (below 0 before its first block) and its step per sample.
    struct Tap {
        float target = 0.5f;
        float current = -1.0f;
        float step = 0.0f;
    };
    static float startOf(const Tap& tap) { return tap.current < 0.0f ? tap.target : tap.current; }
    std::vector<Tap> taps_;
    // taps_'s size, fixed at construction: every block reads it, and the size of a vector of
    // 12-byte taps is a division.
    unsigned tapCount_;
};

} // namespace Lumora::DSP
