#include "synthesis/dsp/common/PathCrossfade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/SmoothStep.h"
#include "tests/synthesis/dsp/common/SignalAnalysis.h"

using Lumora::DSP::PathCrossfade;

namespace {

// The fade from a path of -1s to a path of 1s and, after `back` samples if not 0, back again,
// mixed in chunks of the given size.
std::vector<float> fade(unsigned chunk, unsigned total, unsigned frames, unsigned back = 0)
{
    PathCrossfade f;
    f.aim(false, frames);
    f.aim(true, frames);
    const std::vector<float> a(chunk, -1.0f);
    const std::vector<float> b(chunk, 1.0f);
    std::vector<float> out;
    for (unsigned done = 0; done < total; done += chunk) {
        const unsigned n = std::min(chunk, total - done);
        if (back != 0 && done == back)
            f.aim(false, frames);
        std::vector<float> block(n);
        f.mix(block.data(), a.data(), b.data(), n);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

} // namespace

// The fade counts samples along the S-curve, so every chunking gives the same samples; it arrives
// on the new path exactly, neither jumping nor turning a corner on the way.
TEST(PathCrossfade, MovesAlongTheSCurveOverItsSamplesWhateverTheChunkSize)
{
    constexpr unsigned kFrames = 480;
    const std::vector<float> single = fade(1, 1024, kFrames);
    for (unsigned i = 0; i < kFrames; ++i)
        ASSERT_NEAR(single[i], 2.0f * Lumora::Math::smoothStep(static_cast<float>(i + 1) / kFrames) - 1.0f, 1e-5f) << i;
    for (unsigned i = kFrames - 1; i < 1024; ++i)
        ASSERT_EQ(single[i], 1.0f) << i;
    // Its largest second difference is the curve's 2 x 6 / n^2, a straight ramp's corner 2 / n.
    EXPECT_LT(DspTest::maxCurvature(single, 0, 1024), 2.0 * 6.5 / (kFrames * kFrames));
    for (unsigned chunk : {7u, 64u, 1000u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(fade(chunk, 1024, kFrames), single);
    }
}

TEST(PathCrossfade, TakesItsFirstAimAtOnceAndTurnsBackFromWhereItStands)
{
    PathCrossfade f;
    f.aim(true, 100);
    EXPECT_FALSE(f.fading());
    const float a[4] = {1, 2, 3, 4};
    const float b[4] = {5, 6, 7, 8};
    float out[4];
    f.mix(out, a, b, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(b, b + 4));

    // Turned back a quarter of the way along: it returns over that quarter, by the same samples.
    const std::vector<float> turned = fade(1, 400, 400, 100);
    for (unsigned i = 0; i < 99; ++i)
        EXPECT_NEAR(turned[100 + i], turned[98 - i], 1e-5f) << i;
    EXPECT_EQ(turned[199], -1.0f);
}
