#pragma once

#include <vector>

#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/common/SmoothGlide.h"
#include "synthesis/dsp/reverb/Reverb.h"
#include "synthesis/dsp/shaper/StereoAmp.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::Corvane::Module {

// The reverb module's type-1 engine: the library's stereo reverb with pre-filters and pre-delay,
// sized by the reverb time.
class StereoReverb {
public:
    StereoReverb();

    // Fits the reverb to its largest room at this rate and readies it and its own work buffers for
    // blocks of up to maxFrames, its settings moved as one block of silence would move them.
    void reserve(unsigned maxFrames, float sampleRate);
    // Outputs may be the inputs.
    void process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate,
                 const Parameters::Reverb& parameters);
    // process for a block right after a processed one, of its length, sample rate and parameters
    // (no value stored since it read them): where that block left the send standing on its gain and
    // every stage of the reverb holding its settings, renders the block as process would, none of
    // the settings read or compared again, and answers true; otherwise does nothing and answers false.
    bool continueBlock(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                       float sampleRate);
    void reset();
    // A block whose send is closed and whose reverb is silent: the send's ramp stays at 0 and the
    // reverb is not run; the output is the input.
    void rest(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate,
              const Parameters::Reverb& parameters);
    // A block over silent input while the reverb has never held anything but silence, with the send
    // open. Over silence only the reverb's settings and glides move, and they come to rest a few
    // blocks after a change; they are moved alone (see DSPv2::Reverb::idle) until the last block
    // moved none of them, then only when the parameters or the block length change. Otherwise
    // only the send's ramp moves. The output is the input plus silence, as process would give.
    void idle(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate,
              const Parameters::Reverb& parameters);
    // A rest block with the settings the last block read: where the send's glide has ended on 0 with its
    // gain stage standing there, moves what rest would and answers true; otherwise does nothing.
    bool holdRest();
    // Whether the send ended the last block at 0 or has not run yet (it then starts at its gain).
    bool sendClosed() const { return !(send_.lastGain() > 0.0f); }
    // After a block in which nothing was heard: there is nothing to glide from, so the next send
    // setting is taken at once (the gain stage still ramps over the block from its last gain).
    void takeNextSendAtOnce() { sendGain_.snapNext(); }
    // Closes the send at once: the next block opens it along its glide from 0, so that an engine
    // taken up from silence fades its input in rather than meeting it with a step.
    void closeSend();
    // Whether the wet signal of the last processed block of `frames` stayed below the rest threshold.
    bool wetQuiet(unsigned frames) const { return quiet(left_.data(), frames) && quiet(right_.data(), frames); }

    const DSPv2::Reverb& reverb() const { return reverb_; }

    // The reverb's parameter block for these settings.
    static void configure(DSPv2::Reverb::Parameters& target, float sampleRate, const Parameters::Reverb& parameters);
    // The room, decay and pre-delay of the block for a reverb time and a pre-delay setting.
    static void size(DSPv2::Reverb::Parameters& target, float time, float preDelay);

private:
    // Configures the reverb (reverb_.param) for this block's settings when they or the sample rate
    // have changed since it was last configured; nothing else writes those parameters.
    void followSettings(float sampleRate, const Parameters::Reverb& parameters);
    void moveSend(float gain, unsigned frames);
    // Whether the reverb time or the pre-delay is still gliding to its setting.
    bool sizeGliding() const { return time_.gliding() || preDelay_.gliding(); }
    // Moves the time's and the pre-delay's glides n samples on and hands the reverb the room, decay
    // and pre-delay they reach.
    void moveSize(unsigned n);
    // Over silence or at rest nothing is heard: the time and the pre-delay take their settings at once.
    void takeSizeAtOnce();
    // A block while the size glides, in pieces of a control step: each piece's size is the one its
    // glides reach at its end, handed to the reverb before run(offset, length) runs it.
    template <class Run>
    void runGliding(unsigned frames, Run&& run);
    // The wet signal of the work buffers added to the input.
    void addWet(float* outL, float* outR, const float* inL, const float* inR, unsigned frames);

    DSPv2::Reverb reverb_;
    DSP::StereoAmp send_;
    // The send's gain glides to a new setting over kGlideSeconds, the same for every block size.
    DSP::LinearGlide sendGain_;
    std::vector<float> left_;
    std::vector<float> right_;
    // The sample rate and block length the reverb last ran with over silence, if it has since been
    // neither run on a signal, reset nor given new parameters (only followSettings writes them).
    float settledSampleRate_ = 0.0f;
    unsigned settledFrames_ = 0;
    bool settled_ = false;
    // Time, damping, pre-delay, high-pass and sample rate the reverb was configured for.
    SettingsKey<5> settingsKey_;
    // When the key's parameters were last read.
    ParameterReads reads_;
    unsigned glideFrames_ = 1;
    // The reverb time and the pre-delay glide to a new setting over kSizeGlideSeconds: both move the
    // reverb's read points, the time every line's, and a read point that jumps or moves fast breaks
    // the tail up.
    DSP::SmoothGlide time_;
    DSP::SmoothGlide preDelay_;
    unsigned sizeGlideFrames_ = 1;
    // Whether the last call was process, leaving the send's glide ended and its stage standing on
    // its gain (which a block that follows with the same target then scales both sides by).
    bool sendStands_ = false;
};

} // namespace Lumora::Corvane::Module
