#pragma once

#include "synthesis/dsp/filter/Decimator.h"
#include "synthesis/dsp/osc/Oversample.h"
#include "synthesis/dsp/osc/StagedReads.h"
#include "synthesis/dsp/osc/iOsc.h"

#include <concepts>
#include <cstdint>

namespace Lumora::DSP::OSC {

// Renders the inner oscillator at 1, 2 or 4 times the sample rate, low-passes it at the output's
// Nyquist frequency and keeps one sample in F. The owner writes mode directly.
template <class T>
class tOverSampledOsc : public iCycleOsc {
public:
    tOverSampledOsc() = default;
    ~tOverSampledOsc() override = default;

    static unsigned factor(std::uint32_t mode) { return mode == OVERSAMPLE_NONE ? 1u : mode == OVERSAMPLE_2X ? 2u : 4u; }

    void reserve(unsigned maxFrames, ScratchArena::Layout* layout = nullptr)
    {
        oversampled.reserve(std::size_t(maxFrames) * 4, layout);
        reserveFrames(inner, maxFrames * 4, layout);
    }

    void process(float* out, unsigned n, float sampleRate) override
    {
        if (render(out, n, sampleRate))
            decimator.process(out, oversampled.data(), n * factor(mode));
    }

    // process() in two stages, for owners that decimate several copies together: renders the inner
    // oscillator and answers whether the decimation into out is left to do (pendingDecimation(), valid
    // until the next call); without oversampling out is written at once.
    bool render(float* out, unsigned n, float sampleRate)
    {
        if (mode == OVERSAMPLE_NONE) {
            inner.process(out, n, sampleRate);
            return false;
        }
        const unsigned F = factor(mode);
        inner.process(awaitDecimation(out, n, F), n * F, sampleRate * float(F));
        return true;
    }

    // render() for K copies, pending[k] answering for copy k. Where all oversample alike, their
    // inner oscillators render together (T::processTogether, also for known); else each copy renders
    // alone. Answers whether the inner oscillators went together.
    template <unsigned K>
    static bool renderTogether(tOverSampledOsc* const (&copies)[K], float* const (&outs)[K], unsigned n,
                               float sampleRate, bool (&pending)[K], bool known = false)
    {
        if constexpr (requires(T* const (&inners)[K], float* const (&buffers)[K]) {
                          { T::processTogether(inners, buffers, n, sampleRate, known) } -> std::same_as<bool>;
                      }) {
            const std::uint32_t mode = copies[0]->mode;
            bool alike = mode != OVERSAMPLE_NONE;
            for (const tOverSampledOsc* copy : copies)
                alike = alike && copy->mode == mode;
            if (alike) {
                const unsigned F = factor(mode);
                T* inners[K];
                float* buffers[K];
                for (unsigned k = 0; k < K; ++k) {
                    inners[k] = &copies[k]->inner;
                    buffers[k] = copies[k]->awaitDecimation(outs[k], n, F);
                    pending[k] = true;
                }
                return T::processTogether(inners, buffers, n * F, sampleRate * float(F), known);
            }
        }
        for (unsigned k = 0; k < K; ++k)
            pending[k] = copies[k]->render(outs[k], n, sampleRate);
        return false;
    }
    Filter::Decimator::Job pendingDecimation()
    {
        return {&decimator, pendingOut_, oversampled.data(), pendingFrames_};
    }
    // Enters into plan what renderTogether() just did with its inner oscillators together: their
    // reads through T::stageReads, then each copy's decimation into outs[k].
    template <unsigned K>
    static void stageReads(tOverSampledOsc* const (&copies)[K], float* const (&outs)[K], StagedReads<K>& plan)
        requires requires(T* const (&inners)[K]) { T::stageReads(inners, plan); }
    {
        T* inners[K];
        plan.factor = factor(copies[0]->mode);
        for (unsigned k = 0; k < K; ++k) {
            inners[k] = &copies[k]->inner;
            plan.oversampled[k] = copies[k]->oversampled.data();
            plan.decimators[k] = &copies[k]->decimator;
            plan.fmOuts[k] = outs[k];
        }
        T::stageReads(inners, plan);
    }

    void restart(float phase) override { inner.restart(phase); }
    float frequency() const override { return inner.frequency(); }
    void setFrequency(float f) override { inner.setFrequency(f); }
    float syncFrequency() const override { return inner.syncFrequency(); }
    void setSyncFrequency(float s) override { inner.setSyncFrequency(s); }
    float shiftPhase() const override { return inner.shiftPhase(); }
    void setShiftPhase(float p) override { inner.setShiftPhase(p); }

    std::uint32_t mode = OVERSAMPLE_4X;
    ScratchBuffer oversampled;
    T inner;
    Filter::Decimator decimator;

private:
    // The buffer the inner oscillator renders a block of n into at factor F, its decimation into
    // out left to do (pendingDecimation()).
    float* awaitDecimation(float* out, unsigned n, unsigned F)
    {
        const unsigned total = n * F;
        float* buffer = oversampled.grow(total);
        decimator.setFactor(F);
        pendingOut_ = out;
        pendingFrames_ = total;
        return buffer;
    }

    // Where the decimation left to do goes, and the oversampled frames it takes.
    float* pendingOut_ = nullptr;
    unsigned pendingFrames_ = 0;
};

} // namespace Lumora::DSP::OSC
