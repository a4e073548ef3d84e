#pragma once

namespace Lumora::DSP::Filter {

// An oversampled signal's way back to its rate: BiquadFilter's low pass at the output's Nyquist
// frequency, setLpfParam(1 / factor, 0) for a factor of 2 or 4, keeping every factor-th output, as
// BiquadFilter::processDecimated gives them to the bit. The design's precomputed steps are the same
// for every decimator of a factor, so the process builds them once per factor, when the first
// decimator is made, and every decimator, instance and thread reads them there, never writing them
// again; a decimator keeps only its two integrators' states and the design it is at. Allocates
// nothing.
class Decimator {
public:
    // The factor 4 design, the shared designs built first where none is yet.
    Decimator();

    // The design of factor (2 or 4) in force from now on; the state carries over.
    void setFactor(unsigned factor);
    unsigned factor() const;
    // Clears the state.
    void reset();
    // Filters n samples and keeps every factor-th output, from the first on: out receives
    // ceil(n / factor) samples.
    void process(float* out, const float* in, unsigned n);

    // One decimator's share of decimateTogether: process(out, in, n) on decimator.
    struct Job {
        Decimator* decimator;
        float* out;
        const float* in;
        unsigned n;
    };
    // Runs each job's process, with the same result, with the jobs of the same length and factor
    // interleaved, as BiquadFilter::decimateTogether does. The jobs' buffers must not overlap each
    // other's decimators.
    static void decimateTogether(const Job* jobs, unsigned count);

private:
    struct Design;
    struct Designs;

    const Design* design_;
    // The two integrators' states s1 and s2.
    float state_[2] = {0.0f, 0.0f};
};

} // namespace Lumora::DSP::Filter
