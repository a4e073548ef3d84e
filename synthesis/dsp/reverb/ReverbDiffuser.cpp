/*
 * Three all-passes per channel turn the mono sum of early and late output, plus the dry input with
 * the dry-mix ability, into decorrelated left and right signals. Each block, setLengths works out
 * target lengths only when the room or width changed, moveLengths slews each all-pass's standing
 * length towards its target, and run sums and passes the signal through both chains. The kept pair
 * lets following blocks of the same length run in one pass, so the methods that change all-pass
 * settings release it first. reset and fitRoom clear the lines and make the next lengths be taken
 * at once.
 */
#include "synthesis/dsp/reverb/ReverbDiffuser.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/delay/v2/DelayImplementation.h"
#include "synthesis/dsp/reverb/ReverbMath.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSPv2 {

namespace {

// Each exponent sizes its all-pass's line, and 2^exponent is the bound lengthsFor passes to
// ReverbMath::samples: 8192 for A1 and B1, 16384 for the others.
constexpr std::array<unsigned, 6> kExponents{13, 14, 14, 13, 14, 14};
// Samples an all-pass's length moves a sample (see standing_): its pitch bends by 3 %.
constexpr float kSlew = 1.0f / 32.0f;

} // namespace

ReverbDiffuser::ReverbDiffuser(bool dryMix, std::size_t reserve)
    : dryMix_(dryMix)
    , mixL_(reserve, 0.0f)
    , mixR_(reserve, 0.0f)
    , sum_(reserve, 0.0f)
    , kept_(std::make_unique<Delay::KeptPair>())
{
    // Gains and lengths are set only once setLengths first sees a room and width.
    for (std::size_t i = 0; i < allPasses_.size(); ++i)
        allPasses_[i] = std::make_unique<Delay>(kExponents[i], nullptr, true, 1.0f);
}

ReverbDiffuser::~ReverbDiffuser() = default;

// k is the room's scale in whole steps; s spreads the left and right chains apart.
std::array<unsigned, 6> ReverbDiffuser::lengthsFor(float d, float stereoWidth)
{
    // d = 10000 samples gives 5.27, truncated to k = 5; any d below about 1898 gives k = 0 and so
    // zero products.
    const float k = std::trunc(d * 0.000527f);
    const float s = stereoWidth * 100.0f;
    // At width 1 (s = 100) and k = 5, a1 is 857.8 and b1 510.8; b1's factor turns negative past a
    // width of about 2.8.
    const float a1 = (159.0f + 0.125541f * s) * k;
    const float a2 = ((931.0f + 0.376623f * s) - (369.0f + 0.125541f * s)) * k;
    const float a3 = (1341.0f - (931.0f + 0.376623f * s)) * k;
    const float b1 = (159.0f - 0.568366f * s) * k;
    const float b2 = ((931.0f - 0.380445f * s) - (369.0f - 0.568366f * s)) * k;
    const float b3 = (1341.0f - (931.0f - 0.380445f * s)) * k;
    const std::array<float, 6> products{a1, a2, a3, b1, b2, b3};
    std::array<unsigned, 6> lengths;
    for (std::size_t i = 0; i < 6; ++i)
        lengths[i] = ReverbMath::samples(products[i], static_cast<float>(1u << kExponents[i]));
    return lengths;
}

void ReverbDiffuser::applyLengths(float d, float stereoWidth)
{
    Delay::releasePair(*kept_);
    lengths_ = lengthsFor(d, stereoWidth);
    for (std::size_t i = 0; i < 6; ++i) {
        // The first all-pass of each chain (0 and 3) takes gain 0.75, the others 0.625.
        const float g = i % 3 == 0 ? 0.75f : 0.625f;
        allPasses_[i]->setFeedBack(-g);
        allPasses_[i]->setFeedForward(g);
    }
    moving_ = false;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto length = static_cast<float>(lengths_[i]);
        // Only the first lengths after construction or a reset are placed at once; later ones are
        // reached by slewLengths.
        if (!placed_)
            placeAt(i, length);
        moving_ = moving_ || standing_[i] != length;
    }
    placed_ = true;
}

// The time as a number of samples (seconds at a rate of 1), which keeps its fraction: a whole
// length gives the time setDelayTimeBySamples gives.
void ReverbDiffuser::placeAt(std::size_t i, float samples)
{
    standing_[i] = samples;
    allPasses_[i]->setDelayTimeBySecond(samples, 1.0f);
}

void ReverbDiffuser::slewLengths(unsigned frames)
{
    Delay::releasePair(*kept_);
    // A 512-frame block moves each length by at most 16 samples.
    const float most = kSlew * static_cast<float>(frames);
    moving_ = false;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto length = static_cast<float>(lengths_[i]);
        const float at = standing_[i];
        if (at == length)
            continue;
        // The step is clamped to the target, so a length never overshoots it.
        placeAt(i, length > at ? std::min(length, at + most) : std::max(length, at - most));
        moving_ = moving_ || standing_[i] != length;
    }
}

void ReverbDiffuser::process(float* outL, float* outR, const float* early, const float* late, const float* dryL,
                             const float* dryR, unsigned frames, float d, float stereoWidth, float dryLevel)
{
    growBuffers(frames);
    setLengths(d, stereoWidth);
    moveLengths(frames);
    run(outL, outR, early, late, dryL, dryR, frames, dryLevel);
}

void ReverbDiffuser::run(float* outL, float* outR, const float* early, const float* late, const float* dryL,
                         const float* dryR, unsigned frames, float dryLevel)
{
    // Without the dry mix both chains take the same sum, added in their pass.
    if (!dryMix_ && Delay::continuePair(*kept_, outL, outR, early, late, frames))
        return;
    Delay* const left[3] = {allPasses_[0].get(), allPasses_[1].get(), allPasses_[2].get()};
    Delay* const right[3] = {allPasses_[3].get(), allPasses_[4].get(), allPasses_[5].get()};
    // A false answer falls through to the separate path below.
    if (!dryMix_ && Delay::processSeriesPair(left, right, outL, outR, early, late, frames, *kept_))
        return;
    // Both chains start from the same mono sum; only their lengths decorrelate them.
    Platform::Vdsp::add(early, late, sum_.data(), frames);
    const float* inL = sum_.data();
    const float* inR = sum_.data();
    if (dryMix_) {
        dryAmp_.process(mixL_.data(), mixR_.data(), dryL, dryR, frames, dryLevel, 0.0f, 0.0f);
        // The dry signal is added per channel on top of the sum.
        Platform::Vdsp::add(mixL_.data(), sum_.data(), mixL_.data(), frames);
        Platform::Vdsp::add(mixR_.data(), sum_.data(), mixR_.data(), frames);
        inL = mixL_.data();
        inR = mixR_.data();
    }
    Delay::processSeries(left, 3, outL, inL, frames);
    Delay::processSeries(right, 3, outR, inR, frames);
}

void ReverbDiffuser::idle(unsigned frames, float d, float stereoWidth, float dryLevel)
{
    Delay::releasePair(*kept_);
    setLengths(d, stereoWidth);
    moveLengths(frames);
    // A block of any length leaves the dry gain on its setting.
    if (dryMix_)
        dryAmp_.process(mixL_.data(), mixR_.data(), mixL_.data(), mixR_.data(), 0, dryLevel, 0.0f, 0.0f);
    // Each line advances its position as a silent block would.
    for (auto& ap : allPasses_)
        ap->idle(frames);
}

// k, and so every length, grows with d (or stays 0 where a width makes its factor negative).
void ReverbDiffuser::fitRoom(float d, float stereoWidth)
{
    Delay::releasePair(*kept_);
    // The lengths for the largest room, which lengthsFor never exceeds for a smaller one.
    const std::array<unsigned, 6> longest = lengthsFor(d, stereoWidth);
    for (std::size_t i = 0; i < 6; ++i)
        allPasses_[i]->keepDelaysUpTo(longest[i]);
    // The reset also clears placed_, so the first lengths after fitting are placed at once.
    reset();
}

void ReverbDiffuser::growBuffers(unsigned frames)
{
    // All three buffers grow together, so sum_ stands for them; they never shrink.
    if (sum_.size() < frames) {
        mixL_.resize(frames);
        mixR_.resize(frames);
        sum_.resize(frames);
    }
}

void ReverbDiffuser::reserve(unsigned frames)
{
    growBuffers(frames);
    for (auto& ap : allPasses_)
        ap->populate(frames);
}

void ReverbDiffuser::reset()
{
    Delay::releasePair(*kept_);
    // Forgetting the key makes the next block apply lengths again even for an unchanged room and
    // width.
    lengthsKey_.forget();
    placed_ = false;
    moving_ = false;
    dryAmp_.reset();
    for (auto& ap : allPasses_)
        ap->reset();
}

} // namespace Lumora::DSPv2
