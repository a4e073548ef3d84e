#pragma once

#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/delay/v2/Delay.h"
#include "synthesis/dsp/delay/v2/MultiTapDelay.h"
#include "synthesis/dsp/reverb/ReverbOutput.h"

#include <array>
#include <vector>

namespace Lumora::DSPv2 {

// Early reflections: an all-pass smear, then four taps across the room whose levels follow the
// decay; the taps also feed the late network.
class ReverbEarly {
public:
    static constexpr std::array<float, 4> kTapRatios{0.41f, 0.3f, 0.155f, 1.0f};
    static constexpr float kAllPassRatio = 0.110732f;

    ReverbEarly(bool highPass, bool lowPass, std::size_t reserve);

    // d: samples the sound needs to cross the room; g: per-sample factor of the 60 dB decay.
    void process(const float* feed, unsigned frames, float d, float g, float level, float highPassFrequency,
                 float lowPassFrequency);
    // Whether a block of these settings after this one would find its delays and its output level
    // as they stand (runHeld).
    bool holds(float level) const { return !handEveryBlock_ && output_.holds(level); }
    // process where holds(level) held after the last block of the same d, g and length.
    void runHeld(const float* feed, unsigned frames, float level, float highPassFrequency, float lowPassFrequency);
    // runHeld where the owner has taken the feed through the all-pass itself, into diffused(): the
    // taps and the output.
    void runHeldTaps(unsigned frames, float level, float highPassFrequency, float lowPassFrequency);
    // The all-pass's output buffer (at least as long as the last processed block), and the all-pass,
    // for an owner that runs it in a chain of its own (see runHeldTaps).
    float* diffused() { return diffused_.data(); }
    Delay& allPassLine() { return allPass_; }
    void reset();
    // Room for blocks of up to frames, and each line's part in use made resident (see
    // Delay::populate). Not while rendering.
    void reserve(unsigned frames);
    // A block of silent feed while every line and filter holds zeros: the settings move exactly as
    // process would move them, and nothing is written.
    void idle(unsigned frames, float d, float g, float level, float highPassFrequency, float lowPassFrequency);
    // Rooms of at most d samples from now on: the all-pass and the taps keep only the part of
    // their lines that such a room reads (see Delay::keepDelaysUpTo). Clears them.
    void fitRoom(float d);

    const float* output() const { return out_.data(); }
    const float* tap(unsigned i) const { return taps_[i].data(); }
    const Delay& allPass() const { return allPass_; }
    const MultiTapDelay& tapDelay() const { return tapDelay_; }

private:
    // The all-pass and the taps for a room of d samples and a decay factor g. Inline: the room and
    // decay mostly stand still, and the tests are all a block pays then.
    void setDelays(float d, float g)
    {
        const bool moved = delaysKey_.changed({d, g});
        if (moved)
            workOutDelays(d, g);
        if (moved || handEveryBlock_)
            handOverDelays();
    }
    void growBuffers(unsigned frames);
    // The lengths and levels setDelays hands over, for a new d or g.
    void workOutDelays(float d, float g);
    void handOverDelays();
    // The taps of the all-pass's output, mixed at the producer's level.
    void runLines(const float* feed, unsigned frames, float producerLevel);
    // The taps of the all-pass's output in diffused_, mixed so.
    void runTaps(unsigned frames, float producerLevel);

    std::vector<float> out_;
    std::vector<float> diffused_;
    std::array<std::vector<float>, 4> taps_;
    Delay allPass_;
    MultiTapDelay tapDelay_;
    ReverbOutput output_;
    DSP::SettingsKey<2> delaysKey_;
    unsigned allPassSamples_ = 0;
    std::array<unsigned, 4> tapSamples_{};
    std::array<float, 4> tapLevels_{};
    bool handEveryBlock_ = false;
};

} // namespace Lumora::DSPv2
