#include "synthesis/voice/effects/Delay.h"

#include <cmath>

#include "engine/clock/Clock.h"
#include "platform/vdsp/Vdsp.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

namespace {

constexpr float kShortestWavelength = 0.02f;
constexpr float kCrossfadeCurve = 1.5f;
constexpr float kDcCutoffHz = 20.0f;
constexpr unsigned kSaturatorType = 1;

// Seconds of one sixteenth note; an unusable tempo counts as 120 beats per minute.
float sixteenthSeconds(double bpm)
{
    if (!(bpm > 0.0) || !std::isfinite(bpm))
        bpm = 120.0;
    return static_cast<float>(60.0 / bpm * 0.25);
}

} // namespace

Delay::Delay() : echo_(SAMPLE_SIZE_131072)
{
    echo_.setInterpolation(true);
}

void Delay::prepare(float sampleRate, unsigned maxFrames)
{
    sampleRate_ = sampleRate;
    for (std::vector<float>* v : {&sentL_, &sentR_, &echoL_, &echoR_, &filteredL_, &filteredR_})
        grow(*v, maxFrames);
    grow(unblocked_, 2 * maxFrames);
    saturatorL_.prepare(sampleRate, maxFrames);
    saturatorR_.prepare(sampleRate, maxFrames);
    // The filter LFO keeps one level pair per 128-sample span.
    filterLfo_.reserve(maxFrames, kControlBlock);
}

void Delay::reset()
{
    clearSignal();
    crossfaderL_.reset();
    crossfaderR_.reset();
    sendL_.reset();
    sendR_.reset();
    sendGain_.snapNext();
    wet_.snapNext();
    rest_.resting = false;
    settledRest_ = false;
}

// Everything that carries the signal from block to block, but none of the settings' glides.
void Delay::clearSignal()
{
    echo_.reset();
    highPassL_.reset();
    highPassR_.reset();
    filterL_.reset();
    filterR_.reset();
    saturatorL_.reset();
    saturatorR_.reset();
    dcBlockerL_.reset();
    dcBlockerR_.reset();
    // Nothing is left to fade: the drive stage stops, and starts again at the drive it finds.
    drive_.snapNext();
    blocked_.stop(false);
    rest_.clear();
}

bool Delay::publishReadbacks(Parameters::Delay& p)
{
    const bool time = timeModRateOutput_.publish(p.timeModLfo.output);
    const bool filter = filterRateOutput_.publish(p.filter.lfo.output);
    return time || filter;
}

void Delay::send(unsigned frames, const float* inL, const float* inR, const Parameters::Delay& p)
{
    float* sentL = grow(sentL_, frames);
    float* sentR = grow(sentR_, frames);
    const float s = unit(p.send);
    sendGain_.setTarget(s * s, glideFrames_);
    forEachGlideValue(sendGain_, frames, [&](unsigned at, unsigned length, float gain) {
        sendL_.process(sentL + at, inL + at, length, gain);
        sendR_.process(sentR + at, inR + at, length, gain);
    });
}

// Both the inputs and the tempo are compared every block (the key takes its inputs even when the
// tempo alone moved). A tempo that is NaN never matches and is worked out every block. Without a
// value stored since the last read the key would find its inputs as they were.
inline Delay::Change Delay::followSettings(float sampleRate, const Clock& clock, const Parameters::Delay& p)
{
    const double bpm = clock.bpm();
    if (!reads_.due(&p, sampleRate) && bpm == bpm_)
        return Change::None;
    return readSettings(sampleRate, bpm, p);
}

[[gnu::noinline]] Delay::Change Delay::readSettings(float sampleRate, double bpm, const Parameters::Delay& p)
{
    const bool tempoMoved = !(bpm == bpm_);
    const float timeModRate = p.timeModLfo.rate.normalizedValue();
    const float filterRate = p.filter.lfo.rate.normalizedValue();
    const float feedbackSetting = p.feedback.normalizedValue();
    const float crossSetting = p.crossFeedback.normalizedValue();
    const float hiDampSetting = p.hiDamp.normalizedValue();
    const float hpf = p.hpf.normalizedValue();
    const bool settingsMoved =
        settingsKey_.changed({timeModRate, filterRate, p.timeL.normalizedValue(), p.timeR.normalizedValue(),
                              feedbackSetting, crossSetting, hiDampSetting, hpf, sampleRate});
    if (!settingsMoved && !tempoMoved)
        return Change::Read;
    bpm_ = bpm;
    timeLfo_.setWavelength(rateWavelength(clamp01(timeModRate), kShortestWavelength));
    timeLfo_.setPhaseShift(0.0f);
    filterLfo_.setWavelength(rateWavelength(clamp01(filterRate), kShortestWavelength));
    filterLfo_.setPhaseShift(0.0f);

    // 1 .. 8 sixteenths.
    const float sixteenth = sixteenthSeconds(bpm);
    targetTimeL_ = sixteenth * static_cast<float>(choice(p.timeL) + 1);
    targetTimeR_ = sixteenth * static_cast<float>(choice(p.timeR) + 1);

    const float feedback = clamp01(feedbackSetting);
    const float cross = clamp01(crossSetting);
    const float hd = clamp01(hiDampSetting);
    feedbackAmount_ = feedback;
    crossAmount_ = cross;
    dampingAmount_ = hd * std::fabs(hd) * 0.9f;
    highPassCutoff_ = cutoffCurve(clamp01(hpf) * 0.8f);
    glideFrames_ = glideFrames(sampleRate);
    sweepGlideFrames_ = static_cast<unsigned>(kSweepGlideSeconds * sampleRate + 0.5f);
    return Change::Moved;
}

template <class Run>
void Delay::setEcho(unsigned frames, float sampleRate, const Clock& clock, const Parameters::Delay& p, Run&& run)
{
    modDepth_.setTarget(unit(p.timeModDepth), sweepGlideFrames_);
    damping_.setTarget(dampingAmount_, sweepGlideFrames_);
    feedback_.setTarget(feedbackAmount_, sweepGlideFrames_);
    cross_.setTarget(crossAmount_, sweepGlideFrames_);
    highPass_.setTarget(highPassCutoff_, sweepGlideFrames_);
    moveEcho(frames, sampleRate, clock, run);
}

template <class Run>
void Delay::moveEcho(unsigned frames, float sampleRate, const Clock& clock, Run&& run)
{
    times_.run(
        clock.sampleTime(), frames,
        [&](std::uint64_t time, unsigned length, ControlPath<2>::Values& from, ControlPath<2>::Values& to) {
            stepEcho(time, length, sampleRate, from, to);
        },
        [&](unsigned offset, unsigned length, const ControlPath<2>::Values& at) {
            echo_.setDelayTimeBySecond(0, at[0], sampleRate);
            echo_.setDelayTimeBySecond(1, at[1], sampleRate);
            run(offset, length);
        });
}

// The loop's settings move at the control points only: a glide's steps there are small enough
// to bend nothing. Each is handed to both channels where it moved (its first value always).
void Delay::moveLoop(unsigned n)
{
    using Setter = void (DSP::HiDampStereoDelay::*)(int, float);
    const auto follow = [&](DSP::SmoothGlide& glide, float& set, Setter apply) {
        const float value = glide.advance(n);
        if (value == set)
            return;
        set = value;
        (echo_.*apply)(0, value);
        (echo_.*apply)(1, value);
    };
    follow(damping_, dampingSet_, &DSP::HiDampStereoDelay::setHiDamp);
    follow(feedback_, feedbackSet_, &DSP::HiDampStereoDelay::setFeedback);
    follow(cross_, crossSet_, &DSP::HiDampStereoDelay::setXfeedbackRatio);
    const float cutoff = highPass_.advance(n);
    highPassL_.setParam(cutoff, 0.0f);
    highPassR_.setParam(cutoff, 0.0f);
}

// Nothing heard: the next settings are taken at once.
void Delay::takeNextAtOnce()
{
    modDepth_.snapNext();
    damping_.snapNext();
    feedback_.snapNext();
    cross_.snapNext();
    highPass_.snapNext();
}

void Delay::stepEcho(std::uint64_t time, unsigned length, float sampleRate, ControlPath<2>::Values& from,
                     ControlPath<2>::Values& to)
{
    moveLoop(length);
    const float modulation = runTimeLfo(length, sampleRate, time, modDepth_.advance(length));
    to[0] = moveTime(0, timeL_, targetTimeL_, modulation, sampleRate, from[0]);
    to[1] = moveTime(1, timeR_, targetTimeR_, modulation, sampleRate, from[1]);
}

// The time modulation of a control step: the LFO's level at the step's end (its start is not
// worked out), scaled by depth^2 / 100. At depth 0 that is +0 or -0, which leaves every time as +0
// does (a time of -0 is taken as the shortest, as +0 is), so the level is left for the read-back.
float Delay::runTimeLfo(unsigned frames, float sampleRate, std::uint64_t sampleTime, float depth)
{
    if (depth == 0.0f) {
        timeModRateOutput_.store(timeLfo_.advanceLeavingEnd(0, frames, sampleRate, 0.0f, sampleTime));
        return 0.0f;
    }
    const float level = timeLfo_.advance(0, frames, sampleRate, 0.0f, sampleTime);
    timeModRateOutput_.store(level);
    return (2.0f * level - 1.0f) * depth * depth * 0.01f;
}

// From the start each time glides up from 0, 4 % of the way to its target each control step, until
// a step leaves it where it stood. A new time (a new setting or tempo), during that glide or after
// it, is taken by a crossfade of the glide time, the next one once that has ended: a glide by a
// share per step sweeps the echoes' pitch so fast that they click.
// (The glide comes to rest a little short of its target, where a step of it no longer changes the
// float; the target it rests for is kept, and only another one is crossfaded to.)
float Delay::moveTime(int channel, TimeGlide& glide, float target, float modulation, float sampleRate, float& from)
{
    const bool starting = std::isnan(glide.settledFor);
    if (starting && (std::isnan(glide.heading) || target == glide.heading)) {
        glide.heading = target;
        const float before = glide.time.value();
        if (glide.time.process(target) == before)
            glide.settledFor = target;
    } else if (!(target == glide.settledFor) && !echo_.crossfading(channel)) {
        glide.settledFor = target;
        glide.time.setValue(target);
        echo_.crossfadeDelayTimeBySecond(channel, target + modulation, sampleRate, glideFrames_);
        from = target + modulation;
    }
    return glide.time.value() + modulation;
}

// A block of one span moves the phase once either way, and is one filter segment, which reads the
// LFO at its start only (as does the read-back): its end level is not worked out. Its start is
// worked out at once where a filter section running on the echoes reads it, and otherwise left
// for the read-back to work out when shown. Only a longer block must go span by span.
float Delay::runFilterLfo(unsigned frames, float sampleRate, const Clock& clock, const Parameters::DelayFilter& f,
                          bool onEchoes)
{
    wet_.setTarget(unit(f.wet), glideFrames_);
    const float wet = wet_.target();
    moveFilterLfo(frames, sampleRate, clock.sampleTime(), onEchoes && filterSectionRuns(f, wet));
    return wet;
}

void Delay::moveFilterLfo(unsigned frames, float sampleRate, std::uint64_t time, bool startRead)
{
    if (frames > kControlBlock) {
        filterLfo_.blockProcess(nullptr, kControlBlock, frames, sampleRate, 0.0f, time);
        filterRateOutput_.store(filterLfo_.level());
    } else if (startRead) {
        filterRateOutput_.store(filterLfo_.advanceToStart(frames, sampleRate, 0.0f, time));
    } else {
        filterRateOutput_.store(filterLfo_.advanceLeavingStart(frames, sampleRate, 0.0f, time));
    }
}

// Crossfades the echoes with their filtered copies along the wet amount's glide.
void Delay::crossfadeEchoes(unsigned frames)
{
    float* echoL = echoL_.data();
    float* echoR = echoR_.data();
    const float* filteredL = filteredL_.data();
    const float* filteredR = filteredR_.data();
    forEachGlideValue(wet_, frames, [&](unsigned at, unsigned length, float wet) {
        crossfaderL_.process(echoL + at, echoL + at, filteredL + at, length, wet, kCrossfadeCurve);
        crossfaderR_.process(echoR + at, echoR + at, filteredR + at, length, wet, kCrossfadeCurve);
    });
}

// Over silent echoes the crossfades only move: to where the wet amount's glide ends the block.
void Delay::moveCrossfades(unsigned frames)
{
    const float wet = wet_.advance(frames);
    crossfaderL_.process(nullptr, nullptr, nullptr, 0, wet, kCrossfadeCurve);
    crossfaderR_.process(nullptr, nullptr, nullptr, 0, wet, kCrossfadeCurve);
}

// At wet 0 the section is skipped, but only once its crossfades have glided down to the
// unfiltered echo: skipping while the filtered share is still heard would be a step.
bool Delay::filterSectionRuns(const Parameters::DelayFilter& f, float wet) const
{
    const bool fading = crossfaderL_.lastWeightB() > 0.0f || crossfaderR_.lastWeightB() > 0.0f;
    return f.enabled && (wet > 0.0f || fading);
}

void Delay::filterEchoes(unsigned frames, float sampleRate, const Clock& clock, const Parameters::DelayFilter& f,
                         unsigned engineVersion)
{
    const float wet = runFilterLfo(frames, sampleRate, clock, f, true);
    if (!filterSectionRuns(f, wet)) {
        wet_.advance(frames);
        return;
    }

    const float depth = unit(f.modDepth) * 0.8f;
    const float q = depth * depth;
    const float cutoff = unit(f.freq);
    const float resonance = unit(f.reso);
    float* echoL = echoL_.data();
    float* echoR = echoR_.data();
    float* filteredL = grow(filteredL_, frames);
    float* filteredR = grow(filteredR_, frames);
    forEachSegment(frames, engineVersion, [&](unsigned offset, unsigned length) {
        const float x = clamp01(cutoff * (1.0f - q + q * filterLfo_.level(offset)));
        const float frequency = cutoffCurve(x);
        filterL_.setParam(frequency, resonance);
        filterR_.setParam(frequency, resonance);
        filterL_.process(filteredL + offset, echoL + offset, length);
        filterR_.process(filteredR + offset, echoR + offset, length);
    });

    driveEchoes(frames, sampleRate, unit(f.drive));
    crossfadeEchoes(frames);
}

// The drive glides to a new setting along a curve without corners, sample by sample, and its stage
// runs while the drive is above 0 or moving. Its DC blockers start afresh where the stage starts (a
// blocker's first output is its input); where the drive has come back to 0, their correction fades
// out over the glide time before they stop, since a DC blocker at 20 Hz alone moves a low echo by a
// good part of itself. Each step so takes the same samples at every block size.
void Delay::driveEchoes(unsigned frames, float sampleRate, float drive)
{
    drive_.setTarget(drive, glideFrames_);
    const bool driven = drive_.gliding() || drive_.value() > 0.0f;
    const bool running = blocked_.towardsB() || blocked_.fading();
    if (!driven && !running)
        return;
    if (!running) {
        dcBlockerL_.reset();
        dcBlockerR_.reset();
        saturatorL_.idle(0.0f);
        saturatorR_.idle(0.0f);
        blocked_.snapNext();
    }
    blocked_.aim(driven, glideFrames_);
    float* left = filteredL_.data();
    float* right = filteredR_.data();
    forEachGlideValue(drive_, frames, [&](unsigned at, unsigned n, float d) {
        saturatorL_.process(left + at, left + at, n, d, kSaturatorType);
        saturatorR_.process(right + at, right + at, n, d, kSaturatorType);
    });
    if (!blocked_.fading()) {
        dcBlockerL_.process(left, left, frames, sampleRate, kDcCutoffHz);
        dcBlockerR_.process(right, right, frames, sampleRate, kDcCutoffHz);
        return;
    }
    // From the blocked signal to the plain one (or back), by the same weights on both sides.
    float* weights = grow(unblocked_, 2 * frames);
    float* plain = weights + frames;
    blocked_.weights(weights, frames);
    for (auto [x, blocker] : {std::pair{left, &dcBlockerL_}, std::pair{right, &dcBlockerR_}}) {
        Platform::Vdsp::copy(x, plain, frames);
        blocker->process(x, x, frames, sampleRate, kDcCutoffHz);
        for (unsigned i = 0; i < frames; ++i)
            x[i] = plain[i] + (x[i] - plain[i]) * weights[i];
    }
}

// A block that sends nothing moves the send's glide, and its gain stages to where it ends.
void Delay::moveSend(float gain, unsigned frames)
{
    sendGain_.setTarget(gain, glideFrames_);
    const float reached = sendGain_.advance(frames);
    if (sendStandsAt(reached))
        return;
    float* sentL = grow(sentL_, frames);
    float* sentR = grow(sentR_, frames);
    sendL_.process(sentL, sentL, 0, reached);
    sendR_.process(sentR, sentR, 0, reached);
}

bool Delay::sendStandsAt(float gain) const
{
    return !sendL_.unset() && !sendR_.unset() && standsAt(sendL_.lastGain(), gain) && standsAt(sendR_.lastGain(), gain);
}

// A closed send whose ramp has ended puts exact zeros into the line; once nothing is left in it
// (cleared, or its echoes quiet for longer than it can hold one) the echoes stay silence.
bool Delay::canRest(float sendGain) const
{
    const bool closed =
        !(sendGain != 0.0f) && (rest_.cleared || (sendL_.lastGain() == 0.0f && sendR_.lastGain() == 0.0f));
    return rest_.may(closed);
}

// A resting block keeps every setting moving as a running block over a silent line would: the
// send ramps stay at 0, the delay times and both LFOs advance (their levels are shown), the
// filter section's crossfades follow their wet amount. Only the signal is not computed.
void Delay::rest(unsigned frames, float sampleRate, const Clock& clock, const Parameters::Delay& p,
                 bool settingsMoved)
{
    if (restsAsBefore(p, settingsMoved)) {
        holdRest(frames, sampleRate, clock);
        return;
    }
    if (!rest_.cleared)
        clearSignal();
    moveSend(0.0f, frames);
    setEcho(frames, sampleRate, clock, p, [](unsigned, unsigned) {});
    echo_.settleGlides();
    const float wet = runFilterLfo(frames, sampleRate, clock, p.filter, false);
    if (filterSectionRuns(p.filter, wet))
        moveCrossfades(frames);
    else
        wet_.advance(frames);
    settledRest_ = restSettled(p);
    settledFilterEnabled_ = p.filter.enabled;
}

// A rest block that has ended every glide: the send's at 0 with its gain stages standing there,
// both times settled on their targets with no modulation, the wet amount's glide ended (and with it
// the crossfades' weights). Another rest block then sets every one of them to where it stands: a
// glide aimed at its target again, and with each setting taken at once after snapNext, lands on
// it; a time set again with a +0 modulation; crossfades moved again to the weights they hold.
bool Delay::restSettled(const Parameters::Delay& p) const
{
    const auto settled = [](float settledFor, float target) { return !std::isnan(settledFor) && settledFor == target; };
    return unit(p.timeModDepth) == 0.0f && modDepthStandsAtZero() && !sendGain_.gliding() &&
           sendGain_.value() == 0.0f && sendStandsAt(0.0f) && settled(timeL_.settledFor, targetTimeL_) &&
           settled(timeR_.settledFor, targetTimeR_) && !wet_.gliding() && !loopGliding();
}

// A settled rest moves only the LFOs: the time LFO step by step as a running block moves it (the
// times, settled without modulation, are set again where they stand), the filter LFO to the clock's
// time read once. The wet amount's glide stands on its setting's value, and is aimed at it again as
// a block reading it would aim it (which, after an idle block, takes it at once).
// The filter LFO is left as leaveBlocks leaves it, its record unwritten: a block that reads a level
// moves it first.
void Delay::holdRest(unsigned frames, float sampleRate, const Clock& clock)
{
    const std::uint64_t time = clock.sampleTime();
    moveEcho(frames, sampleRate, clock, [](unsigned, unsigned) {});
    wet_.setTarget(wet_.target(), glideFrames_);
    if (frames > kControlBlock) {
        moveFilterLfo(frames, sampleRate, time, false);
        return;
    }
    filterLfo_.leave(frames, sampleRate, time, true);
    filterRateOutput_.store(filterLfo_.startPoint());
}

// A block with no value stored since the last read, the tempo and sample rate as they were, after a
// settled rest: the send, the time modulation's depth and the filter's wet amount are those the
// last block rested on (restsAsBefore held for them), so it rests as before without reading them
// again. One whose filter section was switched does not (a switch, not a parameter, moves no
// generation).
bool Delay::restHeld(Change change, unsigned frames, float sampleRate, const Clock& clock,
                     const Parameters::Delay& p)
{
    if (change != Change::None || !settledRest_ || p.filter.enabled != settledFilterEnabled_)
        return false;
    holdRest(frames, sampleRate, clock);
    return true;
}

// Settings that moved (times, tempo, sample rate), a time modulation, a new wet amount or a filter
// section switched on or off would move something a settled rest holds.
bool Delay::restsAsBefore(const Parameters::Delay& p, bool settingsMoved) const
{
    return settledRest_ && !settingsMoved && unit(p.timeModDepth) == 0.0f && modDepthStandsAtZero() &&
           unit(p.filter.wet) == wet_.target() && p.filter.enabled == settledFilterEnabled_;
}

// The filter section of a block over silent echoes. Only the last segment's design stays in
// force, and the filters' states stay at rest. The saturators' crossfades end on their weights as
// a whole block would.
void Delay::idleFilterSection(unsigned frames, float sampleRate, const Clock& clock, const Parameters::DelayFilter& f,
                              unsigned engineVersion)
{
    const float wet = runFilterLfo(frames, sampleRate, clock, f, true);
    if (!filterSectionRuns(f, wet)) {
        wet_.advance(frames);
        return;
    }
    unsigned last = 0;
    forEachSegment(frames, engineVersion, [&](unsigned offset, unsigned) { last = offset; });
    const float depth = unit(f.modDepth) * 0.8f;
    const float q = depth * depth;
    const float x = clamp01(unit(f.freq) * (1.0f - q + q * filterLfo_.level(last)));
    const float frequency = cutoffCurve(x);
    filterL_.setParam(frequency, unit(f.reso));
    filterR_.setParam(frequency, unit(f.reso));

    // Over silent echoes the drive stage only moves: its glide and the saturators' crossfades to
    // where the block ends; the blockers, holding silence, start or stop at once.
    drive_.setTarget(unit(f.drive), glideFrames_);
    const float drive = drive_.advance(frames);
    const bool driven = drive > 0.0f;
    if (driven || blocked_.towardsB() || blocked_.fading()) {
        saturatorL_.idle(drive);
        saturatorR_.idle(drive);
    }
    blocked_.stop(driven);
    moveCrossfades(frames);
}

void Delay::idle(unsigned frames, const Clock& clock, Parameters::Delay& p, unsigned engineVersion)
{
    const float sampleRate = sampleRate_;
    if (!p.enabled || !isUsableSampleRate(sampleRate))
        return;
    const Change change = followSettings(sampleRate, clock, p);
    if (!restHeld(change, frames, sampleRate, clock, p))
        idleBlock(frames, sampleRate, clock, p, engineVersion, change == Change::Moved);
    // Nothing has been heard, so there is nothing to glide from: the next setting is taken at
    // once (the gain stages still ramp over the block from their last gains).
    sendGain_.snapNext();
    wet_.snapNext();
    drive_.snapNext();
    takeNextAtOnce();
}

void Delay::idleBlock(unsigned frames, float sampleRate, const Clock& clock, const Parameters::Delay& p,
                      unsigned engineVersion, bool settingsMoved)
{
    const float s = unit(p.send);
    rest_.resting = canRest(s * s);
    if (rest_.resting) {
        rest(frames, sampleRate, clock, p, settingsMoved);
        return;
    }
    settledRest_ = false;
    moveSend(s * s, frames);
    setEcho(frames, sampleRate, clock, p, [](unsigned, unsigned) {});
    echo_.settleGlides();
    idleFilterSection(frames, sampleRate, clock, p.filter, engineVersion);
    const bool closed = sendL_.lastGain() == 0.0f && sendR_.lastGain() == 0.0f;
    rest_.ran(closed, frames);
}

bool Delay::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                    const Clock& clock, Parameters::Delay& p, unsigned engineVersion)
{
    const float sampleRate = sampleRate_;
    if (!p.enabled || !isUsableSampleRate(sampleRate)) {
        passThrough(outL, outR, inL, inR, frames);
        return false;
    }
    const Change change = followSettings(sampleRate, clock, p);
    if (restHeld(change, frames, sampleRate, clock, p)) {
        addSilence(outL, inL, frames);
        addSilence(outR, inR, frames);
        return true;
    }
    const float s = unit(p.send);
    rest_.resting = canRest(s * s);
    if (rest_.resting) {
        rest(frames, sampleRate, clock, p, change == Change::Moved);
        addSilence(outL, inL, frames);
        addSilence(outR, inR, frames);
        return true;
    }
    settledRest_ = false;
    send(frames, inL, inR, p);
    float* echoL = grow(echoL_, frames);
    float* echoR = grow(echoR_, frames);
    float* sentL = sentL_.data();
    float* sentR = sentR_.data();
    setEcho(frames, sampleRate, clock, p, [&](unsigned at, unsigned n) {
        highPassL_.process(sentL + at, sentL + at, n);
        highPassR_.process(sentR + at, sentR + at, n);
        echo_.process(echoL + at, echoR + at, sentL + at, sentR + at, n);
    });
    filterEchoes(frames, sampleRate, clock, p.filter, engineVersion);
    const bool closed = sendL_.lastGain() == 0.0f && sendR_.lastGain() == 0.0f;
    rest_.ran(closed && quiet(echoL, frames) && quiet(echoR, frames), frames);
    Platform::Vdsp::add(inL, echoL, outL, frames);
    Platform::Vdsp::add(inR, echoR, outR, frames);
    return false;
}

} // namespace Lumora::Corvane::Module
