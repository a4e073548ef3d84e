#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/BiquadFilterDecimating.h"

#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "synthesis/dsp/filter/BiquadFilterWide.h"
#define LUMORA_BIQUAD_WIDE_STEPS 1
#endif

namespace Lumora::DSP::Filter {

namespace {
constexpr float kPi = 3.14159265358979f;
// The design never reaches the Nyquist frequency: 0.99 pi at most.
constexpr float kMaxOmega = 3.1101768f;
// Below this normalized frequency the design is held: at f = 0 the cookbook formulas give a double
// pole at z = 1, which would hold any DC offset for good.
constexpr float kMinFrequency = 1.0e-4f;
} // namespace

void BiquadFilter::reset()
{
    h_.reset();
    state_[0] = state_[1] = 0.0f;
}

void BiquadFilter::processNarrow(float* out, const float* in, unsigned n)
{
    if (n == 0)
        return;
    if (mode_ == Mode::Direct) {
        Platform::Vdsp::biquad(c_, h_, in, out, n);
        // A NaN or infinite input would otherwise ring in the history for good.
        if (!std::isfinite(h_.y1) || !std::isfinite(h_.y2) || !std::isfinite(h_.x1) || !std::isfinite(h_.x2)) {
            h_.reset();
            Platform::Vdsp::clear(out, n);
        }
        return;
    }
    processStateVariable(out, in, n);
}

// Trapezoidal (zero-delay feedback) state-variable filter:
//   v3 = x - s2, v1 = a1 s1 + a2 v3, v2 = s2 + a2 s1 + a3 v3, s1 = 2 v1 - s1, s2 = 2 v2 - s2,
// with a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2; v2 is the low pass, k v1 the unit-gain band pass.
// Substituting v1, v2 and v3 gives the state-space system
//   A = [2 a1 - 1, -2 a2; 2 a2, 1 - 2 a3], B = [2 a2; 2 a3],
//   low pass C = [a2, 1 - a3], D = a3; band pass C = [k a1, -k a2], D = k a2,
// whose powers (worked out in double precision) advance it four samples per step.
void BiquadFilter::updateStateSpace()
{
    const double g = g_, k = k_;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double A[2][2] = {{2.0 * a1 - 1.0, -2.0 * a2}, {2.0 * a2, 1.0 - 2.0 * a3}};
    const double B[2] = {2.0 * a2, 2.0 * a3};
    const bool lowPass = mode_ == Mode::LowPass;
    const double C[2] = {lowPass ? a2 : k * a1, lowPass ? 1.0 - a3 : -k * a2};
    const double D = lowPass ? a3 : k * a2;

    StateSpace& m = ss_;
    m.a11 = float(A[0][0]), m.a12 = float(A[0][1]), m.a21 = float(A[1][0]), m.a22 = float(A[1][1]);
    m.b1 = float(B[0]), m.b2 = float(B[1]), m.c1 = float(C[0]), m.c2 = float(C[1]), m.d = float(D);

    // P_j = C A^j; the impulse response h_0 = D, h_i = C A^(i-1) B; G_m = A^(3-m) B.
    float p1[4], p2[4];
    float h[4][4]; // h[m][j]: weight of input m on output j
    double power[2][2] = {{1.0, 0.0}, {0.0, 1.0}}; // A^j
    double response[4] = {D, 0.0, 0.0, 0.0};
    double stepped[4][2]; // A^j B
    for (int j = 0; j < 4; ++j) {
        p1[j] = float(C[0] * power[0][0] + C[1] * power[1][0]);
        p2[j] = float(C[0] * power[0][1] + C[1] * power[1][1]);
        stepped[j][0] = power[0][0] * B[0] + power[0][1] * B[1];
        stepped[j][1] = power[1][0] * B[0] + power[1][1] * B[1];
        if (j < 3)
            response[j + 1] = C[0] * stepped[j][0] + C[1] * stepped[j][1];
        const double next[2][2] = {
            {A[0][0] * power[0][0] + A[0][1] * power[1][0], A[0][0] * power[0][1] + A[0][1] * power[1][1]},
            {A[1][0] * power[0][0] + A[1][1] * power[1][0], A[1][0] * power[0][1] + A[1][1] * power[1][1]}};
        power[0][0] = next[0][0], power[0][1] = next[0][1], power[1][0] = next[1][0], power[1][1] = next[1][1];
    }
    for (int mIn = 0; mIn < 4; ++mIn)
        for (int j = 0; j < 4; ++j)
            h[mIn][j] = j >= mIn ? float(response[j - mIn]) : 0.0f;

    LaneStep output, next;
    output.byState1 = Lanes{p1[0], p1[1], p1[2], p1[3]};
    output.byState2 = Lanes{p2[0], p2[1], p2[2], p2[3]};
    next.byState1 = Lanes{float(power[0][0]), float(power[1][0]), 0.0f, 0.0f};
    next.byState2 = Lanes{float(power[0][1]), float(power[1][1]), 0.0f, 0.0f};
    for (int mIn = 0; mIn < 4; ++mIn) {
        output.byInput[mIn] = Lanes{h[mIn][0], h[mIn][1], h[mIn][2], h[mIn][3]};
        next.byInput[mIn] = Lanes{float(stepped[3 - mIn][0]), float(stepped[3 - mIn][1]), 0.0f, 0.0f};
    }
    keepSteps(output, next);
}

#if defined(LUMORA_BIQUAD_WIDE_STEPS)
// Kept once, as the wide step's lanes: the four-lane steps read their halves.
void BiquadFilter::keepSteps(const LaneStep& output, const LaneStep& next)
{
    const auto join = [](float (&to)[8], Lanes low, Lanes high) {
        __builtin_memcpy(to, &low, sizeof low);
        __builtin_memcpy(to + 4, &high, sizeof high);
    };
    join(wide_.byState1, output.byState1, next.byState1);
    join(wide_.byState2, output.byState2, next.byState2);
    for (int mIn = 0; mIn < 4; ++mIn)
        join(wide_.byInput[mIn], output.byInput[mIn], next.byInput[mIn]);
}

BiquadFilter::LaneStep BiquadFilter::laneHalf(int from) const
{
    LaneStep half;
    __builtin_memcpy(&half.byState1, wide_.byState1 + from, sizeof half.byState1);
    __builtin_memcpy(&half.byState2, wide_.byState2 + from, sizeof half.byState2);
    for (int mIn = 0; mIn < 4; ++mIn)
        __builtin_memcpy(&half.byInput[mIn], wide_.byInput[mIn] + from, sizeof half.byInput[mIn]);
    return half;
}
#else
void BiquadFilter::keepSteps(const LaneStep& output, const LaneStep& next)
{
    output_ = output;
    next_ = next;
}
#endif

// Four samples per step as two lane products: the outputs, and the next state in lanes 0 and 1.
void BiquadFilter::processStateVariable(float* out, const float* in, unsigned n)
{
    // The steps' factors are read where they stand, as operands of the products: copied first they
    // did not all fit the vector registers, and the copy and its spills cost a short block more
    // than the loop's own reads.
    const auto& o = output();
    const auto& s = next();
    Lanes state = {state_[0], state_[1], 0.0f, 0.0f};
    unsigned i = 0;
    for (; i + 4 <= n; i += 4) {
        const float* x = in + i;
        const Lanes s1 = spread<0>(state), s2 = spread<1>(state);
        const Lanes y = (o.byState1 * s1 + o.byState2 * s2) +
                        (((o.byInput[0] * x[0] + o.byInput[1] * x[1]) + o.byInput[2] * x[2]) + o.byInput[3] * x[3]);
        state = (s.byState1 * s1 + s.byState2 * s2) +
                (((s.byInput[0] * x[0] + s.byInput[1] * x[1]) + s.byInput[2] * x[2]) + s.byInput[3] * x[3]);
        __builtin_memcpy(out + i, &y, sizeof y);
    }
    float s1 = state[0], s2 = state[1];
    for (; i < n; ++i)
        out[i] = ss_.step(s1, s2, in[i]);
    keepFinite(s1, s2, out, n);
}

#if defined(LUMORA_BIQUAD_WIDE_STEPS)
// processStateVariable()'s two products of four lanes as one of eight: the outputs in lanes 0 to 3,
// the next state in lanes 4 and 5, each lane summed in the same order. Half the products and sums,
// and each step's input read once for both.
template <bool kScaled>
[[gnu::target("avx2")]] void BiquadFilter::processStateVariableWide(float* out, const float* in, unsigned n,
                                                                   float gain)
{
    using Loop = WideThenLoop<false>;
    const __m128 gains = _mm_set1_ps(gain);
    __m256 state = Loop::stateOf(*this);
    // One count for the whole steps: the loop then keeps no other index.
    const std::size_t whole = n & ~3u;
    std::size_t i = 0;
    for (; i < whole; i += 4) {
        state = Loop::wideStep(wide_, state, in + i);
        if constexpr (kScaled)
            _mm_storeu_ps(out + i, _mm_mul_ps(_mm256_castps256_ps128(state), gains));
        else
            _mm_storeu_ps(out + i, _mm256_castps256_ps128(state));
    }
    finishWide<kScaled>(out, in, i, n, Loop::state1(state), Loop::state2(state), gain);
}

template <bool kScaled>
[[gnu::target("avx2"), gnu::always_inline]] inline bool BiquadFilter::finishWide(float* out, const float* in, std::size_t from, unsigned n,
                                                      float t1, float t2, float gain)
{
    for (std::size_t i = from; i < n; ++i) {
        const float y = ss_.step(t1, t2, in[i]);
        out[i] = kScaled ? y * gain : y;
    }
    const bool cleared = keepFinite(t1, t2, out, n);
    // Cleared outputs are scaled as process() and a scaling after it leave them.
    if (cleared && kScaled)
        Platform::Vdsp::scale(out, gain, out, n);
    return cleared;
}

// Both steps are called from the header: process() and processScaled().
template void BiquadFilter::processStateVariableWide<false>(float* out, const float* in, unsigned n, float gain);
template void BiquadFilter::processStateVariableWide<true>(float* out, const float* in, unsigned n, float gain);
#endif

#if defined(LUMORA_BIQUAD_WIDE_STEPS)
template <bool kBeside>
[[gnu::target("avx2")]] void BiquadFilter::processStateVariableWideThen(BiquadFilter& next, float* out,
                                                                       const float* in, unsigned n,
                                                                       BiquadFilter* beside, float* besideOut,
                                                                       float gain)
{
    WideThenLoop<kBeside> loop(*this, next, beside, gain);
    // One count for the whole steps: the loop then keeps no other index.
    const std::size_t whole = n & ~3u;
    std::size_t i = 0;
    for (; i < whole; i += 4)
        loop.step(out, in, besideOut, i);
    using Loop = WideThenLoop<kBeside>;
    if constexpr (kBeside)
        beside->finishWide<true>(besideOut, in, i, n, Loop::state1(loop.q), Loop::state2(loop.q), gain);
    if (finishWide<false>(out, in, i, n, Loop::state1(loop.s), Loop::state2(loop.s), 1.0f)) [[unlikely]] {
        // The first filter's block is cleared: the second takes those zeros from where it started,
        // its state as yet untouched.
        next.processStateVariableWide<false>(out, out, n, 1.0f);
        return;
    }
    next.finishWide<false>(out, out, i, n, Loop::state1(loop.r), Loop::state2(loop.r), 1.0f);
}

// Called from processThen() and processThenBeside() in the header.
template void BiquadFilter::processStateVariableWideThen<false>(BiquadFilter&, float*, const float*, unsigned,
                                                                BiquadFilter*, float*, float);
template void BiquadFilter::processStateVariableWideThen<true>(BiquadFilter&, float*, const float*, unsigned,
                                                               BiquadFilter*, float*, float);
#endif

void BiquadFilter::processDecimated(float* out, const float* in, unsigned n, unsigned factor)
{
    if (factor <= 1) {
        process(out, in, n);
        return;
    }
    if (!decimatesInSteps(factor)) {
        processDecimatedInChunks(out, in, n, factor);
        return;
    }
    processStateVariableDecimated(out, in, n, factor);
}

// factor (2 or 4) divides 4, so every four-sample step keeps its own outputs 0 and, at 2, 2. One
// product of four lanes gives the new state and both outputs: lanes (s1', s2', y0, y2), each summed in
// the order of processStateVariable(), so the samples are those of process().
BiquadFilter::DecimatingStep BiquadFilter::decimatingStep() const
{
    const auto& o = output();
    const auto& s = next();
    DecimatingStep d;
    d.byState1 = Lanes{s.byState1[0], s.byState1[1], o.byState1[0], o.byState1[2]};
    d.byState2 = Lanes{s.byState2[0], s.byState2[1], o.byState2[0], o.byState2[2]};
    for (int k = 0; k < 4; ++k)
        d.byInput[k] = Lanes{s.byInput[k][0], s.byInput[k][1], o.byInput[k][0], o.byInput[k][2]};
    return d;
}

void BiquadFilter::processStateVariableDecimated(float* out, const float* in, unsigned n, unsigned factor)
{
    const DecimatingStep step = decimatingStep();
    DecimatingChain chain(ss_, step, state_, out, in);
    stateVariableDecimatedTogether(n, factor, chain);
}

void BiquadFilter::decimateTogether(const DecimationJob* jobs, unsigned count)
{
    // Runs of up to three consecutive jobs that can step together: more would not fit the vector
    // registers.
    constexpr unsigned kMaxTogether = 3;
    auto steps = [](const DecimationJob& j) { return j.filter->decimatesInSteps(j.factor); };
    // Each filter steps its own state by its own design.
    DecimatingStep arranged[kMaxTogether];
    auto chainOf = [&arranged](const DecimationJob& j, unsigned k) {
        arranged[k] = j.filter->decimatingStep();
        return DecimatingChain(j.filter->ss_, arranged[k], j.filter->state_, j.out, j.in);
    };
    unsigned a = 0;
    while (a < count) {
        const DecimationJob& first = jobs[a];
        if (!steps(first)) {
            first.filter->processDecimated(first.out, first.in, first.n, first.factor);
            ++a;
            continue;
        }
        unsigned size = 1;
        while (size < kMaxTogether && a + size < count && steps(jobs[a + size]) && jobs[a + size].n == first.n &&
               jobs[a + size].factor == first.factor)
            ++size;
        if (size == 3) {
            DecimatingChain x = chainOf(jobs[a], 0), y = chainOf(jobs[a + 1], 1), z = chainOf(jobs[a + 2], 2);
            stateVariableDecimatedTogether(first.n, first.factor, x, y, z);
        } else if (size == 2) {
            DecimatingChain x = chainOf(jobs[a], 0), y = chainOf(jobs[a + 1], 1);
            stateVariableDecimatedTogether(first.n, first.factor, x, y);
        } else {
            DecimatingChain x = chainOf(first, 0);
            stateVariableDecimatedTogether(first.n, first.factor, x);
        }
        a += size;
    }
}

void BiquadFilter::processDecimatedInChunks(float* out, const float* in, unsigned n, unsigned factor)
{
    constexpr unsigned kChunk = 64;
    float chunk[kChunk];
    float* o = out;
    for (unsigned done = 0; done < n; done += kChunk) {
        const unsigned count = n - done < kChunk ? n - done : kChunk;
        process(chunk, in + done, count);
        for (unsigned j = 0; j < count; ++j)
            if ((done + j) % factor == 0)
                *o++ = chunk[j];
    }
}

void BiquadFilter::setParam(float frequency, float q)
{
    setLpfParam(frequency, q);
}

void BiquadFilter::setBiquadParam(float b0, float b1, float b2, float a0, float a1, float a2)
{
    if (a0 == 0.0f || !std::isfinite(a0))
        return;
    if (mode_ != Mode::Direct) {
        mode_ = Mode::Direct;
        h_.reset();
    }
    c_.b0 = b0 / a0;
    c_.b1 = b1 / a0;
    c_.b2 = b2 / a0;
    c_.a1 = a1 / a0;
    c_.a2 = a2 / a0;
}

BiquadFilter::Design BiquadFilter::design(float frequency, float q)
{
    const float f = frequency > kMinFrequency ? frequency : kMinFrequency; // NaN too
    const float w = f > 1.0f ? kMaxOmega : f * 0.99f * kPi;
    const float r = q > 1.0f ? 1.0f : (q > 0.0f ? q : 0.0f);
    const float Q = 20.0f * r * r + 0.7f;
    const float alpha = std::sin(w) / (2.0f * Q);
    return {w, std::cos(w), alpha, 1.0f + alpha, Q};
}

void BiquadFilter::setDesign(Mode mode, const Design& d)
{
    if (mode_ == Mode::Direct) {
        state_[0] = state_[1] = 0.0f;
    }
    const float g = std::tan(d.w * 0.5f);
    const float k = 1.0f / d.Q;
    // Decimators and fixed designs set the same design every block.
    if (mode == mode_ && g == g_ && k == k_)
        return;
    mode_ = mode;
    g_ = g;
    k_ = k;
    updateStateSpace();
}

void BiquadFilter::rememberDesign(float frequency, float q)
{
    designFrequency_ = frequency;
    designQ_ = q;
}

void BiquadFilter::setLpfParam(float frequency, float q)
{
    if (!holdsDesign(Mode::LowPass, frequency, q))
        designLowPass(frequency, q);
}

void BiquadFilter::designLowPass(float frequency, float q)
{
    const Design d = design(frequency, q);
    const float oneMinusCos = 1.0f - d.cosw;
    c_.b0 = oneMinusCos * 0.5f / d.a0;
    c_.b1 = oneMinusCos / d.a0;
    c_.b2 = c_.b0;
    c_.a1 = -2.0f * d.cosw / d.a0;
    c_.a2 = (1.0f - d.alpha) / d.a0;
    setDesign(Mode::LowPass, d);
    rememberDesign(frequency, q);
}

void BiquadFilter::setBpfParam(float frequency, float q)
{
    if (!holdsDesign(Mode::BandPass, frequency, q))
        designBandPass(frequency, q);
}

void BiquadFilter::designBandPass(float frequency, float q)
{
    const Design d = design(frequency, q);
    c_.b0 = d.alpha / d.a0;
    c_.b1 = 0.0f;
    c_.b2 = -d.alpha / d.a0;
    c_.a1 = -2.0f * d.cosw / d.a0;
    c_.a2 = (1.0f - d.alpha) / d.a0;
    setDesign(Mode::BandPass, d);
    rememberDesign(frequency, q);
}

} // namespace Lumora::DSP::Filter
