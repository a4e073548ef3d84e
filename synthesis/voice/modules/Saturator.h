#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "synthesis/dsp/common/ScratchBuffer.h"
#include "synthesis/dsp/shaper/AsymSaturator.h"
#include "synthesis/dsp/shaper/Crossfader.h"
#include "synthesis/dsp/shaper/Saturator.h"

namespace Lumora::Corvane::Module {

// A drive stage: the input crossfaded with a driven, saturated copy of itself. Drive 0 leaves the
// signal dry; drive 1 replaces it by the saturated signal, which never leaves [-1, 1] whatever the
// input. Used by the filter and the delay effect.
class Saturator {
public:
    Saturator();
    virtual ~Saturator() = default;

    // Type 0 drives by 2 dd + 0.7 into the symmetric curve, any other type by 3 dd + 0.7 into the
    // asymmetric one, with dd = drive |drive|. out may be in.
    void process(float* out, const float* in, unsigned n, float drive, unsigned type);
    // A block over silence, whose output would be silence: the curves hold no state, so only the
    // crossfade moves, to this drive's weights, as process leaves it.
    void idle(float drive);
    // Whether process() in place at this drive would return at once, leaving the signal and the
    // state as they are; it does so until a call at another drive or a reset.
    bool passes(float drive) const;
    // Whether process() in place at this drive and type would scale the block, shape it through the
    // asymmetric curve and mix the two with weights that hold (the usual block of a drive that
    // stands), moving no state: gives the scale and the weights, so that a loop elsewhere can make
    // each sample y * wA + curve(y * gain) * wB (asymmetricCurve()) as process() makes it.
    bool standsAsProducts(float drive, unsigned type, float& gain, float& wA, float& wB) const;
    const DSP::WaveShaper& asymmetricCurve() const { return asymSaturator_; }
#if defined(__x86_64__) && defined(__GNUC__)
    // Eight samples y as process() makes them where standsAsProducts() gave gain and weights (in
    // every lane): y * wA + curve(y * gain) * wB, through the asymmetric curve's lookup.
    template <class Curve>
    [[gnu::target("avx2"), gnu::always_inline]] static __m256 standing(__m256 y, const Curve& curve, __m256 gain,
                                                                      __m256 weightA, __m256 weightB)
    {
        const __m256 shaped = curve(_mm256_mul_ps(y, gain));
        return _mm256_add_ps(_mm256_mul_ps(y, weightA), _mm256_mul_ps(shaped, weightB));
    }
#endif
    void reset();
    // Room for blocks of maxFrames: memory of its own, or places in the layout's arena. Main
    // thread, or the render thread for a block at a rate not prepared for, allocating nothing then.
    // The rate is taken as every module's prepare takes it; neither curve nor the crossfade reads
    // it.
    void prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout = nullptr);

private:
    // process() where standsAsProducts(), over whole groups of eight samples (n of them): one pass
    // instead of the scale, the curve and the crossfade each with its own.
    void processStanding(float* out, const float* in, unsigned n, float gain, float weightA, float weightB) const;

    DSP::ScratchBuffer work_;
    DSP::Saturator saturator_;
    DSP::AsymSaturator asymSaturator_;
    DSP::Crossfader crossfader_;
};

} // namespace Lumora::Corvane::Module
