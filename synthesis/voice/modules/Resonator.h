#pragma once

#include <cmath>

#include "engine/parameter/ParameterReads.h"
#include "engine/voice/NoteInformation.h"
#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/delay/SingleDelay.h"
#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/dsp/filter/OnePoleLowPass.h"
#include "synthesis/dsp/shaper/Panner.h"
#include "synthesis/voice/modules/ControlEnvelope.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/parameters/Parameters.h"

namespace Lumora::DSP {
class LFO;
}

namespace Lumora::Corvane::Module {

// A comb resonator tuned to the note: shares of the oscillator and the noise are sent into a
// feedback delay of one period of the (tuned) note, whose feedback and tuning an envelope and the
// instrument's resonator LFO move. Hands the voice the dry and the resonated signal apart, so that
// the voice can route the resonated part around the filter.
class Resonator {
public:
    Resonator();
    virtual ~Resonator() = default;

    // Returns dry + resonated; sets *dryOut and *resonatedOut when given. All three buffers stay
    // valid until the next call. Inline: most short blocks continue a span that sends nothing into
    // a resting resonator, and only sum their inputs.
    // A Plain block, one continuesPlain(frames) answered true for, comes with that sum made: oscInput
    // holds the oscillator's samples plus the noise's silence, made in the oscillator's own pass
    // (OSC's Plain block), and noiseInput is not read. The resonator owes its envelope the frames and
    // answers that sum as dry and its silence as the resonated signal.
    const float* process(const float** dryOut, const float** resonatedOut, const float* oscInput,
                         const float* noiseInput, unsigned frames, const NoteInformation& note,
                         const Parameters::Resonator& params, const DSP::LFO& lfo, unsigned engineVersion,
                         Span span = Span::Whole)
    {
        if (span == Span::Plain) {
            envelope_.owe(frames);
            if (dryOut != nullptr)
                *dryOut = oscInput;
            if (resonatedOut != nullptr)
                *resonatedOut = silence_.data();
            return oscInput;
        }
        if (sendsNothing() && span == Span::Continues && frames != 0 && frames <= dry_.size() &&
            frames <= silence_.size())
            return continueResting(dryOut, resonatedOut, oscInput, noiseInput, frames);
        return processBlock(dryOut, resonatedOut, oscInput, noiseInput, frames, sampleRate_, note, params, lfo,
                            engineVersion, span);
    }
    // Whether a block of frames that continues the span (or the span's frames left) rests with
    // nothing sent in, its output the dry sum of its inputs alone: it may then go Plain.
    bool continuesPlain(unsigned frames) const
    {
        // frames - 1 wraps for an empty block, which so never continues.
        return sendsNothing() && frames - 1u < silence_.size();
    }
    // Soft limiter: [-1, 1] passes, beyond it the curve bends towards +-1.4637. out may be in.
    static void saturate(float* out, const float* in, unsigned n);
    // One sample through it (NaN gives 0). Inline: every sample of a sounding resonator takes it.
    static float saturated(float x)
    {
        if (x > 1.0f)
            return std::atan(5.0f * x - 3.0f) - kLimiterOffset;
        if (x < -1.0f)
            return -(std::atan(-5.0f * x - 3.0f) - kLimiterOffset);
        return x == x ? x : 0.0f; // NaN never reaches the voice
    }

    void gateOn(VoicingType type);
    void gateOff();
    void kill();
    // Clears the signal state and has the glides snap to the settings, read again by the next block;
    // the envelope stands. A new note and a kill take it.
    void reset();
    // The rate of every block to come, and room for blocks of up to maxFrames, so that process
    // never allocates. Main thread, or the render thread for a block at a rate not prepared for
    // (the room stands then, and nothing is allocated); the signal state stands, and a new rate has
    // the settings read again.
    void prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout = nullptr);

    // Whether the resonator is resting: its line holds silence and nothing is sent into it, so it
    // is not run and contributes exact zeros.
    bool isResting() const { return resting_; }

private:
    // One segment through the input low-pass (normalized x of the cutoff sweep) and the delay
    // tuned to frequency; out may be in.
    void processSegment(float* out, const float* in, unsigned n, float sampleRate, float lowPass, float feedback,
                        float frequency);
    // The settings read at a span's start.
    struct Settings {
        float lowPass = 0.0f;
        float base = 0.0f;
        float sign = 1.0f;
        float envFeedback = 0.0f;
        float lfoFeedback = 0.0f;
        float tuning = 1.0f;
        float pitchEnv = 0.0f;
        float pitchLfo = 0.0f;
    };
    // The feedback and the tuned frequency a span holds.
    struct Held {
        float feedback = 0.0f;
        float tuned = 0.0f;
    };

    // Resting, with nothing sent in and nothing about to be. Inline: asked every block.
    bool sendsNothing() const { return sendsNothing_; }
    // Rests or wakes; sendsNothing_ follows.
    void setResting(bool resting)
    {
        resting_ = resting;
        sendsNothing_ = resting && splitsSettled_;
    }
    // process() for a block that continues its span where sendsNothing(), its buffers long enough:
    // what every other block of such a span does, the inputs summed dry and the envelope owed.
    const float* continueResting(const float** dryOut, const float** resonatedOut, const float* oscInput,
                                 const float* noiseInput, unsigned frames);
    // process() for every other block.
    const float* processBlock(const float** dryOut, const float** resonatedOut, const float* oscInput,
                              const float* noiseInput, unsigned frames, float sampleRate, const NoteInformation& note,
                              const Parameters::Resonator& params, const DSP::LFO& lfo, unsigned engineVersion,
                              Span span);
    // Works out splitsSettled_ again, wherever a share or a split moves.
    void settleSplits();
    // The envelope and the settings, whether the resonator sounds or not: it may wake within a span.
    // A span's modulation is held only once the span is heard (holdOpened): a resonator that rests
    // through it needs none of it. Inline: a block that continues its span only owes the envelope
    // its frames, which costs less than the call.
    // due: whether the times and settings are read again (see reads_).
    void followControl(Span span, bool due, unsigned frames, const NoteInformation& note,
                       const Parameters::Resonator& params, const DSP::LFO& lfo)
    {
        if (span == Span::Continues)
            envelope_.owe(frames);
        else
            followSpanStart(span, due, frames, note, params, lfo);
    }
    // followControl for a block that opens a span or stands whole.
    void followSpanStart(Span span, bool due, unsigned frames, const NoteInformation& note,
                         const Parameters::Resonator& params, const DSP::LFO& lfo);
    void readSettings(const Parameters::Resonator& params);
    void hold(float env, float lfo, float frequency);
    void holdOpened();
    static void split(DSP::Panner& panner, DSP::LinearGlide& share, float* dry, float* wet, const float* in,
                      unsigned frames);
    // Both splits: input receives the shares sent into the resonator, dry the rest. Answers the
    // largest magnitude sent in.
    float splitInputs(float* input, float* dry, const float* oscInput, const float* noiseInput, unsigned frames);
    // atan(5x - 3) meets the line y = x at x = 1 with slope 1 once this is subtracted.
    static constexpr float kLimiterOffset = 0.10714877f;
    static float saturateAdding(float* resonated, const float* dry, float* out, unsigned n);
    // largest: the resonated block's largest magnitude.
    void followTail(float largest, unsigned frames, bool silentInput);

    DSP::ScratchBuffer input_;
    DSP::ScratchBuffer resonated_;
    DSP::ScratchBuffer dry_;
    DSP::ScratchBuffer output_;
    DSP::ScratchBuffer oscDry_;
    DSP::ScratchBuffer oscWet_;
    DSP::ScratchBuffer noiseDry_;
    DSP::ScratchBuffer noiseWet_;
    DSP::ScratchBuffer silence_;
    DSP::Panner oscSplit_;
    DSP::Panner noiseSplit_;
    // The shares sent into the resonator glide to a new setting rather than step.
    DSP::LinearGlide wetOsc_;
    DSP::LinearGlide wetNoise_;
    DSP::Filter::OnePoleLowPass lowPass_;
    // The comb's line, fed back through nothing but its gain.
    DSP::SingleDelay delay_;
    float sampleRate_ = 0.0f;
    ControlEnvelope envelope_{false};
    Settings settings_;
    // The parameter values settings_ was worked out from.
    DSP::SettingsKey<7> settingsKey_;
    // When the shares, the envelope's times and the settings were last read: a span that finds no
    // parameter value moved since keeps them (prepare forgets them for a new rate).
    ParameterReads reads_;
    // What processSegment last set the low-pass and the line to: its low-pass setting, feedback and
    // frequency, and the sample rate.
    DSP::SettingsKey<4> tuning_;
    Held held_;
    // The levels a span opened with, not yet held.
    struct Opened {
        float env = 0.0f;
        float lfo = 0.0f;
        float frequency = 0.0f;
        bool pending = false;
    };
    Opened opened_;
    bool resting_ = true;
    // Both shares stand at 0 and both splits have settled on passing everything dry: a resting
    // resonator then sends nothing. Kept as the shares and splits move rather than asked of them
    // every block.
    bool splitsSettled_ = false;
    // resting_ && splitsSettled_, kept as either moves (setResting, settleSplits).
    bool sendsNothing_ = false;
    unsigned quietFrames_ = 0;
};

} // namespace Lumora::Corvane::Module
