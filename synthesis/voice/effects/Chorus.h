#pragma once

#include <array>
#include <vector>

#include "synthesis/dsp/common/SmoothGlide.h"
#include "synthesis/dsp/delay/LpfFeedbackFx.h"
#include "synthesis/dsp/delay/MultiTapDelay.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/dsp/shaper/Crossfader.h"
#include "synthesis/voice/effects/ControlPath.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/effects/LFOLevelSlot.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora {
class Clock;
}

namespace Lumora::Corvane::Module {

// The instrument's first effect: turns the mono voice mix into a stereo chorus. One delay line
// is read at three points, each swept by its own LFO; the main point goes to both sides, the two
// taps to one side each, and the spread sets how far apart the three sweeps run. Built on the
// main thread; process and reset run on the render thread.
class Chorus {
public:
    Chorus();
    virtual ~Chorus() = default;
    Chorus(const Chorus&) = delete;
    Chorus& operator=(const Chorus&) = delete;

    // Takes the sample rate every block runs at and sizes every work buffer for blocks of up to
    // maxFrames, so that no render call allocates. Called on the main thread when render resources
    // are allocated; keeps the chorus's state.
    void prepare(float sampleRate, unsigned maxFrames);
    // The outputs may be the input. A switched-off block copies the input to both sides. With the
    // wet amount at 0 and its crossfades settled the chorus is not heard: it rests, only writing
    // the input into its line and moving its LFOs, and gives the dry signal. A rest that finds
    // everything as the last one left it moves only the sweeps and the line.
    void process(float* outL, float* outR, const float* in, unsigned frames, const Clock& clock,
                 const Parameters::Chorus& parameters);
    void reset();
    // A block over silent input while nothing has ever been written into the line but silence:
    // the LFOs, read points, line glides and crossfades move exactly as in process, whose output
    // would be silence; no signal is computed. in holds the block's (silent) input. A second
    // entry because its caller knows the block silent and the line empty without reading them,
    // which process could only learn by scanning every sample.
    void idle(const float* in, unsigned frames, const Clock& clock, const Parameters::Chorus& parameters);

    // Main thread: moves the rate LFO's latest level into its read-back parameter.
    bool publishReadbacks(Parameters::Chorus& parameters);
    const LFOLevelSlot& rateOutput() const { return rateOutput_; }

    // Whether the last block rested.
    bool resting() const { return resting_; }

private:
    // Works out what the settings come to when one of them or the sample rate has changed.
    // Answers whether it looked at them: a block that did not finds every setting as it was.
    bool followSettings(float sampleRate, const Parameters::Chorus& parameters);
    // followSettings once a value may have moved: out of line, the usual block finding none.
    void readSettings(float sampleRate, const Parameters::Chorus& parameters);
    // Where a read point stands for an LFO level at sweep depth m.
    float point(float level, float m) const { return base_ * ((1.0f - m) + m * level); }
    bool canRest(const Parameters::Chorus& parameters, float wet) const;
    // The control work of a block, shared by process and idle: follows the settings and aims the
    // glides. Answers whether the block holds the last one's rest.
    bool prepareBlock(unsigned frames, float sampleRate, const Parameters::Chorus& parameters);
    // Moves the sweeps over the block piece by piece (see ControlPath), the line's read points
    // aimed for each piece before run(offset, length) renders it.
    template <class Run>
    void sweep(unsigned frames, float sampleRate, const Clock& clock, Run&& run);
    // The read points for the control point at `time`, `length` samples before the next.
    void workOutPoints(std::uint64_t time, unsigned length, float sampleRate, ControlPath<3>::Values& to);
    void feedSwept(const float* in, unsigned frames, float sampleRate, const Clock& clock);
    void moveCrossfades(float position);

    std::vector<float> main_;
    std::vector<float> tap0_;
    std::vector<float> tap1_;
    std::vector<float> dry_;
    DSP::LpfFeedbackFx damping_;
    DSP::MultiTapDelay delay_;
    // The main point's sweep; the taps' sweeps run in step with it, shifted by +p/2 and -p/2
    // cycles, p the spread's glide.
    DSP::LFO lfo_;
    // The main point and the two taps, worked out every control step.
    ControlPath<3> points_;
    // The sweep's depth m and the spread p glide to a new setting over kSweepGlideSeconds: a
    // read point that jumped swept the pitch of what it reads.
    DSP::SmoothGlide depth_;
    DSP::SmoothGlide spread_;
    // One per side, so that a change of the wet amount glides on both.
    DSP::Crossfader crossfaderL_;
    DSP::Crossfader crossfaderR_;
    // The wet amount glides to a new setting over kGlideSeconds, the same for every block size,
    // along a curve without corners, the crossfades following it sample by sample.
    DSP::SmoothGlide wet_;
    LFOLevelSlot rateOutput_{lfo_};
    // What the settings come to: rate, spread, depth, base time, feedback, wet and sample rate.
    SettingsKey<7> settingsKey_;
    // The fixed time and feedback last compared, and when the parameters were last read.
    SettingsKey<2> fixedKey_;
    ParameterReads reads_;
    float base_ = 0.0f;         // the read points' longest time
    float depthAmount_ = 0.0f;  // m the depth glide aims at: the sweep's share of base_
    float spreadAmount_ = 0.0f; // p the spread glide aims at
    float wetAmount_ = 0.0f;    // the wet amount the glide aims at
    unsigned glideFrames_ = 1;
    unsigned sweepGlideFrames_ = 1;
    float sampleRate_ = 0.0f; // 0 until prepared: no block is rendered
    bool resting_ = false;
    // The last block rested on the dry signal alone, its wet glide and crossfades standing: a block
    // that reads no setting (of more than 0 frames) rests as it did.
    bool restHeld_ = false;
};

} // namespace Lumora::Corvane::Module
