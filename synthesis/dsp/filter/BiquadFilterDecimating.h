#pragma once

// BiquadFilter's one-sample step, its state's finite check and its decimating loop: its own
// decimations and Decimator's, which steps a state of its own by a design shared by every decimator
// of its factor, run the same chains, so the same samples.

#include "synthesis/dsp/filter/BiquadFilter.h"

#include <cmath>

namespace Lumora::DSP::Filter {

// The state stays in a vector from step to step: taken out as two floats it went through memory,
// which lengthened the chain of dependent operations each step waits on.
template <int k>
[[gnu::always_inline]] inline BiquadFilter::Lanes BiquadFilter::spread(Lanes v)
{
    return __builtin_shufflevector(v, v, k, k, k, k);
}

// A NaN or infinite input would otherwise ring in the state for good. Inline: every block of every
// filter ends here.
inline bool BiquadFilter::keepFinite(float (&kept)[2], float& s1, float& s2, float* out, unsigned written)
{
    const bool cleared = !std::isfinite(s1) || !std::isfinite(s2);
    if (cleared) [[unlikely]] {
        s1 = s2 = 0.0f;
        Platform::Vdsp::clear(out, written);
    }
    kept[0] = s1;
    kept[1] = s2;
    return cleared;
}

inline float BiquadFilter::StateSpace::step(float& s1, float& s2, float x) const
{
    const float y = c1 * s1 + c2 * s2 + d * x;
    const float n1 = a11 * s1 + a12 * s2 + b1 * x;
    const float n2 = a21 * s1 + a22 * s2 + b2 * x;
    s1 = n1;
    s2 = n2;
    return y;
}

struct BiquadFilter::DecimatingChain {
    // A design's one-sample and decimating steps; kept is the state they step.
    DecimatingChain(const StateSpace& ss, const DecimatingStep& step, float (&kept)[2], float* out, const float* in)
        : ss(ss), step(step), kept(kept), state{kept[0], kept[1], 0.0f, 0.0f}, out(out), o(out), in(in)
    {
    }

    template <bool kBoth>
    [[gnu::always_inline]] void advance(unsigned i)
    {
        const DecimatingStep& d = step;
        const float* x = in + i;
        state = (d.byState1 * spread<0>(state) + d.byState2 * spread<1>(state)) +
                (((d.byInput[0] * x[0] + d.byInput[1] * x[1]) + d.byInput[2] * x[2]) + d.byInput[3] * x[3]);
        *o++ = state[2];
        if constexpr (kBoth)
            *o++ = state[3];
    }

    // The samples from `from` on one by one, then the state back where it is kept. Inline where the
    // chains end, so that each chain's state is handed back from its register.
    [[gnu::always_inline]] void finish(unsigned from, unsigned n, unsigned factor)
    {
        float s1 = state[0], s2 = state[1];
        for (unsigned j = from; j < n; ++j) {
            const float y = ss.step(s1, s2, in[j]);
            if (j % factor == 0)
                *o++ = y;
        }
        keepFinite(kept, s1, s2, out, unsigned(o - out));
    }

    const StateSpace& ss;
    const DecimatingStep& step;
    float (&kept)[2];
    // (s1, s2, y0, y2) of the last step; each chain a local of its own, so that it stays in a register.
    Lanes state;
    float* const out;
    float* o;
    const float* const in;
};

// Inlined where the chains are locals, so that their states and pointers live in registers.
template <class... Chain>
[[gnu::always_inline]] inline void BiquadFilter::stateVariableDecimatedTogether(unsigned n, unsigned factor,
                                                                              Chain&... chains)
{
    unsigned i = 0;
    if (factor == 2)
        for (; i + 4 <= n; i += 4)
            (chains.template advance<true>(i), ...);
    else
        for (; i + 4 <= n; i += 4)
            (chains.template advance<false>(i), ...);
    (chains.finish(i, n, factor), ...);
}

} // namespace Lumora::DSP::Filter
