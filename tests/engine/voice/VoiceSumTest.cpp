// The voice sum in one pass against the plain sum a channel at a time, bit for bit: every count of
// channels from none to more than the voices of a chord, every block length from 0 to 300 (the
// odd ones and the tails past the vector runs among them), and samples that are large, tiny,
// infinite or not a number, whose sums show any change in the order of the additions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/voice/VoiceSum.h"

namespace Lumora {
namespace {

// ((c[0] + c[1]) + c[2]) + ..., one channel after another.
std::vector<float> plainSum(const std::vector<std::vector<float>>& channels, unsigned frames) {
    std::vector<float> sum(frames, 0.0f);
    for (size_t k = 0; k < channels.size(); ++k) {
        for (unsigned i = 0; i < frames; ++i)
            sum[i] = k == 0 ? channels[0][i] : sum[i] + channels[k][i];
    }
    return sum;
}

float drawSample(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    switch (rng() % 16) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity();
    case 2:
        return 3.0e38f; // sums of two overflow
    case 3:
        return 1.0e-8f * u(rng); // lost next to a sample of ordinary size, kept next to another tiny one
    default:
        return u(rng) * std::ldexp(1.0f, static_cast<int>(rng() % 24));
    }
}

TEST(VoiceSum, AddsTheChannelsInTheirOrderWhateverTheCountAndLength) {
    std::mt19937 rng(35);
    for (size_t count = 0; count <= 11; ++count) {
        for (unsigned frames = 0; frames <= 300; ++frames) {
            std::vector<std::vector<float>> channels(count, std::vector<float>(frames));
            for (auto& channel : channels)
                for (float& x : channel)
                    x = drawSample(rng);
            std::vector<const float*> pointers;
            for (const auto& channel : channels)
                pointers.push_back(channel.data());
            std::vector<float> sum(frames + 1, 7.0f);
            sumInOrder(pointers.data(), pointers.size(), sum.data(), frames);

            const std::vector<float> expected = plainSum(channels, frames);
            for (unsigned i = 0; i < frames; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(sum[i]), std::bit_cast<std::uint32_t>(expected[i]))
                    << count << " channels, " << frames << " frames, sample " << i;
            ASSERT_EQ(sum[frames], 7.0f) << "wrote past the block: " << count << " channels, " << frames << " frames";
        }
    }
}

} // namespace
} // namespace Lumora
