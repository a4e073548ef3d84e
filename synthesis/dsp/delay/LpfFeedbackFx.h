/*
 * Wraps a one-pole low pass as a feedback effect that never reports itself as pass-through. reset
 * clears the filter's state, and process and processBlock run the same filter, so single samples
 * and whole blocks continue one shared state.
 */
#pragma once

#include "synthesis/dsp/delay/OnePoleLpf.h"
#include "synthesis/dsp/delay/iFeedbackFx.h"

namespace Lumora::DSP {

// Damps the recirculating signal with a one-pole low pass.
class LpfFeedbackFx : public iFeedbackFx {
public:
    virtual ~LpfFeedbackFx() = default;
    bool isThrough() const override { return false; }
    void reset() override { lpf_.reset(); }
    float process(float in) override { return lpf_.process(in); }
    void processBlock(float* io, unsigned n) override
    {
        for (unsigned i = 0; i < n; ++i)
            io[i] = lpf_.process(io[i]);
    }

    PerSampleDSP::OnePoleLpf& lpf() { return lpf_; }
    const PerSampleDSP::OnePoleLpf& lpf() const { return lpf_; }

private:
    PerSampleDSP::OnePoleLpf lpf_;
};

} // namespace Lumora::DSP
