#pragma once

#include <cmath>

#include "synthesis/dsp/common/SettingsKey.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Lumora::DSP {

// Removes DC: y = (x - x1) + R y1 with R = 1 - 2 pi cutoff / sampleRate.
class DCBlockingFilter {
public:
    DCBlockingFilter() = default;
    virtual ~DCBlockingFilter() = default;

    void reset();
    // out may be in. A block of 0 samples changes nothing. Inline: the voices' filters and the
    // instrument run it every block, and it is only a test or two in front of the loop.
    void process(float* out, const float* in, unsigned n, float sampleRate, float cutoff)
    {
        follow(sampleRate, cutoff);
        if (wideSteps_)
            processWide(out, in, n);
        else
            processPlain(out, in, n);
    }
    // The pole for this sample rate and cutoff, as process() takes it.
    void follow(float sampleRate, float cutoff)
    {
        if (powersKey_.changed({sampleRate, cutoff}))
            updatePowers(sampleRate, cutoff);
    }

    // The pole R for a cutoff in Hz, limited to [0, 1] so that the recursion never grows;
    // an unknown sample rate gives 1 (no DC removal rather than a division by zero).
    static float coefficient(float sampleRate, float cutoff);

    // Whether groups of four samples run as lanes through AVX2 (the same operations in the same
    // order, so the same bits): where the processor has it, decided once per process.
    static bool wideSteps() { return wideSteps_; }

#if defined(__x86_64__) && defined(__GNUC__)
    // The lanes' loop four samples at a time, for a loop elsewhere whose samples end in this filter
    // (where wideSteps()): lanes() as the filter stands after follow(), step() on each four samples
    // in turn, and keep() once after the last; the samples are those of process(). The factors are
    // read where follow() laid them out, as operands: beside other work in a loop, kept in
    // registers they would spill.
    struct Lanes {
        const DCBlockingFilter* filter;
        // The last input and output in lane 3.
        __m128 previous, y;
    };
    [[gnu::target("avx2"), gnu::always_inline]] Lanes lanes() const
    {
        return {this, _mm_set1_ps(x1_), _mm_set1_ps(y1_)};
    }
    // processPlain()'s four sums in four lanes, each in the order written there: lane j starts from
    // d[j], takes p[0] d[j-1], p[1] d[j-2] and p[2] d[j-3] in turn where they exist (a lane without one
    // keeps its sum as it was, rather than adding a zero that would turn -0 into 0), then p[j] y1.
    [[gnu::target("avx2"), gnu::always_inline]] static __m128 step(Lanes& l, __m128 x)
    {
        const DCBlockingFilter& f = *l.filter;
        const __m128i xi = _mm_castps_si128(x);
        const __m128 before = _mm_castsi128_ps(_mm_alignr_epi8(xi, _mm_castps_si128(l.previous), 12));
        const __m128 d = _mm_sub_ps(x, before);
        const __m128i di = _mm_castps_si128(d);
        __m128 sum = _mm_blend_ps(
            _mm_add_ps(d, _mm_mul_ps(_mm_loadu_ps(f.spread_[0]), _mm_castsi128_ps(_mm_slli_si128(di, 4)))), d, 0x1);
        sum = _mm_blend_ps(
            _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(f.spread_[1]), _mm_castsi128_ps(_mm_slli_si128(di, 8)))), sum,
            0x3);
        sum = _mm_blend_ps(
            _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(f.spread_[2]), _mm_castsi128_ps(_mm_slli_si128(di, 12)))), sum,
            0x7);
        l.y = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(f.powers_), _mm_shuffle_ps(l.y, l.y, 0xff)));
        l.previous = x;
        return l.y;
    }
    // The last output the steps reached.
    [[gnu::target("avx2"), gnu::always_inline]] static float lastOutput(const Lanes& l)
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(l.y, l.y, 0xff));
    }
    // Keeps the state the steps left, as finish() would keep it without clearing, where the caller
    // found lastOutput(l) finite (else it keeps nothing, and the filter stands as it was).
    [[gnu::target("avx2"), gnu::always_inline]] void keepFinite(const Lanes& l)
    {
        x1_ = _mm_cvtss_f32(_mm_shuffle_ps(l.previous, l.previous, 0xff));
        y1_ = lastOutput(l);
    }
#endif

private:
    // The pole's powers R, R^2, R^3, R^4 for a sample rate and cutoff.
    void updatePowers(float sampleRate, float cutoff);
    // The block in groups of four samples, written out or (on processors with AVX2) as lanes.
    void processPlain(float* out, const float* in, unsigned n);
    void processWide(float* out, const float* in, unsigned n);
    void finish(float* out, const float* in, unsigned i, unsigned n, float x1, float y1);

    // Whether the lanes run (see wideSteps).
    static const bool wideSteps_;

    float x1_ = 0.0f;
    float y1_ = 0.0f;
    // The sample rate and cutoff the powers were worked out for: most blocks ask for the same ones.
    SettingsKey<2> powersKey_;
    float powers_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // R, R^2 and R^3 each in four lanes, for the lanes' steps.
    float spread_[3][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
};

} // namespace Lumora::DSP
