#pragma once

#include "synthesis/dsp/filter/Decimator.h"
#include "synthesis/dsp/osc/WaveTableOsc.h"

namespace Lumora::DSP::OSC {

// The table reads and decimations of K copies that rendered a block stage by stage together
// (tMixOsc over tOverSampledOsc over tFmOsc, every copy crossfading both paths at one oversampling
// factor and a depth that holds), each layer entering its own part (stageReads). A later block
// with nothing changed since renders through render(): the calls that layers would make, with the
// same arguments in the same order, without walking the layers again.
template <unsigned K>
struct StagedReads {
    // The plain waves, at the block's rate.
    WaveTableOsc* plains[K];
    float* plainOuts[K];
    // The FM paths at factor times that rate: the modulators scaled by their depths, the carriers
    // modulated by them, then decimated into fmOuts.
    unsigned factor;
    WaveTableOsc* modulators[K];
    float* modulations[K];
    float depths[K];
    WaveTableOsc* carriers[K];
    float* oversampled[K];
    Filter::Decimator* decimators[K];
    float* fmOuts[K];

    // A block of n, the buffers grown for it; answers whether every read went together.
    bool render(unsigned n, float sampleRate) const
    {
        const unsigned total = n * factor;
        const bool together = WaveTableOsc::readStaged(*this, n);
        if (!together)
            readApart(n, sampleRate);
        Filter::Decimator::Job jobs[K];
        for (unsigned k = 0; k < K; ++k)
            jobs[k] = {decimators[k], fmOuts[k], oversampled[k], total};
        Filter::Decimator::decimateTogether(jobs, K);
        return together;
    }

private:
    // The reads where they cannot go in one pass: stage by stage, as the layers ask for them (each
    // copy then reads alone).
    void readApart(unsigned n, float sampleRate) const
    {
        const unsigned total = n * factor;
        const float rate = sampleRate * float(factor);
        WaveTableOsc::processTogether(plains, plainOuts, n, sampleRate, true);
        WaveTableOsc::processScaledTogether(modulators, modulations, total, rate, depths, 1.0f, true);
        const float* pms[K];
        for (unsigned k = 0; k < K; ++k)
            pms[k] = modulations[k];
        WaveTableOsc::processTogether(carriers, oversampled, pms, total, rate, true);
    }
};

} // namespace Lumora::DSP::OSC
