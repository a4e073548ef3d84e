#include "synthesis/dsp/filter/Decimator.h"

#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/BiquadFilterDecimating.h"

namespace Lumora::DSP::Filter {

// A factor's design: a filter holding it (its own state never used), its decimating step, and the
// other factor's design, which a change of factor moves to.
struct Decimator::Design {
    BiquadFilter filter;
    BiquadFilter::DecimatingStep step;
    unsigned factor;
    const Design* other;
};

struct Decimator::Designs {
    Designs()
    {
        design(half, 2, quarter);
        design(quarter, 4, half);
    }

    static void design(Design& d, unsigned factor, const Design& other)
    {
        d.filter.setLpfParam(1.0f / float(factor), 0.0f);
        d.step = d.filter.decimatingStep();
        d.factor = factor;
        d.other = &other;
    }

    Design half;
    Design quarter;
};

// Built under the lock of a function's static, the first time a decimator is made, never in a
// render call.
Decimator::Decimator()
{
    static const Designs shared;
    design_ = &shared.quarter;
}

void Decimator::setFactor(unsigned factor)
{
    if (factor != design_->factor)
        design_ = design_->other;
}

unsigned Decimator::factor() const
{
    return design_->factor;
}

void Decimator::reset()
{
    state_[0] = state_[1] = 0.0f;
}

void Decimator::process(float* out, const float* in, unsigned n)
{
    BiquadFilter::DecimatingChain chain(design_->filter.ss_, design_->step, state_, out, in);
    BiquadFilter::stateVariableDecimatedTogether(n, design_->factor, chain);
}

void Decimator::decimateTogether(const Job* jobs, unsigned count)
{
    // Runs of up to three consecutive jobs alike: more would not fit the vector registers.
    constexpr unsigned kMaxTogether = 3;
    using Chain = BiquadFilter::DecimatingChain;
    auto chainOf = [](const Job& j) {
        Decimator& d = *j.decimator;
        return Chain(d.design_->filter.ss_, d.design_->step, d.state_, j.out, j.in);
    };
    unsigned a = 0;
    while (a < count) {
        const Job& first = jobs[a];
        const Design* design = first.decimator->design_;
        unsigned size = 1;
        while (size < kMaxTogether && a + size < count && jobs[a + size].n == first.n &&
               jobs[a + size].decimator->design_ == design)
            ++size;
        if (size == 3) {
            Chain x = chainOf(jobs[a]), y = chainOf(jobs[a + 1]), z = chainOf(jobs[a + 2]);
            BiquadFilter::stateVariableDecimatedTogether(first.n, design->factor, x, y, z);
        } else if (size == 2) {
            Chain x = chainOf(jobs[a]), y = chainOf(jobs[a + 1]);
            BiquadFilter::stateVariableDecimatedTogether(first.n, design->factor, x, y);
        } else {
            Chain x = chainOf(first);
            BiquadFilter::stateVariableDecimatedTogether(first.n, design->factor, x);
        }
        a += size;
    }
}

} // namespace Lumora::DSP::Filter
