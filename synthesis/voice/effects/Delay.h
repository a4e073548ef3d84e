#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/common/PathCrossfade.h"
#include "synthesis/dsp/common/SmoothGlide.h"
#include "synthesis/dsp/delay/HiDampStereoDelay.h"
#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/DCBlockingFilter.h"
#include "synthesis/dsp/filter/OnePoleHighPass.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/dsp/lfo/Smoother.h"
#include "synthesis/dsp/shaper/Amplifier.h"
#include "synthesis/dsp/shaper/Crossfader.h"
#include "synthesis/voice/effects/ControlPath.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/effects/LFOLevelSlot.h"
#include "synthesis/voice/modules/Saturator.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora {
class Clock;
}

namespace Lumora::Corvane::Module {

// The instrument's tempo-synchronised stereo echo: a send into a high-pass and a damped stereo
// delay with cross feedback and a swept delay time, then an optional filter-and-drive section
// on the echoes. The dry signal passes at full level. Built on the main thread; process and
// reset run on the render thread.
class Delay {
public:
    // The read-back of one of the delay's LFOs. A block whose level nothing else reads leaves it
    // to be worked out when it is shown.
    using LFOOutput = LFOLevelSlot;

    Delay();
    virtual ~Delay() = default;
    Delay(const Delay&) = delete;
    Delay& operator=(const Delay&) = delete;

    // Takes the sample rate every block runs at and sizes every work buffer for blocks of up to
    // maxFrames, so that no render call allocates. Called on the main thread when render resources
    // are allocated; keeps the delay's state.
    void prepare(float sampleRate, unsigned maxFrames);
    // Outputs may be the inputs. A switched-off block passes the input through. With the send at 0
    // (its ramp settled there) and no echo left, the delay rests: its LFOs and delay times move on,
    // nothing is computed on the signal and the output is the dry input. It wakes the block the
    // send opens, from a cleared line. Answers whether the block rested: its outputs are then its
    // inputs plus +0, the sum with its silent echoes. engineVersion: the voices' engine version,
    // which sets how the filter section splits the block.
    bool process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, const Clock& clock,
                 Parameters::Delay& parameters, unsigned engineVersion);
    // A block over silent input while the line has never held anything but silence: the send
    // ramps, delay times, LFOs, filter settings and crossfades move exactly as in process, whose
    // echoes would be silence; no signal is computed. A second entry because its caller knows the
    // block silent and the line empty without reading them, which process could only learn by
    // scanning every sample.
    void idle(unsigned frames, const Clock& clock, Parameters::Delay& parameters, unsigned engineVersion);
    // Clears the echoes and filters; the LFOs and the delay-time glide keep their state.
    void reset();

    // Main thread: moves the LFOs' latest levels into their read-back parameters.
    bool publishReadbacks(Parameters::Delay& parameters);
    const LFOOutput& timeModRateOutput() const { return timeModRateOutput_; }
    const LFOOutput& filterRateOutput() const { return filterRateOutput_; }

    // The smoothed tempo-synced delay time of a channel (0 left, 1 right), in seconds, before
    // the time modulation is added.
    float smoothedTime(int channel) const { return (channel < 1 ? timeL_ : timeR_).time.value(); }
    const DSP::HiDampStereoDelay& echo() const { return echo_; }

    // Whether the last block rested.
    bool resting() const { return rest_.resting; }

private:
    // What a block found of its settings: no value stored since the last read and the tempo as it
    // was (None), read again but coming to what they came to (Read), or moved (Moved).
    enum class Change { None, Read, Moved };
    // Works out what the settings and the tempo come to when one of them or the sample rate has
    // changed, and sets the echo's feedback, cross feedback and damping and the LFOs' wavelengths.
    Change followSettings(float sampleRate, const Clock& clock, const Parameters::Delay& parameters);
    // followSettings once a value was stored or the tempo (bpm) moved: out of line, the usual block
    // finding neither.
    Change readSettings(float sampleRate, double bpm, const Parameters::Delay& parameters);
    void send(unsigned frames, const float* inL, const float* inR, const Parameters::Delay& parameters);
    void moveSend(float gain, unsigned frames);
    bool sendStandsAt(float gain) const;
    // Moves the echo's delay times and damping over the block piece by piece (see ControlPath),
    // each piece's times set before run(offset, length) renders it.
    template <class Run>
    void setEcho(unsigned frames, float sampleRate, const Clock& clock, const Parameters::Delay& parameters, Run&& run);
    // setEcho with the glides aimed as they were.
    template <class Run>
    void moveEcho(unsigned frames, float sampleRate, const Clock& clock, Run&& run);
    // The times for the control point at `time`, `length` samples before the next; from takes a
    // time that a crossfade jumps to.
    void stepEcho(std::uint64_t time, unsigned length, float sampleRate, ControlPath<2>::Values& from,
                  ControlPath<2>::Values& to);
    float runTimeLfo(unsigned frames, float sampleRate, std::uint64_t sampleTime, float depth);
    // The start-up glide of one channel's time, or the crossfade to a new one.
    struct TimeGlide {
        DSP::Smoother<float> time{0.96f, 0.0f};
        // The target the first glide heads for, and the one it has come to rest for (NaN until
        // it has): a new time is then crossfaded to.
        float heading = NAN;
        float settledFor = NAN;
    };
    // Answers the channel's time in seconds at the next control point; from takes it where a
    // crossfade starts there.
    float moveTime(int channel, TimeGlide& glide, float target, float modulation, float sampleRate, float& from);
    void filterEchoes(unsigned frames, float sampleRate, const Clock& clock, const Parameters::DelayFilter& filter,
                      unsigned engineVersion);
    void driveEchoes(unsigned frames, float sampleRate, float drive);
    // Moves the filter LFO and aims the wet amount's glide, answering its target. onEchoes: a
    // filter section running on the echoes would read the LFO.
    float runFilterLfo(unsigned frames, float sampleRate, const Clock& clock, const Parameters::DelayFilter& filter,
                       bool onEchoes);
    // Moves the filter LFO; startRead: a filter section reads its level at the block's start.
    void moveFilterLfo(unsigned frames, float sampleRate, std::uint64_t sampleTime, bool startRead);
    void crossfadeEchoes(unsigned frames);
    void moveCrossfades(unsigned frames);
    bool filterSectionRuns(const Parameters::DelayFilter& filter, float wet) const;
    bool canRest(float sendGain) const;
    void rest(unsigned frames, float sampleRate, const Clock& clock, const Parameters::Delay& parameters,
              bool settingsMoved);
    bool restSettled(const Parameters::Delay& parameters) const;
    void holdRest(unsigned frames, float sampleRate, const Clock& clock);
    // Answers whether the block rested as the last one did, without reading its parameters, and
    // if so has moved what such a rest moves.
    bool restHeld(Change change, unsigned frames, float sampleRate, const Clock& clock,
                  const Parameters::Delay& parameters);
    bool restsAsBefore(const Parameters::Delay& parameters, bool settingsMoved) const;
    // The time modulation's depth stands at 0, no longer gliding.
    bool modDepthStandsAtZero() const { return !modDepth_.gliding() && modDepth_.value() == 0.0f; }
    // Whether a setting of the echo's loop is still gliding.
    bool loopGliding() const
    {
        return damping_.gliding() || feedback_.gliding() || cross_.gliding() || highPass_.gliding();
    }
    // Moves the loop's glides n samples on and hands the echo the values they reach.
    void moveLoop(unsigned n);
    void takeNextAtOnce();
    void idleBlock(unsigned frames, float sampleRate, const Clock& clock, const Parameters::Delay& parameters,
                   unsigned engineVersion, bool settingsMoved);
    void idleFilterSection(unsigned frames, float sampleRate, const Clock& clock, const Parameters::DelayFilter& filter,
                           unsigned engineVersion);
    void clearSignal();

    std::vector<float> sentL_;
    std::vector<float> sentR_;
    DSP::Amplifier sendL_;
    DSP::Amplifier sendR_;
    // The send's gain glides to a new setting over kGlideSeconds, the same for every block size.
    DSP::LinearGlide sendGain_;
    DSP::Filter::OnePoleHighPass highPassL_;
    DSP::Filter::OnePoleHighPass highPassR_;
    std::vector<float> echoL_;
    std::vector<float> echoR_;
    DSP::HiDampStereoDelay echo_;
    DSP::LFO timeLfo_;
    DSP::LFO filterLfo_;
    DSP::Filter::BiquadFilter filterL_;
    DSP::Filter::BiquadFilter filterR_;
    std::vector<float> filteredL_;
    std::vector<float> filteredR_;
    Saturator saturatorL_;
    Saturator saturatorR_;
    DSP::DCBlockingFilter dcBlockerL_;
    DSP::DCBlockingFilter dcBlockerR_;
    // The weights and the plain echo while the blockers' correction fades in or out.
    std::vector<float> unblocked_;
    // The filter section's drive, and the fade from the plain echoes (A) to the blocked ones (B):
    // the drive stage runs while the drive is above 0 or moving, or the fade is not settled on A.
    DSP::SmoothGlide drive_;
    DSP::PathCrossfade blocked_;
    // One per side, so that a change of the filter's wet amount glides on both.
    DSP::Crossfader crossfaderL_;
    DSP::Crossfader crossfaderR_;
    // The filter's wet amount glides to a new setting over kGlideSeconds, the same for every block
    // size; the crossfades follow it span by span.
    DSP::LinearGlide wet_;
    // Each time glides up from 0 at the start, 4 % of the way every control step.
    TimeGlide timeL_;
    TimeGlide timeR_;
    // Both channels' times, modulation included, in seconds.
    ControlPath<2> times_;
    // The time modulation's depth and the damping glide to a new setting over kSweepGlideSeconds:
    // a depth that jumped swept the echoes' pitch, a damping that jumped bent them.
    DSP::SmoothGlide modDepth_;
    DSP::SmoothGlide damping_;
    // The feedback, the cross feedback and the high-pass's cutoff glide over kSweepGlideSeconds
    // too: each stepped the echoes, and a step in what circulates comes round again and again.
    DSP::SmoothGlide feedback_;
    DSP::SmoothGlide cross_;
    DSP::SmoothGlide highPass_;
    // What the glides aim at, and the values the echo was last given (NaN: none yet).
    float dampingAmount_ = 0.0f;
    float feedbackAmount_ = 0.0f;
    float crossAmount_ = 0.0f;
    float dampingSet_ = NAN;
    float feedbackSet_ = NAN;
    float crossSet_ = NAN;
    LFOOutput timeModRateOutput_{timeLfo_};
    LFOOutput filterRateOutput_{filterLfo_};
    SendRest rest_;
    // The last block rested and left every glide ended (restSettled), with the filter section
    // switched as recorded: a rest block that finds the same settings moves only the LFOs.
    bool settledRest_ = false;
    bool settledFilterEnabled_ = false;
    // Time-mod rate, filter LFO rate, time L and R, feedback, cross feedback, damping, high-pass and
    // sample rate, and the tempo, that the values below were worked out from.
    SettingsKey<9> settingsKey_;
    // When the key's parameters were last read.
    ParameterReads reads_;
    double bpm_ = 0.0;
    float sampleRate_ = 0.0f; // 0 until prepared: no block is rendered
    float targetTimeL_ = 0.0f; // the tempo-synced delay times, in seconds
    float targetTimeR_ = 0.0f;
    float highPassCutoff_ = 0.0f; // the cutoff the high-pass's glide aims at
    unsigned glideFrames_ = 1;
    unsigned sweepGlideFrames_ = 1;
};

} // namespace Lumora::Corvane::Module
