#include "synthesis/dsp/common/SmoothGlide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/SmoothStep.h"
#include "tests/synthesis/dsp/common/SignalAnalysis.h"

using Lumora::DSP::SmoothGlide;

namespace {

// The glide's value after each of total samples, advanced in chunks of the given size; every
// `every` samples (0: never) of the first half the target moves on by `by`.
std::vector<float> path(unsigned chunk, unsigned total, unsigned frames, unsigned every = 0, float by = 0.0f)
{
    SmoothGlide g;
    g.setTarget(0.0f, frames);
    float target = 1.0f;
    g.setTarget(target, frames);
    std::vector<float> values;
    for (unsigned done = 0; done < total; done += chunk) {
        if (every != 0 && done % every == 0 && done > 0 && done < total / 2) {
            target += by;
            g.setTarget(target, frames);
        }
        const unsigned n = std::min(chunk, total - done);
        for (unsigned i = 0; i < n; ++i)
            values.push_back(g.advance(1));
    }
    return values;
}

} // namespace

// From rest the glide follows the S-curve and lands exactly on its target, at the same sample
// whatever chunks it is advanced in.
TEST(SmoothGlide, FollowsTheSCurveAndLandsOnItsTarget)
{
    constexpr unsigned kFrames = 441;
    const std::vector<float> single = path(1, 1024, kFrames);
    for (unsigned i = 0; i < kFrames; ++i)
        ASSERT_NEAR(single[i], Lumora::Math::smoothStep(static_cast<float>(i + 1) / kFrames), 1e-5f) << i;
    EXPECT_EQ(single[kFrames - 1], 1.0f);
    for (unsigned chunk : {7u, 16u, 1024u}) {
        SCOPED_TRACE(chunk);
        SmoothGlide g;
        g.setTarget(0.0f, kFrames);
        g.setTarget(1.0f, kFrames);
        for (unsigned end = chunk; end <= 1024; end += chunk)
            ASSERT_NEAR(g.advance(chunk), single[end - 1], 1e-6f) << end;
        EXPECT_FALSE(g.gliding());
    }
}

// A target that moves on every few samples, as a controller swept through a block each, is
// followed without a kink: each new curve starts at the slope the glide moves with, so the
// largest second difference stays that of one S-curve, and the glide still ends on the last target.
TEST(SmoothGlide, FollowsAMovingTargetWithoutAKink)
{
    constexpr unsigned kFrames = 441;
    const std::vector<float> swept = path(1, 4000, kFrames, 16, 0.02f);
    const double oneCurve = 6.0 / (kFrames * kFrames);
    EXPECT_LT(DspTest::maxCurvature(swept, 0, swept.size()), 2.0 * oneCurve);
    float last = 1.0f;
    for (unsigned at = 16; at < 2000; at += 16)
        last += 0.02f;
    EXPECT_EQ(swept.back(), last);

    SmoothGlide g;
    g.setTarget(0.5f, 100);
    EXPECT_FALSE(g.gliding()) << "the first target is taken at once";
    EXPECT_EQ(g.value(), 0.5f);
    g.setTarget(NAN, 100);
    EXPECT_EQ(g.target(), 0.5f);
}
