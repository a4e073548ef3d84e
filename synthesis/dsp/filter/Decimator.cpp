#include "synthesis/dsp/filter/Decimator.h"

#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/BiquadFilterDecimating.h"

namespace Lumora::DSP::Filter {

// A filter of each factor holds its design, its decimating step arranged; its own state is never
// used.
struct Decimator::Designs {
    Designs()
    {
        design(half, 2);
        design(quarter, 4);
    }

    static void design(BiquadFilter& filter, unsigned factor)
    {
        filter.setLpfParam(1.0f / float(factor), 0.0f);
        filter.decimatingStep();
    }

    BiquadFilter half;
    BiquadFilter quarter;
};

// Built under the lock of a function's static, the first time a decimator is made, never in a
// render call.
const Decimator::Designs& Decimator::designs()
{
    static const Designs shared;
    return shared;
}

Decimator::Decimator() : designs_(&designs()), design_(&designs_->quarter) {}

void Decimator::setFactor(unsigned factor)
{
    factor_ = factor;
    design_ = factor == 2 ? &designs_->half : &designs_->quarter;
}

void Decimator::reset()
{
    state_[0] = state_[1] = 0.0f;
}

void Decimator::process(float* out, const float* in, unsigned n)
{
    BiquadFilter::DecimatingChain chain(*design_, state_, out, in);
    BiquadFilter::stateVariableDecimatedTogether(n, factor_, chain);
}

void Decimator::decimateTogether(const Job* jobs, unsigned count)
{
    // Runs of up to three consecutive jobs alike: more would not fit the vector registers.
    constexpr unsigned kMaxTogether = 3;
    using Chain = BiquadFilter::DecimatingChain;
    auto chainOf = [](const Job& j) {
        Decimator& d = *j.decimator;
        return Chain(*d.design_, d.state_, j.out, j.in);
    };
    unsigned a = 0;
    while (a < count) {
        const Job& first = jobs[a];
        const unsigned factor = first.decimator->factor_;
        unsigned size = 1;
        while (size < kMaxTogether && a + size < count && jobs[a + size].n == first.n &&
               jobs[a + size].decimator->factor_ == factor)
            ++size;
        if (size == 3) {
            Chain x = chainOf(jobs[a]), y = chainOf(jobs[a + 1]), z = chainOf(jobs[a + 2]);
            BiquadFilter::stateVariableDecimatedTogether(first.n, factor, x, y, z);
        } else if (size == 2) {
            Chain x = chainOf(jobs[a]), y = chainOf(jobs[a + 1]);
            BiquadFilter::stateVariableDecimatedTogether(first.n, factor, x, y);
        } else {
            Chain x = chainOf(first);
            BiquadFilter::stateVariableDecimatedTogether(first.n, factor, x);
        }
        a += size;
    }
}

} // namespace Lumora::DSP::Filter
