#pragma once

#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/delay/v2/Delay.h"
#include "synthesis/dsp/reverb/Reverb.h"
#include "synthesis/dsp/reverb/ReverbDiffuser.h"
#include "synthesis/dsp/reverb/ReverbEarly.h"
#include "synthesis/dsp/reverb/ReverbLate.h"

#include <memory>
#include <vector>

namespace Lumora::DSPv2 {

class Reverb::Implementation {
public:
    class PreFilter;

    explicit Implementation(unsigned abilities);
    virtual ~Implementation();

    void process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate,
                 const Parameters& parameters);
    // Whether a block of this length and rate after the last one, of the same parameters, runs held.
    bool holdsFor(unsigned frames, float sampleRate) const
    {
        return held_ && frames == heldFrames_ && sampleRate == heldRate_;
    }
    // See Reverb::continueHeld, where holdsFor holds.
    void continueHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames)
    {
        runHeld(outL, outR, inL, inR, frames, safe_);
    }
    void reset();
    // See Reverb::reserve.
    void reserve(unsigned frames);
    // See Reverb::fitLines.
    void fitLines(float largestRoom, float longestPreDelay, float sampleRate, float stereoWidth);
    // See Reverb::idle.
    void idle(unsigned frames, float sampleRate, const Parameters& parameters);

    unsigned abilities() const { return abilities_; }
    // Samples the sound needs to cross the room, and the per-sample decay factor, of the last block.
    float roomSamples() const { return d_; }
    float decayFactor() const { return g_; }
    const ReverbEarly& early() const { return early_; }
    const ReverbLate& late() const { return late_; }
    const ReverbDiffuser& diffuser() const { return diffuser_; }
    const Delay& preDelay() const { return preDelay_; }

private:
    bool has(unsigned ability) const { return (abilities_ & ability) != 0; }
    void monoFeed(unsigned frames, float sampleRate, float preDelaySeconds);
    // The pre-filter's mono sum through the pre-delay, at the time it holds.
    void feedMono(unsigned frames);
    // A block whose parameters, sample rate and length are those of the last one, after which every
    // stage held its settings (held_): each stage runs at the settings it holds, none of them
    // worked out or compared again.
    void runHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                 const Parameters& p);
    // Hands the pre-delay its time when the time or the sample rate moves: nothing else sets it.
    void setPreDelay(float seconds, float sampleRate)
    {
        if (preDelayKey_.changed({seconds, sampleRate}))
            preDelay_.setDelayTimeBySecond(seconds, sampleRate);
    }
    // Takes the parameters with every value that would poison the signal replaced (safe_), worked
    // out again only when the owner's block changes (compared bit for bit): mostly it stays as it
    // was. Answers whether it changed.
    bool takeSafe(const Parameters& parameters);
    // Works out the room's d_ and g_ for a block; false without a usable sample rate, when the
    // block keeps the state.
    bool startBlock(float sampleRate, const Parameters& p);
    // Samples that sound needs to travel a room at a sample rate.
    static float roomSamples(float roomSize, float sampleRate) { return roomSize * sampleRate / kSpeedOfSound; }

    static constexpr float kSpeedOfSound = 340.0f;

    unsigned abilities_;
    std::unique_ptr<PreFilter> pre_;
    std::vector<float> feed_;
    Delay preDelay_;
    // The pre-delay and the early all-pass as one chain, kept from one held block to the next (see
    // runHeld); let go before anything else touches either line.
    std::unique_ptr<Delay::KeptSeries> keptFeed_;
    ReverbEarly early_;
    ReverbLate late_;
    ReverbDiffuser diffuser_;
    float d_ = 0.0f;
    float g_ = 0.0f;
    // The decay time and sample rate g_ was worked out for: the power is paid only when one moves.
    DSP::SettingsKey<2> gKey_;
    DSP::SettingsKey<2> preDelayKey_;
    // The parameters safe_ was made from: sanitized only when one moves.
    DSP::SettingsKeyOf<Parameters> safeKey_;
    Parameters safe_;
    // Whether the last block left every stage holding its settings for another block of its
    // parameters, sample rate and length (see runHeld); until an idle block or a reset.
    bool held_ = false;
    unsigned heldFrames_ = 0;
    float heldRate_ = 0.0f;
};

} // namespace Lumora::DSPv2
