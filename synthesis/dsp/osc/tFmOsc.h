#pragma once

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/osc/Oversample.h"
#include "synthesis/dsp/osc/StagedReads.h"
#include "synthesis/dsp/osc/WaveTableOsc.h"
#include "synthesis/dsp/osc/iOsc.h"

#include <concepts>


namespace Lumora::DSP::OSC {

// A carrier whose phase is modulated by a modulator running at ratio times the carrier's frequency.
// The peak phase deviation is N * index^2 cycles; the depth glides across a block from the last
// block's index. The owner writes index and ratio directly and calls setFrequency(frequency()) after
// changing the ratio.
template <class Carrier, class Modulator, int N>
class tFmOsc : public iCycleOsc {
public:
    tFmOsc() = default;
    ~tFmOsc() override = default;

    void reserve(unsigned maxFrames, ScratchArena::Layout* layout = nullptr)
    {
        modulation.reserve(maxFrames, layout);
        reserveFrames(carrier, maxFrames, layout);
        reserveFrames(modulator, maxFrames, layout);
    }

    void process(float* out, unsigned n, float sampleRate) override
    {
        if (index == 0.0f && previousIndex == 0.0f) {
            carrier.process(out, n, sampleRate);
            previousIndex = index;
            return;
        }
        float* mod = modulation.grow(n);
        const DepthRamp d = depthRamp(n);
        if (!modulateAtHeldDepth(mod, n, sampleRate, n > 1 ? d.from : d.to, d.step)) {
            modulator.process(mod, n, sampleRate);
            if (n == 1)
                mod[0] *= d.to;
            else if (n > 1)
                Platform::Vdsp::rampMultiply(mod, d.from, d.step, mod, n);
        }
        carrier.process(out, mod, n, sampleRate);
        previousIndex = index;
    }

    // process() for K copies. Where every one modulates at a depth that holds over the block, the
    // modulators' reads go in one pass and then the carriers' (see WaveTableOsc::processTogether,
    // also for known); else each copy renders alone. Answers whether all reads went together.
    template <unsigned K>
    static bool processTogether(tFmOsc* const (&fms)[K], float* const (&outs)[K], unsigned n, float sampleRate,
                                bool known = false)
        requires std::derived_from<Carrier, WaveTableOsc> && std::derived_from<Modulator, WaveTableOsc>
    {
        float depths[K];
        for (unsigned k = 0; k < K; ++k) {
            if (!fms[k]->heldDepth(n, depths[k])) {
                for (unsigned c = 0; c < K; ++c)
                    fms[c]->process(outs[c], n, sampleRate);
                return false;
            }
        }
        WaveTableOsc* modulators[K];
        WaveTableOsc* carriers[K];
        float* mods[K];
        for (unsigned k = 0; k < K; ++k) {
            modulators[k] = &fms[k]->modulator;
            carriers[k] = &fms[k]->carrier;
            mods[k] = fms[k]->modulation.grow(n);
        }
        const bool modulatorsTogether =
            WaveTableOsc::processScaledTogether(modulators, mods, n, sampleRate, depths, 1.0f, known);
        const float* pms[K];
        for (unsigned k = 0; k < K; ++k)
            pms[k] = mods[k];
        const bool carriersTogether = WaveTableOsc::processTogether(carriers, outs, pms, n, sampleRate, known);
        for (tFmOsc* fm : fms)
            fm->previousIndex = fm->index;
        return modulatorsTogether && carriersTogether;
    }

    // Enters into plan the reads of the block processTogether() just rendered with every read
    // together: the modulators' at the depth the next block holds (previousIndex is now index), the
    // carriers' into the buffers the plan has for them.
    template <unsigned K>
    static void stageReads(tFmOsc* const (&fms)[K], StagedReads<K>& plan)
        requires std::derived_from<Carrier, WaveTableOsc> && std::derived_from<Modulator, WaveTableOsc>
    {
        for (unsigned k = 0; k < K; ++k) {
            plan.modulators[k] = &fms[k]->modulator;
            plan.modulations[k] = fms[k]->modulation.data();
            fms[k]->heldDepth(2, plan.depths[k]);
            plan.carriers[k] = &fms[k]->carrier;
        }
    }

    void restart(float phase) override
    {
        carrier.restart(phase);
        modulator.restart(phase);
    }
    float frequency() const override { return carrier.frequency(); }
    void setFrequency(float f) override
    {
        carrier.setFrequency(f);
        modulator.setFrequency(ratio * f);
    }
    float syncFrequency() const override { return carrier.syncFrequency(); }
    // The modulator never follows the sync.
    void setSyncFrequency(float s) override
    {
        carrier.setSyncFrequency(s);
        modulator.setSyncFrequency(0.0f);
    }
    float shiftPhase() const override { return carrier.shiftPhase(); }
    void setShiftPhase(float p) override
    {
        carrier.setShiftPhase(p);
        modulator.setShiftPhase(p);
    }

    ScratchBuffer modulation;
    float index = 0.5f;
    float previousIndex = 0.5f;
    float ratio = 1.0f;
    Carrier carrier;
    Modulator modulator;

private:
    struct DepthRamp {
        float from;
        float to;
        float step;
    };
    // The depth N * index^2 across a block of n, from the last block's index to this one's.
    DepthRamp depthRamp(unsigned n) const
    {
        const float from = float(N) * previousIndex * previousIndex;
        const float to = float(N) * index * index;
        return {from, to, n > 1 ? (to - from) / float(n) : 0.0f};
    }

    // Whether process() would render this block through modulateAtHeldDepth, and at which depth.
    bool heldDepth(unsigned n, float& depth) const
    {
        if (n == 0 || (index == 0.0f && previousIndex == 0.0f))
            return false;
        const DepthRamp d = depthRamp(n);
        depth = n > 1 ? d.from : d.to;
        return d.step == 0.0f;
    }

    // A depth that holds over the block (step 0, where every sample's depth from + i * step is
    // depth), or one sample (at the new depth), goes into the modulator's reads where it can scale
    // them: depth * 1 is depth, so the products are those of the ramp. Answers whether it did.
    bool modulateAtHeldDepth(float* mod, unsigned n, float sampleRate, float depth, float step)
    {
        if constexpr (requires { modulator.processScaled(mod, n, sampleRate, depth, 1.0f); }) {
            if (step == 0.0f) {
                modulator.processScaled(mod, n, sampleRate, depth, 1.0f);
                return true;
            }
        }
        return false;
    }
};

} // namespace Lumora::DSP::OSC
