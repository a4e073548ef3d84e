#include "synthesis/voice/modules/Saturator.h"

#include <cmath>

#include "platform/vdsp/Vdsp.h"
#include "platform/vdsp/WideLookup.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

namespace {
constexpr float kCurve = 1.5f;

// Whether a drive that stands may take its one pass: where the table's wide reads are in use
// (which only a processor with AVX2 has).
bool standsInOnePass()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return Platform::Vdsp::wideTableLookup();
#else
    return false;
#endif
}

// What the input is scaled by before its curve: 2 dd + 0.7 (type 0) or 3 dd + 0.7, dd = drive |drive|.
float driveGain(float drive, unsigned type)
{
    const float dd = drive * std::fabs(drive);
    return (type == 0 ? 2.0f : 3.0f) * dd + 0.7f;
}
} // namespace

Saturator::Saturator()
    : asymSaturator_(0.8f, 200)
{
}

void Saturator::prepare(float, unsigned maxFrames, DSP::ScratchArena::Layout* layout)
{
    work_.reserve(maxFrames, layout);
}

void Saturator::reset()
{
    crossfader_.reset();
}

void Saturator::idle(float drive)
{
    if (!std::isfinite(drive))
        drive = 0.0f;
    crossfader_.process(nullptr, nullptr, nullptr, 0, drive, kCurve);
}

bool Saturator::passes(float drive) const
{
    return crossfader_.passesA(std::isfinite(drive) ? drive : 0.0f, kCurve);
}

// process()'s choices in its order: a drive that is not finite, passes or ignores the shaped copy
// takes another way; the weights must hold and neither be zero (scaleAddScaled's way).
bool Saturator::standsAsProducts(float drive, unsigned type, float& gain, float& wA, float& wB) const
{
    if (type == 0 || !std::isfinite(drive) || crossfader_.passesA(drive, kCurve) || crossfader_.ignoresB(drive))
        return false;
    if (!crossfader_.heldWeights(drive, kCurve, wA, wB) || wA == 0.0f || wB == 0.0f)
        return false;
    gain = driveGain(drive, type);
    return true;
}

void Saturator::process(float* out, const float* in, unsigned n, float drive, unsigned type)
{
    if (n == 0)
        return;
    if (!std::isfinite(drive))
        drive = 0.0f;
    // In place without drive, as most blocks are, the signal passes untouched.
    if (out == in && crossfader_.passesA(drive, kCurve))
        return;
    if (crossfader_.ignoresB(drive)) {
        // No drive: the shaped signal would be weighed by 0.
        crossfader_.process(out, in, in, n, drive, kCurve);
        return;
    }
    // The usual block of a drive that stands: its groups of eight in one pass, the rest (moving no
    // state either) the long way.
    float gain = 0.0f, weightA = 0.0f, weightB = 0.0f;
    const unsigned groups = n & ~7u;
    if (groups != 0 && standsInOnePass() && standsAsProducts(drive, type, gain, weightA, weightB)) {
        processStanding(out, in, groups, gain, weightA, weightB);
        if (groups == n)
            return;
        out += groups;
        in += groups;
        n -= groups;
    }
    float* work = grow(work_, n);
    Platform::Vdsp::scale(in, driveGain(drive, type), work, n);
    if (type == 0) {
        // In place on purpose: the square is then taken of the doubled sample, 2x / (1 + 4x^2).
        saturator_.process(work, work, n);
    } else {
        asymSaturator_.process(work, work, n);
    }
    crossfader_.process(out, in, work, n, drive, kCurve);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void Saturator::processStanding(float* out, const float* in, unsigned n, float gain,
                                                        float weightA, float weightB) const
{
    const DSP::WaveShaper& s = asymSaturator_;
    const Platform::Vdsp::WideLookup<true> curve(s.table(), s.length() - 1u, s.halfLength(), s.halfLength());
    const __m256 gains = _mm256_set1_ps(gain);
    const __m256 weightsA = _mm256_set1_ps(weightA);
    const __m256 weightsB = _mm256_set1_ps(weightB);
    for (unsigned i = 0; i < n; i += 8)
        _mm256_storeu_ps(out + i, standing(_mm256_loadu_ps(in + i), curve, gains, weightsA, weightsB));
}
#else
void Saturator::processStanding(float*, const float*, unsigned, float, float, float) const {}
#endif

} // namespace Lumora::Corvane::Module
