#pragma once

#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/filter/OnePoleHighPass.h"
#include "synthesis/dsp/filter/OnePoleLowPass.h"
#include "synthesis/dsp/reverb/ReverbImplementation.h"

#include <vector>

namespace Lumora::DSPv2 {

// Optional one-pole high and low pass per channel in front of the reverb (the high pass first, as
// OnePoleHighPass and OnePoleLowPass run them), and the mono sum of the filtered channels.
class Reverb::Implementation::PreFilter {
public:
    PreFilter(bool highPass, bool lowPass, std::size_t reserve);
    virtual ~PreFilter();

    void process(const float* inL, const float* inR, unsigned frames, float highPassFrequency, float lowPassFrequency);
    // process at the frequencies the filters hold.
    void run(const float* inL, const float* inR, unsigned frames);
    void reset();
    // Room for blocks of up to frames (a longer block makes room as it comes). Not while rendering.
    void reserve(unsigned frames);
    // A block of silence while the filters hold zeros: they take these settings and stay at zero.
    void idle(float highPassFrequency, float lowPassFrequency);

    const float* left() const { return outL_.data(); }
    const float* right() const { return outR_.data(); }
    // (left + right) 0.707.
    const float* mono() const { return mono_.data(); }

private:
    // One channel's filters.
    struct Channel {
        DSP::Filter::OnePoleHighPass high;
        DSP::Filter::OnePoleLowPass low;
    };

    // Hands the frequencies to the filters, only when they differ from the last ones handed over.
    // Inline: they mostly stand still, and the test is all a block pays then.
    void setFrequencies(float highPassFrequency, float lowPassFrequency)
    {
        if (frequenciesKey_.changed({highPassFrequency, lowPassFrequency}))
            applyFrequencies(highPassFrequency, lowPassFrequency);
    }
    void applyFrequencies(float highPassFrequency, float lowPassFrequency);
    // Both channels and the mono sum in one pass, with the filters kHigh and kLow; answers whether
    // every state ended finite (otherwise no state is kept).
    template <bool kHigh, bool kLow>
    bool runTogether(const float* inL, const float* inR, unsigned frames);
    // One channel's filters, one after the other over the block.
    void channel(Channel& c, const float* in, float* out, unsigned frames);

    bool highPass_;
    bool lowPass_;
    Channel left_, right_;
    std::vector<float> outL_, outR_, mono_;
    DSP::SettingsKey<2> frequenciesKey_;
};

} // namespace Lumora::DSPv2
