#pragma once

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/filter/Decimator.h"
#include "synthesis/dsp/common/LinearGlide.h"
#include "synthesis/dsp/osc/Oversample.h"
#include "synthesis/dsp/osc/StagedReads.h"
#include "synthesis/dsp/osc/iWaveShapingOsc.h"
#include "synthesis/dsp/shaper/Ramp.h"

#include <cmath>
#include <concepts>

namespace Lumora::DSP::OSC {

// Three copies of T: voice 0 at the frequency, voices 1 and 2 half the detune (shaping value 0, in
// semitones) above and below it. While the detune is 0 only voice 0 runs. Where the detune leaves 0
// (or returns to it) voices 1 and 2 fade in (or out) over 10 ms and voice 0 moves between its two
// levels alongside, so that neither is a step, over the same samples at every block size.
template <class T>
class tDetunedOsc : public iWaveShapingOsc {
public:
    tDetunedOsc() = default;
    ~tDetunedOsc() override = default;

    void reserve(unsigned maxFrames, ScratchArena::Layout* layout = nullptr)
    {
        for (int v = 0; v < 3; ++v) {
            buffers[v].reserve(maxFrames, layout);
            reserveFrames(voices[v], maxFrames, layout);
        }
        // The staged reads point into the buffers just moved.
        forgetTogether();
    }

    void process(float* out, unsigned n, float sampleRate) override
    {
        if (n == 0)
            return;
        sides_.setTarget(shapingValue(0) != 0.0f ? 1.0f : 0.0f, fadeFrames(sampleRate));
        renderAtTarget(out, n, sampleRate, false);
    }

    // process() for a block that follows one rendered by process() (or by this) with no shaping value
    // or voice's setting changed and no restart since: the fade's target is the one that block set,
    // and setting it again would move nothing (the fade's length is never 0), so the block renders at
    // it as it is; where that block rendered its voices together to the end (steadyRate_), so does
    // this one, without looking at what decided it again, and where that block's reads went
    // together, this one makes them without walking the layers (see renderStages).
    void processUnchanged(float* out, unsigned n, float sampleRate)
    {
        if (n == 0)
            return;
        if constexpr (requires { voices[0].processUnchanged(out, n, sampleRate); }) {
            if (T* sole = unchangedSole()) {
                sole->processUnchanged(out, n, sampleRate);
                return;
            }
        }
        renderAtTarget(out, n, sampleRate, true);
    }

    // The voice processUnchanged() would hand the block to alone, its fade ended at 0; else null.
    T* unchangedSole() { return !sides_.gliding() && sides_.value() == 0.0f ? &voices[0] : nullptr; }

    // The next block takes its detune at once, without a fade.
    void restart(float phase) override
    {
        for (auto& v : voices)
            v.restart(phase);
        sides_.snapNext();
        forgetTogether();
    }
    float frequency() const override { return voices[0].frequency(); }
    void setFrequency(float f) override
    {
        const float d = 0.5f * shapingValue(0);
        // The detune is set every segment, mostly unchanged: its two factors are kept for it.
        if (!(d == factorsDetune_)) {
            factorsDetune_ = d;
            upFactor_ = std::exp2(d / 12.0f);
            downFactor_ = std::exp2(-d / 12.0f);
        }
        voices[0].setFrequency(f);
        voices[1].setFrequency(upFactor_ * f);
        voices[2].setFrequency(downFactor_ * f);
        forgetTogether();
    }
    float syncFrequency() const override { return voices[0].syncFrequency(); }
    void setSyncFrequency(float s) override
    {
        for (auto& v : voices)
            v.setSyncFrequency(s);
        forgetTogether();
    }
    float shiftPhase() const override { return voices[0].shiftPhase(); }
    void setShiftPhase(float p) override
    {
        for (auto& v : voices)
            v.setShiftPhase(p);
        forgetTogether();
    }

    T voices[3];
    ScratchBuffer buffers[3];

private:
    // The length of the outer voices' fade: the same 10 ms whatever the block size.
    static constexpr float kFadeSeconds = 0.01f;

    static unsigned fadeFrames(float sampleRate)
    {
        const float frames = kFadeSeconds * sampleRate;
        if (!(frames > 1.0f))
            return 1;
        return frames < 1.0e6f ? static_cast<unsigned>(frames + 0.5f) : 1000000u;
    }

    // What unchanged blocks skip looking at again (their voices rendered together, the reads staged)
    // is looked at by the next block: a setting or the buffers have moved.
    void forgetTogether()
    {
        steadyRate_ = NAN;
        togetherFrames_ = 0;
        staged_ = false;
    }

    // A block at the fade's target as set; unchanged: see processUnchanged.
    void renderAtTarget(float* out, unsigned n, float sampleRate, bool unchanged)
    {
        if (T* sole = unchangedSole()) {
            forgetTogether();
            sole->process(out, n, sampleRate);
            return;
        }
        float* b[3];
        for (int v = 0; v < 3; ++v)
            b[v] = buffers[v].grow(n);
        if (renderVoices(b, n, sampleRate, sides_.gliding() ? nullptr : out, unchanged))
            return;
        if (!sides_.gliding()) {
            Platform::Vdsp::addThreeScaled(b[0], b[1], b[2], 0.5f, out, n);
            return;
        }
        fade(out, b, n);
    }

    // Renders the three voices, each into its buffer. Voices that render in two stages (tMixOsc over
    // tOverSampledOsc) have their decimators run together, which gives the same samples in less time;
    // given a sum, where all three then finish on held weights (finishSummed), their sum goes there
    // too, the answer telling whether it did. unchanged: see processUnchanged.
    bool renderVoices(float* const b[3], unsigned n, float sampleRate, float* sum, bool unchanged)
    {
        if constexpr (requires(T& osc) {
                          { osc.render(b[0], n, sampleRate) } -> std::same_as<bool>;
                          osc.finish(b[0], n);
                          osc.fm.pendingDecimation();
                      }) {
            bool pending[3];
            const bool known = unchanged && sum != nullptr && sampleRate == steadyRate_;
            const bool together = renderStages(b, n, sampleRate, pending, known, unchanged);
            if (sum && pending[0] && pending[1] && pending[2] && finishSummed(b, n, sum, known)) {
                steadyRate_ = together ? sampleRate : NAN;
                return true;
            }
            steadyRate_ = NAN;
            for (int v = 0; v < 3; ++v)
                if (pending[v])
                    voices[v].finish(b[v], n);
        } else {
            for (int v = 0; v < 3; ++v)
                voices[v].process(b[v], n, sampleRate);
        }
        return false;
    }

    // The three voices' finish() and the sum renderAtTarget makes of them, in one pass, where every
    // voice finishes on held weights (kept in steadyWeights_; known: those of the last block).
    bool finishSummed(float* const b[3], unsigned n, float* sum, bool known)
    {
        if constexpr (requires(T& osc, float w) {
                          osc.heldFinish(w, w);
                          osc.plainPath();
                          osc.fmPath();
                      }) {
            if (!known)
                for (int v = 0; v < 3; ++v)
                    if (!voices[v].heldFinish(steadyWeights_[0][v], steadyWeights_[1][v]))
                        return false;
            const float* const plain[3] = {voices[0].plainPath(), voices[1].plainPath(), voices[2].plainPath()};
            const float* const fm[3] = {voices[0].fmPath(), voices[1].fmPath(), voices[2].fmPath()};
            Platform::Vdsp::scaleAddScaledThenSum(plain, steadyWeights_[0], fm, steadyWeights_[1], 0.5f, b, sum, n);
            return true;
        }
        return false;
    }

    // The voices' render() stages and their decimations, three at a time where T renders copies
    // together; answers whether every read went together. A block that walks the layers notes
    // whether its reads went together (togetherFrames_); an unchanged block after it (see
    // processUnchanged), no longer and at its rate, whose copies still crossfade both paths, would
    // walk them to the same reads and decimations: it stages them once (staged_) and makes them.
    bool renderStages(float* const b[3], unsigned n, float sampleRate, bool (&pending)[3], bool known,
                      bool unchanged)
    {
        bool together = false;
        if constexpr (requires(T* const (&copies)[3], float* const (&outs)[3]) {
                          { T::renderTogether(copies, outs, n, sampleRate, pending, known) } -> std::same_as<bool>;
                          T::stageReads(copies, plan_);
                          T::crossfadeBoth(copies);
                      }) {
            T* const copies[3] = {&voices[0], &voices[1], &voices[2]};
            if (unchanged && n <= togetherFrames_ && sampleRate == togetherRate_ &&
                (known || T::crossfadeBoth(copies))) {
                if (!staged_)
                    T::stageReads(copies, plan_);
                staged_ = true;
                pending[0] = pending[1] = pending[2] = true;
                return plan_.render(n, sampleRate);
            }
            float* const outs[3] = {b[0], b[1], b[2]};
            together = T::renderTogether(copies, outs, n, sampleRate, pending, known);
            togetherFrames_ = together ? n : 0;
            togetherRate_ = sampleRate;
            staged_ = false;
        } else {
            for (int v = 0; v < 3; ++v)
                pending[v] = voices[v].render(b[v], n, sampleRate);
        }
        Filter::Decimator::Job jobs[3];
        unsigned count = 0;
        for (int v = 0; v < 3; ++v)
            if (pending[v])
                jobs[count++] = voices[v].fm.pendingDecimation();
        Filter::Decimator::decimateTogether(jobs, count);
        return together;
    }

    // Mixes a block rendered while the outer voices fade. At share s of the fade the centre sounds
    // at 1 - s / 2 and each outer voice at s / 2: one voice at 1 at one end, three at 0.5 at the
    // other. Sample i takes the share the fade reaches after i + 1 samples; past the fade's end the
    // share stands.
    void fade(float* out, float* const b[3], unsigned n)
    {
        Platform::Vdsp::add(b[1], b[2], b[1], n);
        const float from = sides_.value();
        const unsigned k = n < sides_.remaining() ? n : sides_.remaining();
        const float reached = sides_.advance(k);
        const float step = (reached - from) / static_cast<float>(k);
        const float first = from + step;
        Ramp::multiply(b[0], 1.0f - 0.5f * first, -0.5f * step, out, k);
        Ramp::multiplyAdd(b[1], 0.5f * first, 0.5f * step, out, k);
        if (k == n)
            return;
        Platform::Vdsp::scale(b[0] + k, 1.0f - 0.5f * reached, out + k, n - k);
        Platform::Vdsp::scaleAdd(b[1] + k, 0.5f * reached, out + k, out + k, n - k);
    }

    // How far the outer voices are faded in: 0 while the detune is 0, 1 while it is not.
    LinearGlide sides_;
    // The half detune the factors 2^(d / 12) and 2^(-d / 12) were worked out for (none yet).
    float factorsDetune_ = NAN;
    // The rate of the last block where it rendered its voices together to the end: every read in
    // one pass, then their crossfades, on the weights steadyWeights_ holds (wA, then wB, by voice),
    // and the sum in one; NaN (no rate equals it) where it did not or a setting moved since.
    float steadyRate_ = NAN;
    float steadyWeights_[2][3] = {};
    // The length and rate of the last block that walked the layers, where its reads went together
    // (else 0), and the reads and decimations it made, once staged (see renderStages).
    unsigned togetherFrames_ = 0;
    float togetherRate_ = NAN;
    bool staged_ = false;
    StagedReads<3> plan_{};
    float upFactor_ = 1.0f;
    float downFactor_ = 1.0f;
};

} // namespace Lumora::DSP::OSC
