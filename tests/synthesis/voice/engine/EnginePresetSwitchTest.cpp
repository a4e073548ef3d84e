// A factory sound loaded under a held note between two blocks on the thread that renders (as a
// host restores a state while it calls no block, or a load whose wait for the fade gave up): the
// instrument fades what it played out and the new sound in, so that the largest sample step from
// the load until a while after it is at most twice the steady sound's just before or after it,
// whichever steps more. Every factory sound is switched to the next one in the folder's order (and
// the last to the first) and along a seeded table of pairs, at blocks of 64 and 1024 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "HeldTone.h"
#include "SoundLoad.h"
#include "synthesis/dsp/noise/NoiseOsc.h"

using namespace EngineTest;

namespace {

constexpr int kVelocity = 100;
// The note's first frames, the steady window before the switch, the frames after it that the
// fade and the new settings' glides take, and the steady window after them: long enough to hold
// an arpeggiator's step, whose new notes start with the sound's own attack.
constexpr uint64_t kSettle = 12288;
constexpr uint64_t kBefore = 2048;
constexpr uint64_t kAround = 2048;
constexpr uint64_t kAfter = 8192;
constexpr double kLimit = 2.0;

// What a sound document holds: the sound's parameters and the arpeggiator.
constexpr Lumora::SerializeWhat kSoundDocument = static_cast<Lumora::SerializeWhat>(
    static_cast<uint32_t>(Lumora::SerializeWhat::SoundPreset) &
    ~(static_cast<uint32_t>(Lumora::SerializeWhat::MidiMappingPart) |
      static_cast<uint32_t>(Lumora::SerializeWhat::MicroTuningPart)));

std::filesystem::path factoryFolder() {
    return std::filesystem::path(CORVANE_SOURCE_DIR) / "resources" / "Framework.framework" / "Data" / "Sound" /
           "Factory";
}

std::vector<std::string> factorySounds() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(factoryFolder()))
        if (entry.path().extension() == ".corvane_snd")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string document(const std::string& name) {
    std::ifstream in(factoryFolder() / (name + ".corvane_snd"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The largest step around the switch over the steady sounds'.
double switchRatio(const std::string& from, const std::string& to, unsigned block) {
    EngineRig rig(1024, true, kToneRate);
    Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
    EXPECT_TRUE(rig.engine().deserialize(kSoundDocument, document(from), Lumora::SerializeWhere::Document));
    rig.render(kSettle, block, {noteOn(rig.now(), kToneNote, kVelocity)});
    Stereo all = rig.render(kBefore, block);
    EXPECT_TRUE(rig.engine().deserialize(kSoundDocument, document(to), Lumora::SerializeWhere::Document));
    append(all, rig.render(kAround + kAfter, block));
    EXPECT_TRUE(allClean(all.left) && allClean(all.right));
    return changeRatio(largestStep, all, {0, kBefore, kBefore + kAround, all.left.size()});
}

} // namespace

TEST(CorvanePresetSwitch, AFactorySoundLoadedBetweenBlocksUnderAHeldNoteStepsAtMostTwiceItsSteadySound) {
    const auto names = factorySounds();
    ASSERT_GE(names.size(), 2u);
    std::vector<std::pair<std::string, std::string>> switches;
    for (size_t k = 0; k < names.size(); ++k)
        switches.emplace_back(names[k], names[(k + 1) % names.size()]);
    std::mt19937 rng(55);
    for (int k = 0; k < 8; ++k) {
        const size_t from = rng() % names.size();
        switches.emplace_back(names[from], names[(from + 1 + rng() % (names.size() - 1)) % names.size()]);
    }
    for (const auto& [from, to] : switches)
        for (unsigned block : {64u, 1024u}) {
            const double ratio = switchRatio(from, to, block);
            EXPECT_LE(ratio, kLimit) << from << " to " << to << ", blocks of " << block;
            std::printf("%6.2f  %s -> %s, blocks of %u\n", ratio, from.c_str(), to.c_str(), block);
        }
}
