// The sound stays as it was: the default and the heavy sound, at small and large blocks, render
// bit for bit what this engine rendered before its render path was made faster. The hashes were
// written by that earlier engine; a change that alters any sample fails here, and must then show
// a residual below -100 dB against the earlier output before its hash may be renewed. The hashes
// of blocks shorter than a control span were renewed once on purpose, when such blocks came to
// share a span and hold its modulation (EngineSmallBlockTest measures them against whole spans).
// All but the default sound's at blocks of 32 were renewed once more when the chorus's and the
// delay's modulation and the delay's start-up glide came to move every 32 samples of the clock
// rather than once per block, so that the host's block size is no longer heard (EffectBlockSizeTest):
// the output differs wherever a swept read point moved, at blocks of 32 only by the rounding of the
// delay's glide (worked out from its start rather than summed), -73 dB in the heavy sound.
#include <gtest/gtest.h>

#include <cstring>

#include "EngineFixture.h"
#include "HeavySound.h"

using namespace EngineTest;

namespace {

// FNV-1a over the bits of every sample of both channels.
uint64_t hashOf(const Stereo& s) {
    uint64_t h = 1469598103934665603ull;
    for (const std::vector<float>* side : {&s.left, &s.right}) {
        for (float x : *side) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
            }
        }
    }
    return h;
}

enum class Sound { Default, Heavy };

struct Case {
    Sound sound;
    unsigned block;
    uint64_t firstNote; // frames of silence after start before anything plays
    uint64_t expected;
};

// A chord, a melody over it and the releases, so that attacks, held notes, releases and the
// effects' tails all pass through the block boundaries.
Stereo renderCase(const Case& c) {
    EngineRig rig(1024);
    if (c.sound == Sound::Heavy) {
        makeHeavySound(rig.engine());
    } else {
        rig.set(11100, 0.5f);
        rig.set(11200, 0.5f);
        rig.set(11400, 0.5f);
    }
    const uint64_t t = c.firstNote;
    std::vector<Event> events = {noteOn(t, 48), noteOn(t, 55), noteOn(t, 64)};
    for (int i = 0; i < 4; ++i) {
        events.push_back(noteOn(t + 4000 + i * 6000, 67 + i * 2, 60 + i * 12));
        events.push_back(noteOff(t + 8000 + i * 6000, 67 + i * 2));
    }
    for (int note : {48, 55, 64}) events.push_back(noteOff(t + 30000, note));
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return rig.render(t + 44100, c.block, events);
}

const Case kCases[] = {
    {Sound::Default, 32, 0, 0x1b4b1f8825a9ecc6ull},
    {Sound::Default, 64, 0, 0xad54daf309fc5d29ull},
    {Sound::Default, 256, 0, 0xb75cfb0d6583e419ull},
    {Sound::Default, 256, 88200, 0x108a5f91737045ccull},
    {Sound::Heavy, 32, 0, 0xc9109b3b95706cf8ull},
    {Sound::Heavy, 64, 0, 0x0f5718aa5dfaa962ull},
    {Sound::Heavy, 256, 0, 0x39193d5fde49f28dull},
    {Sound::Heavy, 64, 88200, 0xefc89c998c7b097eull},
    // Recorded later, before the per-call costs of short blocks were cut: a block of one frame,
    // one that meets the spans at every offset, and the longest usual block.
    {Sound::Default, 1, 0, 0x8a1a494dedbb76c2ull},
    {Sound::Default, 17, 0, 0x0d342b6212bb6b72ull},
    {Sound::Default, 1024, 0, 0x5536cac4ba2f4488ull},
    {Sound::Heavy, 1, 0, 0xb43c340050b54538ull},
    {Sound::Heavy, 17, 0, 0xe9a0074031e0cad5ull},
    {Sound::Heavy, 1024, 0, 0x18e86dc19ceb8d54ull},
};

} // namespace

TEST(CorvaneEngineSoundReference, RendersWhatTheEarlierEngineRendered) {
    for (const Case& c : kCases) {
        const Stereo out = renderCase(c);
        SCOPED_TRACE(testing::Message() << (c.sound == Sound::Heavy ? "heavy" : "default") << " sound, blocks of "
                                        << c.block << ", first note at frame " << c.firstNote);
        ASSERT_TRUE(allClean(out.left) && allClean(out.right));
        ASSERT_GT(rms(out.left), 0.01);
        EXPECT_EQ(hashOf(out), c.expected) << "0x" << std::hex << hashOf(out) << "ull";
    }
}
