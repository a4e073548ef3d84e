#include "synthesis/dsp/filter/BiquadFilter.h"
#include "synthesis/dsp/filter/Decimator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Lumora::DSP::Filter;

namespace {

constexpr unsigned kMaxFrames = 300;

// A decimator beside the BiquadFilters it must match, one decimating, one filtering every sample:
// designed as an oversampler designed its decimator, setLpfParam(1 / F, 0) again only where F moved,
// F of 1 leaving all untouched (an oversampler at rate 1 does not decimate), so that a state carries
// over such blocks as well.
struct Pair {
    Decimator got;
    BiquadFilter want;
    BiquadFilter whole;
    unsigned factor = 4;
    unsigned designed = 0;

    void design()
    {
        got.setFactor(factor);
        if (factor != designed)
            for (BiquadFilter* f : {&want, &whole})
                f->setLpfParam(1.0f / float(factor), 0.0f);
        designed = factor;
    }
};

// A block of input: noise, now and then loud enough to overflow the state or holding a NaN or an
// infinity, which clear it.
void fill(std::vector<float>& x, unsigned n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    const unsigned kind = rng() % 16;
    const float level = kind == 0 ? 3.0e38f : kind == 1 ? 1.0e4f : 1.0f;
    for (unsigned i = 0; i < n; ++i)
        x[i] = level * uniform(rng);
    if (n != 0 && kind == 2)
        x[rng() % n] = std::numeric_limits<float>::quiet_NaN();
    if (n != 0 && kind == 3)
        x[rng() % n] = -std::numeric_limits<float>::infinity();
}

} // namespace

// Decimators, alone and through decimateTogether, give the BiquadFilter's decimation to the bit
// over a seeded walk: lengths 0 to 300, shared by the jobs of a call (so that they interleave) or
// not, factors moving among 1, 2 and 4 for each decimator on its own (so that a call mixes them),
// and states made not finite on the way.
TEST(Decimator, DecimatesAsABiquadFilterDesignedAlikeAloneAndTogether)
{
    constexpr unsigned kCount = 4;
    constexpr float kUnwritten = -7.0f;
    constexpr unsigned kFactors[] = {1, 2, 4};
    std::mt19937 rng(58);
    Pair pairs[kCount];
    std::vector<float> in[kCount], got[kCount], want[kCount], every[kCount];
    for (unsigned k = 0; k < kCount; ++k) {
        in[k].resize(kMaxFrames);
        got[k].resize(kMaxFrames + 1);
        want[k].resize(kMaxFrames);
        every[k].resize(kMaxFrames);
    }
    for (int b = 0; b < 4000; ++b) {
        const bool shared = rng() % 2 == 0;
        const unsigned sharedLength = rng() % (kMaxFrames + 1);
        const bool together = rng() % 3 != 0;
        std::vector<Decimator::Job> jobs;
        unsigned lengths[kCount] = {};
        for (unsigned k = 0; k < kCount; ++k) {
            Pair& p = pairs[k];
            if (rng() % 8 == 0)
                p.factor = kFactors[rng() % 3];
            if (p.factor == 1)
                continue;
            p.design();
            const unsigned n = shared ? sharedLength : rng() % (kMaxFrames + 1);
            lengths[k] = n;
            fill(in[k], n, rng);
            std::fill(got[k].begin(), got[k].end(), kUnwritten);
            p.want.processDecimated(want[k].data(), in[k].data(), n, p.factor);
            p.whole.process(every[k].data(), in[k].data(), n);
            if (together)
                jobs.push_back({&p.got, got[k].data(), in[k].data(), n});
            else
                p.got.process(got[k].data(), in[k].data(), n);
        }
        Decimator::decimateTogether(jobs.data(), unsigned(jobs.size()));
        for (unsigned k = 0; k < kCount; ++k) {
            if (pairs[k].factor == 1)
                continue;
            const unsigned kept = (lengths[k] + pairs[k].factor - 1) / pairs[k].factor;
            ASSERT_EQ(0, std::memcmp(got[k].data(), want[k].data(), kept * sizeof(float)))
                << "block " << b << " decimator " << k << " factor " << pairs[k].factor << " length " << lengths[k]
                << (together ? " together" : " alone");
            ASSERT_EQ(got[k][kept], kUnwritten) << "block " << b << " decimator " << k;
            for (unsigned i = 0; i < kept; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k][i]),
                          std::bit_cast<std::uint32_t>(every[k][i * pairs[k].factor]))
                    << "block " << b << " decimator " << k << " sample " << i << " of every sample";
        }
    }
}
