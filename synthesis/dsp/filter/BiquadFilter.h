#pragma once

#include <cstddef>

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/filter/iFilter.h"

namespace Lumora::DSP::Filter {

// Second-order recursive filter with the audio-EQ cookbook low-pass and band-pass designs or free
// coefficients. A new filter passes its input unchanged (b0 = 1). Designs may change every block;
// the signal state carries over so a moving cutoff stays smooth. Allocates nothing.
//
// Free coefficients run through the vector layer's direct-form recursion. The two designs run as a
// trapezoidal state-variable filter instead: for a fixed design its response is exactly the
// cookbook's (both are the bilinear transform of one analog prototype, prewarped at the design
// frequency), but its state is that of the prototype's two integrators, so a cutoff that jumps between
// extremes at full resonance cannot pump energy into it. A direct form switched that way every block
// grows without bound.
class BiquadFilter : public iFilter {
    // Steps its own state by the decimating step of a design shared by every decimator of its factor.
    friend class Decimator;

public:
    BiquadFilter() = default;
    ~BiquadFilter() override = default;

    // Clears both histories, keeps the coefficients.
    void reset() override;
    // y[i] = b0 x[i] + b1 x[i-1] + b2 x[i-2] - a1 y[i-1] - a2 y[i-2]; out may be in. Inline, as
    // processScaled: a voice's noise and the instrument call it every block.
    void process(float* out, const float* in, unsigned n) override
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (n != 0 && mode_ != Mode::Direct && wideSteps_) {
            processStateVariableWide<false>(out, in, n, 1.0f);
            return;
        }
#endif
        processNarrow(out, in, n);
    }
    // process() followed by next.process(out, out, n), the same samples, in one pass where it can.
    // Inline, as processScaled: a voice's filter calls them every block, and the call into the
    // choice of pass cost a short block more than the choice.
    void processThen(BiquadFilter& next, float* out, const float* in, unsigned n)
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (n != 0 && mode_ != Mode::Direct && next.mode_ != Mode::Direct && wideSteps_) {
            processStateVariableWideThen<false>(next, out, in, n, nullptr, nullptr, 1.0f);
            return;
        }
#endif
        process(out, in, n);
        next.process(out, out, n);
    }
    // processThen(next, out, in, n) and beside.processScaled(besideOut, in, n, gain), the same samples,
    // in one pass where it can: a third filter that takes the same input steps beside the two.
    // besideOut lies apart from out and in.
    void processThenBeside(BiquadFilter& next, float* out, const float* in, unsigned n, BiquadFilter& beside,
                           float* besideOut, float gain)
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (n != 0 && stepsWideThenBeside(next, beside)) {
            processStateVariableWideThen<true>(next, out, in, n, &beside, besideOut, gain);
            return;
        }
#endif
        beside.processScaled(besideOut, in, n, gain);
        processThen(next, out, in, n);
    }
    // process() followed by out[i] *= gain, the same products, in one pass where it can.
    void processScaled(float* out, const float* in, unsigned n, float gain)
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (n != 0 && mode_ != Mode::Direct && wideSteps_) {
            processStateVariableWide<true>(out, in, n, gain);
            return;
        }
#endif
        process(out, in, n);
        Platform::Vdsp::scale(out, gain, out, n);
    }
    // Whether processThenBesideWith() on these filters takes its AVX2 steps (at a length it takes):
    // all three run a state-variable design and the wide steps are in use. Holds until a design of
    // another kind is set.
    bool stepsWideThenBeside(const BiquadFilter& next, const BiquadFilter& beside) const
    {
        return wideSteps_ && mode_ != Mode::Direct && next.mode_ != Mode::Direct && beside.mode_ != Mode::Direct;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    // processThenBeside() through AVX2, with then(out + i, besideOut + i) run on each group of eight
    // samples once the three filters have put it out, and then.keep() once after the last: passes
    // that follow the filters ride in the same loop. Only where stepsWideThenBeside(next, beside)
    // and n is a positive multiple of eight: the caller asks, once for as long as its designs stand.
    // then.last() is a value of the passes' state that must be finite for then.keep(), looked at in
    // one sum with the filters' states. Answers false where a filter's state or then.last() came out
    // not finite: no filter's state has moved then, nor the passes' (then.keep() is not called), and
    // the caller takes the usual passes, which clear what they must. Defined in BiquadFilterWide.h.
    template <class Then>
    [[gnu::target("avx2")]] bool processThenBesideWith(BiquadFilter& next, float* out, const float* in, unsigned n,
                                                       BiquadFilter& beside, float* besideOut, float gain, Then& then);
#endif
    // Filters n samples and keeps every factor-th output, from the first on: out receives
    // ceil(n / factor) samples, the same as process() followed by taking every factor-th sample, but
    // the outputs that would be dropped are not computed.
    void processDecimated(float* out, const float* in, unsigned n, unsigned factor);
    // The low-pass design.
    void setParam(float frequency, float q) override;

    // One filter's share of decimateTogether: processDecimated(out, in, n, factor) on filter.
    struct DecimationJob {
        BiquadFilter* filter;
        float* out;
        const float* in;
        unsigned n;
        unsigned factor;
    };
    // Runs each job's processDecimated, with the same result, but interleaves the jobs whose filters run
    // a design at the same length and factor: each filter's samples wait on its own previous four, a
    // chain of dependent products, so independent filters stepped side by side fill the time one alone
    // leaves idle. The jobs' buffers must not overlap each other's filters.
    static void decimateTogether(const DecimationJob* jobs, unsigned count);

    // Stores b0/a0, b1/a0, b2/a0, a1/a0, a2/a0 (a0 of 0 or not finite leaves the coefficients alone).
    void setBiquadParam(float b0, float b1, float b2, float a0, float a1, float a2);
    // Low pass at the normalized frequency (designed at 0.99 of it, so never at the Nyquist frequency),
    // resonance q in [0, 1] giving Q = 20 q^2 + 0.7. Never inlined, as setBpfParam: a voice sets its
    // designs every block, mostly held, and the check inlined into its modules' calls cost them more
    // registers and instructions than a call.
    [[gnu::noinline]] void setLpfParam(float frequency, float q);
    // Band pass with unit gain at the centre.
    [[gnu::noinline]] void setBpfParam(float frequency, float q);

    // The coefficients in force, divided by a0 (for a design, those of its cookbook direct form).
    const Platform::Vdsp::BiquadCoefficients& coefficients() const { return c_; }

private:
    enum class Mode { Direct, LowPass, BandPass };
    // Whether the designs step through AVX2, where the processor has it: the four outputs and next
    // state from one product of eight lanes, the same operations in the same order as the four-lane
    // step, so the same bits.
    static inline const bool wideSteps_ = Platform::Vdsp::processorHasAvx2();
    struct Design {
        float w, cosw, alpha, a0, Q;
    };
    // The state-variable form as a linear state-space system s' = A s + B x, y = C s + D x, one sample
    // at a time (the same system advanced four samples at a time is kept as lanes, LaneStep).
    struct StateSpace {
        float a11, a12, a21, a22, b1, b2, c1, c2, d;

        // One sample: returns its output and moves the state past it.
        float step(float& s1, float& s2, float x) const;
    };
    // Four float lanes (a compiler vector type of GCC and Clang, SSE on x86-64, NEON on ARM).
    using Lanes = float __attribute__((vector_size(16)));
    // Lane k of v in every lane (defined in BiquadFilterDecimating.h).
    template <int k>
    static Lanes spread(Lanes v);
    // The system advanced four samples at a time, y[j] = P_j s + sum_m H_jm x_m and
    // s'''' = A^4 s + sum_m G_m x_m: one step of the loop then waits on a single matrix product per
    // four samples instead of a chain of dependent operations per sample, and the four outputs are
    // independent lanes. As lane products, arranged once per design: (byState1 s1 + byState2 s2) +
    // (((byInput[0] x0 + byInput[1] x1) + byInput[2] x2) + byInput[3] x3), summed in that order in
    // every lane, gives the four outputs (output()) or the next state in lanes 0 and 1 (next()).
    struct LaneStep {
        Lanes byState1, byState2;
        Lanes byInput[4];
    };
#if defined(__x86_64__) && defined(__GNUC__)
    // The halves of the wide step's lanes, where the four-lane steps are kept on x86-64.
    LaneStep output() const { return laneHalf(0); }
    LaneStep next() const { return laneHalf(4); }
    LaneStep laneHalf(int from) const;
#else
    const LaneStep& output() const { return output_; }
    const LaneStep& next() const { return next_; }
#endif
    static Design design(float frequency, float q);
    void setDesign(Mode mode, const Design& d);
    // Whether the design in force is mode's at exactly this frequency and q (NaN never is).
    bool holdsDesign(Mode mode, float frequency, float q) const
    {
        return mode_ == mode && frequency == designFrequency_ && q == designQ_;
    }
    void rememberDesign(float frequency, float q);
    // The designs that setLpfParam() and setBpfParam() work out anew, out of line so that a call
    // whose design holds, the usual one, sets up none of their work.
    [[gnu::noinline]] void designLowPass(float frequency, float q);
    [[gnu::noinline]] void designBandPass(float frequency, float q);
    void updateStateSpace();
    // process() where the AVX2 steps are not taken: free coefficients, or a design one step at a time.
    void processNarrow(float* out, const float* in, unsigned n);
    void processStateVariable(float* out, const float* in, unsigned n);
#if defined(__x86_64__) && defined(__GNUC__)
    // processStateVariable() through AVX2; kScaled: each output times gain before it is stored.
    template <bool kScaled>
    [[gnu::target("avx2")]] void processStateVariableWide(float* out, const float* in, unsigned n, float gain);
    // processThen() through AVX2: both filters step by four samples in one loop; kBeside: beside's
    // processScaled() as well (processThenBeside).
    template <bool kBeside>
    [[gnu::target("avx2")]] void processStateVariableWideThen(BiquadFilter& next, float* out, const float* in,
                                                              unsigned n, BiquadFilter* beside, float* besideOut,
                                                              float gain);
    // processStateVariableWideThen()'s filters stepping four samples at a time, their states in lanes
    // (defined in BiquadFilterWide.h).
    template <bool kBeside>
    struct WideThenLoop;
    // processStateVariableWide()'s samples from `from` on one by one, from the state in lanes 0 of t1
    // and t2, then the state kept; answers whether it was cleared. Inline in the loops it ends.
    template <bool kScaled>
    [[gnu::target("avx2"), gnu::always_inline]] inline bool finishWide(float* out, const float* in, std::size_t from,
                                                                      unsigned n, float t1, float t2, float gain);
#endif
    // The decimating four-sample step: lanes (s1', s2', y0, y2) from one product, summed in the order of
    // processStateVariable().
    struct DecimatingStep {
        Lanes byState1, byState2;
        Lanes byInput[4];
    };
    // The decimating step of the design in force, arranged at each call: the oscillators decimate
    // through designs shared by factor (Decimator), which keep theirs.
    DecimatingStep decimatingStep() const;
    // Whether processDecimated at this factor runs the interleavable four-sample step: a factor
    // that divides 4 (asked by comparison; a division costs a short block more than the compares).
    bool decimatesInSteps(unsigned factor) const { return (factor == 2 || factor == 4) && mode_ != Mode::Direct; }
    // One decimation as it steps: its design's steps, its state and place in its buffers (defined in
    // BiquadFilterDecimating.h, with the loop).
    struct DecimatingChain;
    // processStateVariableDecimated for each chain at once, all with n samples and factor (2 or 4).
    template <class... Chain>
    static void stateVariableDecimatedTogether(unsigned n, unsigned factor, Chain&... chains);
    void processStateVariableDecimated(float* out, const float* in, unsigned n, unsigned factor);
    void processDecimatedInChunks(float* out, const float* in, unsigned n, unsigned factor);
    // Stores the state; a state that is no longer finite is cleared, and so are the outputs written.
    // Answers whether it cleared them.
    bool keepFinite(float& s1, float& s2, float* out, unsigned written)
    {
        return keepFinite(state_, s1, s2, out, written);
    }
    // keepFinite() into the state kept, whoever keeps it.
    static bool keepFinite(float (&kept)[2], float& s1, float& s2, float* out, unsigned written);

    Mode mode_ = Mode::Direct;
    Platform::Vdsp::BiquadCoefficients c_;
    Platform::Vdsp::BiquadHistory h_;
    // State-variable form: g = tan(w / 2), k = 1 / Q.
    float g_ = 0.0f;
    float k_ = 1.0f;
    // The inputs of the design in force: a voice sets its design every block, mostly unchanged, and
    // the design's sine, cosine and tangent are the costliest part of a short block.
    float designFrequency_ = 0.0f;
    float designQ_ = 0.0f;
    // The two integrators' states s1 and s2, side by side: a wide step reads and keeps them as a pair.
    float state_[2] = {0.0f, 0.0f};
    StateSpace ss_{};
    // Keeps the four-sample steps of a new design.
    void keepSteps(const LaneStep& output, const LaneStep& next);
#if defined(__x86_64__) && defined(__GNUC__)
    // The wide step's eight-lane factors, output()'s four lanes below next()'s, laid out once per
    // design: joined at every call they cost a short block more than its loop.
    struct WideStep {
        float byState1[8], byState2[8];
        float byInput[4][8];
    };
    WideStep wide_{};
#else
    LaneStep output_{};
    LaneStep next_{};
#endif
};

} // namespace Lumora::DSP::Filter
