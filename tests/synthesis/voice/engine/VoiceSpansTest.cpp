// The spans a voice's blocks meet, checked over a seeded walk of block lengths, engine versions,
// note frequencies (NaN and infinity among them), mix fades and broken spans against the rule
// written the plain way round: whole blocks first, then a span that continues, else one that opens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "synthesis/voice/engine/VoiceSpans.h"

namespace Lumora::Corvane {
namespace {

using Module::Span;

struct PlainSpans {
    unsigned left = 0;
    float frequency = 0.0f;

    Span next(unsigned frames, unsigned version, float noteFrequency, bool mixFading)
    {
        if (frames == 0 || frames >= Module::kControlBlock || Module::isFirstEngineVersion(version)) {
            left = 0;
            return Span::Whole;
        }
        if (left >= frames && noteFrequency == frequency && !mixFading) {
            left -= frames;
            return Span::Continues;
        }
        left = Module::kControlBlock - frames;
        frequency = noteFrequency;
        return Span::Opens;
    }
};

TEST(VoiceSpans, FollowTheRuleOverASeededWalk)
{
    constexpr unsigned kLengths[] = {0, 1, 2, 17, 31, 32, 33, 63, 64, 65, 96, 127, 128, 129, 255, 256, 300};
    constexpr float kFrequencies[] = {440.0f, 440.0f, 440.0f, 440.0f, 441.5f, 0.0f,
                                      std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity()};
    std::mt19937 random(35);
    VoiceSpans spans;
    PlainSpans plain;
    unsigned continued = 0;
    for (int block = 0; block < 20000; ++block) {
        // Mostly one short length held for a while, as hosts do, with odd lengths and jumps between.
        const unsigned frames = random() % 4 == 0 ? kLengths[random() % std::size(kLengths)]
                                                  : (block / 50 % 2 == 0 ? 32u : 1u + random() % 300);
        const unsigned version = random() % 16 == 0 ? random() % 3 : 2u;
        const float frequency = random() % 8 == 0 ? kFrequencies[random() % std::size(kFrequencies)] : 440.0f;
        const bool fading = random() % 16 == 0;
        if (random() % 32 == 0) {
            spans.breakSpan();
            plain.left = 0;
        }
        const Span expected = plain.next(frames, version, frequency, fading);
        ASSERT_EQ(spans.next(frames, version, frequency, [&] { return fading; }), expected)
            << "block " << block << ": " << frames << " frames, version " << version << ", " << frequency
            << " Hz" << (fading ? ", mix fading" : "");
        continued += expected == Span::Continues;
    }
    EXPECT_GT(continued, 2000u) << "the walk should continue spans often";
}

} // namespace
} // namespace Lumora::Corvane
