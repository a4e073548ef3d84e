#pragma once

#include <bit>
#include <cstdint>

#include "engine/parameter/ParameterReads.h"
#include "engine/voice/NoteInformation.h"
#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/common/PathCrossfade.h"
#include "synthesis/dsp/common/SameBits.h"
#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/common/SmoothGlide.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/DCBlockingFilter.h"
#include "synthesis/dsp/filter/OnePoleHighPass.h"
#include "synthesis/dsp/shaper/AsymSaturator.h"
#include "synthesis/voice/modules/ControlEnvelope.h"
#include "synthesis/voice/modules/CutoffSweep.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/Saturator.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::DSP {
class LFO;
}

namespace Lumora::Corvane::Module {

// The voice's resonant low-pass of one or two biquad stages. Its cutoff follows an envelope, the
// instrument's filter LFO, velocity and the keyboard; a drive stage, a low-end control (low cut
// or low boost) and DC blocking follow. Its settings glide to new values (kGlideSeconds) rather
// than step under a held note, and a change between one stage and two crossfades over that time.
class Filter {
public:
    Filter();
    virtual ~Filter() = default;

    // Returns the module's output buffer, valid until the next call. Inline: most short blocks
    // continue their span without a glide, and only run the stages as they stand; a Plain block does
    // so without asking again what its span's opening answered (continuesPlain).
    const float* process(const float* in, unsigned frames, const NoteInformation& note,
                         const Parameters::Filter& params, const DSP::LFO& lfo, unsigned engineVersion,
                         Span span = Span::Whole)
    {
        if (span == Span::Plain)
            return continuePlain(in, frames);
        if (span == Span::Continues && !gliding_ && stages_.valid && frames != 0)
            return continueSpan(in, frames);
        return followSpanAndProcess(in, frames, sampleRate_, note, params, lfo, engineVersion, span);
    }
    // Where a span opens, once its block has rendered: whether the blocks that continue it, however
    // many frames, may go Plain, the filter's settings standing (no glide) and its stages set. The
    // answer stands for the span: none of its continuing blocks moves the glides or the stages.
    bool continuesPlain(unsigned) const { return !gliding_ && stages_.valid; }
    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    // Clears the signal state and has the glides snap to the settings, read again by the next block;
    // the envelope stands. A new note and a kill take it.
    void reset();
    // The rate of every block to come, and room for blocks of up to maxFrames, so that process
    // never allocates. Main thread, or the render thread for a block at a rate not prepared for
    // (the room stands then, and nothing is allocated); the signal state stands. A new rate has the
    // settings read again and drops the one loop's decision, which holds for the rate it was taken
    // at.
    void prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout = nullptr);

    const DSP::ENV::ADSR& envelope() const { return envelope_.adsr(); }

private:
    // What a span holds: the envelope's and the LFO's levels at its start and the choices read there.
    struct Held {
        float env = 0.0f;
        float lfo = 0.0f;
        unsigned type = 0;
        unsigned saturatorType = 0;
    };

    // How a short block without a glide (one that opens its span, once its designs are set, or
    // continues it) runs the stages where they stand as usual and ride in one loop with the drive,
    // the low boost and the DC blocker (runAtOnce): decided by the first such block, and kept while
    // the stages and the rate stand (a span that opens at the same stage settings keeps it;
    // dropped where a block takes another way). The other blocks only run the loop.
    struct AtOnce {
        bool decided = false;
        // Whether the drive stands driven, as the products of gain and weights (else it passes),
        // each in eight lanes for the loop to read where they stand.
        bool driven = false;
        float gain[8] = {};
        float weightA[8] = {};
        float weightB[8] = {};
    };

    // The stages' settings of the last segment rendered. A block that continues its span without a
    // glide would work out the same ones again: it runs the stages as they stand.
    struct Stages {
        float cutoff = 0.0f;
        float resonance = 0.0f;
        float drive = 0.0f;
        float low = 0.0f;
        // The low boost's gain at this low end (lowBoost), worked out once for the blocks that
        // continue the span.
        float boost = 0.0f;
        unsigned type = 0;
        unsigned saturatorType = 0;
        // Whether the drive stage, as it was last left, passes the signal untouched at this drive:
        // it is then not called.
        bool driveIdle = false;
        bool valid = false;
    };

    // process() for a Plain block (frames > 0): continueSpan without the questions the opening
    // answered.
    const float* continuePlain(const float* in, unsigned frames)
    {
        return continueBlock(frames % 8 == 0 && (atOnce_.decided || decideAtOnce()), in, frames);
    }
    // process() for the usual short block (frames > 0), one that continues its span without a glide:
    // the one loop where it goes (runAtOnce), else the stages (continueStages). Inline, a few tests in
    // front of the loop's call.
    const float* continueSpan(const float* in, unsigned frames)
    {
        return continueBlock(goesAtOnce(frames), in, frames);
    }
    // A block that continues its span: the one loop where atOnce says it may go, else the stages.
    const float* continueBlock(bool atOnce, const float* in, unsigned frames)
    {
        if (atOnce)
            if (const float* out = runAtOnce(in, frames)) {
                envelope_.owe(frames);
                return out;
            }
        return continueStages(in, frames);
    }
    // continueSpan() where the one loop does not go: the stages as the span's start left them.
    [[gnu::noinline]] const float* continueStages(const float* in, unsigned frames);
    // process() for every other block: the envelope and the settings follow the span. Apart, so
    // that the usual block pays nothing for its set-up.
    [[gnu::noinline]] const float* followSpanAndProcess(const float* in, unsigned frames, float sampleRate,
                                                        const NoteInformation& note,
                                                        const Parameters::Filter& params, const DSP::LFO& lfo,
                                                        unsigned engineVersion, Span span);
    void setTimes(const Parameters::Filter& params);
    void readSettings(const NoteInformation& note, const Parameters::Filter& params, float sampleRate);
    void renderSpan(float* out, const float* in, unsigned offset, unsigned n, bool gliding);
    // The stages' designs and settings (stages_) for the modulation held_ and the glides' values.
    void setHeldStages();
    // The stages of one segment, set but not run: their designs and stages_ for these settings.
    void setStages(unsigned filterType, float cutoff, float resonance, float drive, unsigned saturatorType,
                   float low);
    // The stages at stages_, whose designs they hold: a segment's, or again a block's that
    // continues the span without a glide.
    void runStages(float* out, const float* in, unsigned n);
    // Whether the stages run the usual way: two stages with the low boost's filter beside them, no
    // fade between stages, the drive standing. A block that continues its span then takes
    // runSteadyStages(), which asks nothing else.
    bool standSteady() const
    {
        return !stagesFade_.fading() && stages_.type != 0 && !cutsLow(stages_.low) && !drive_.gliding();
    }
    // Whether a low end cuts (below 0.25) rather than boosts.
    static bool cutsLow(float low) { return low < 0.25f; }
    // runStages() where standSteady().
    void runSteadyStages(float* out, const float* in, unsigned n);
    // Whether runSteadyStages() may run in one loop with the DC blocker (runAtOnce): with a low
    // boost that adds, as most sounds have it.
    bool ridesAtOnce() const { return stages_.boost > 0.0f; }
    // Whether a block of n samples (n > 0) may take runAtOnce(): atOnce_ as decided, or decided now.
    bool goesAtOnce(unsigned n)
    {
        if (n % 8 != 0)
            return false;
        return atOnce_.decided || decideAtOnce();
    }
    // Works atOnce_ out for the stages as they stand: whether they stand as usual with a low
    // boost that adds, each part runs its AVX2 steps, and the drive passes or stands as products.
    [[gnu::noinline]] bool decideAtOnce();
    // Whether a span that opens at these stage settings may keep what atOnce_ decided: the same
    // choices, low end and drive bit for bit, no fade between stages nor a gliding drive.
    bool keepsAtOnce(const Stages& next) const;
    // The block of n samples through runSteadyStages() and the DC blocker in one loop, as atOnce_
    // decided, where goesAtOnce(n): answers the module's output (output_), or null, having kept
    // nothing, where a state came out not finite (see BiquadFilter::processThenBesideWith).
    const float* runAtOnce(const float* in, unsigned n);
    // The low boost's work buffer where the boost moved since the last segment, and the left low
    // cut's state fading out of the signal.
    void rampBoost(float* work, const float* in, unsigned n);
    float residualWeight() const;
    void fadeResidual(float* out, unsigned n);
    // The drive stage in place at the drive of stages_, where it does not glide.
    void driveStanding(float* out, unsigned n);
    // The low boost's shaped low end, filtered into work, added to out.
    void addLowBoost(float* out, const float* work, unsigned n);
    static float lowBoost(float low);
    // The frames a resonance glides over from `from` to `to` at a base cutoff x: at least the glide
    // time, and twice as long as the first stage rings at the larger of the two.
    static unsigned resonanceGlideFrames(float x, float from, float to, unsigned glide);
    bool isGliding() const
    {
        return cutoff_.gliding() || envDepth_.gliding() || lfoDepth_.gliding() || resonance_.gliding() ||
               drive_.gliding() || low_.gliding() || velocity_.gliding() || keyTracking_.gliding() ||
               residualLeft_ > 0;
    }
    void advanceGlides(unsigned n);

    float sampleRate_ = 0.0f;
    DSP::ScratchBuffer output_;
    DSP::ScratchBuffer lowBoost_;
    // The two stages' output while a change of type fades between one stage and two.
    DSP::ScratchBuffer twoStages_;
    DSP::Filter::BiquadFilter stage1_;
    DSP::Filter::BiquadFilter stage2_;
    DSP::Filter::BiquadFilter lowBoostFilter_;
    DSP::Filter::OnePoleHighPass lowCut_;
    Saturator driveStage_;
    DSP::AsymSaturator lowBoostShaper_;
    DSP::DCBlockingFilter dcBlocker_;
    ControlEnvelope envelope_{true};
    Held held_;
    // What readSettings last aimed the glides from: the parameters' values, the note and the rate.
    DSP::SettingsKey<13> settingsKey_;
    // When the times and settings were last read: where no parameter value moved since (prepare
    // forgets them for a new rate), and the note's inputs (readFor_) stand, a span keeps what they gave.
    ParameterReads reads_;
    struct ReadFor {
        int velocity = 0;
        int note = 0;
        std::uint32_t saturatorType = 0;
        bool holds(const NoteInformation& n, const Parameters::Filter& params) const
        {
            return n.velocity == velocity && n.note == note && params.saturatorType == saturatorType;
        }
    };
    ReadFor readFor_;
    Stages stages_;
    AtOnce atOnce_;
    // isGliding() as the glides were last left: they move only where this is set again, and a
    // block that continues its span without a glide need not ask each of them.
    bool gliding_ = false;
    // The sweeps of the cutoff and of the low cut's share of it.
    CutoffSweep cutoffSweep_;
    CutoffSweep lowCutSweep_;
    // The settings that glide instead of stepping: base cutoff, the envelope's and LFO's depths on
    // it, resonance, drive, low end, and the velocity's and keyboard's shares of the cutoff. The
    // drive follows a curve without corners, sample by sample.
    DSP::LinearGlide cutoff_;
    DSP::LinearGlide envDepth_;
    DSP::LinearGlide lfoDepth_;
    DSP::LinearGlide resonance_;
    DSP::SmoothGlide drive_;
    // The low end follows a curve without corners: the low boost grows with its square, and a
    // straight glide's end would turn the boost's corner on the low end of the input.
    DSP::SmoothGlide low_;

    DSP::LinearGlide velocity_;
    DSP::LinearGlide keyTracking_;
    // The low boost the last segment ended at (0 while cutting), whether the low cut ran last, and
    // the state it held when it was left with the samples it still fades over.
    float boostFrom_ = 0.0f;
    bool cutting_ = false;
    float residual_ = 0.0f;
    unsigned residualLeft_ = 0;
    // From one stage (A) to two (B) or back: the stages' outputs are crossfaded rather than switched.
    DSP::PathCrossfade stagesFade_;
    unsigned glideFrames_ = 1;
};

} // namespace Lumora::Corvane::Module
