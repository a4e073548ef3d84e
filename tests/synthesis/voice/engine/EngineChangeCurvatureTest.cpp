// No change under a held note clicks: a switch of the signal's path (filter stages, wave, FM type
// and target, audio quality, engine version, noise type, resonator route, reverb type, the
// delay's time, filter and drive), a level's, a drive's or a send's glide, a sound or state loaded
// on either thread, a stolen voice. Each is measured on a held smooth tone (a triangle well below
// the low-pass's corner, 48 kHz) as the largest second difference around the change over the
// steady tone's own, before and after it, at blocks of 1, 32, 256 and 1024 frames: a step or a
// kink shows as a spike there long before it is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HeldTone.h"
#include "SoundIds.h"
#include "SoundLoad.h"

using namespace EngineTest;

namespace {

// Frames the tone holds before it is measured, rendered in blocks of kSettleBlock: the attack,
// the filter, the DC blockers and the effects' first echoes have settled, and the delay's time,
// which moves a share of the way to its setting each block.
constexpr uint64_t kSettle = 16384;
constexpr unsigned kSettleBlock = 32;
// Frames of the steady tone measured before the change, and after it.
constexpr uint64_t kSteady = 2048;
// How long after the change is complete it is still measured: longer than any glide or fade.
constexpr uint64_t kAround = 2400; // 50 ms
// A send's change is heard once its signal has come through the effect: the delay's longer line
// holds four sixteenths at 120 beats per minute.
constexpr uint64_t kEchoes = 24000 + kAround;
// The largest second difference around the change may be this many times the steady tone's.
constexpr double kLimit = 2.0;

// An integer setting k.
constexpr float choice(int k) { return static_cast<float>(k) / 127.0f; }

struct Change {
    const char* name;
    Settings before; // on top of the smooth tone
    MakeChange make;
    std::vector<int> notes = {kToneNote};
    uint64_t around = kAround;
};

Change knob(const char* name, Settings before, Settings after, uint64_t around = kAround) {
    return {name, std::move(before), setting(std::move(after)), {kToneNote}, around};
}

// The ninth note of eight voices takes the oldest voice, which fades out.
Change voiceSteal() {
    return {"voice steal",
            {},
            [](EngineRig& rig, uint64_t frames, unsigned block) {
                return Changed{rig.render(frames, block, {noteOn(rig.now(), 76)}), 0};
            },
            {48, 52, 55, 59, 62, 65, 69, 72}};
}

// Another sound, or a whole state, loaded between two blocks or on another thread.
Change load(const char* name, MakeChange (*loader)(std::string, Lumora::SerializeWhat), const Settings& other,
            Lumora::SerializeWhat what) {
    return {name, {}, loader(soundText(other, what), what)};
}

// The same tone through one filter stage, with a touch of resonance and a lower level.
const Settings kOtherSound = {{PitchDrift, 0.0f}, {FilterVelocity, 0.0f}, {FilterFreq, 0.15f}, {WaveMix, 0.5f},
                              {FilterType, choice(0)}, {FilterReso, 0.3f}, {AmpLevel, 0.4f}};

// The largest second difference around one change at one block size over the steady tone's, the
// larger of before and after. Answers a negative ratio where a load on another thread stalled: it
// then went ahead without its fade, as it must.
double measure(const Change& c, unsigned block) {
    EngineRig rig(1024, true, kToneRate);
    smoothTone(rig, c.before);
    std::vector<Event> notes;
    for (int n : c.notes) notes.push_back(noteOn(0, n));
    rig.render(kSettle, kSettleBlock, notes);
    // The effects' modulation follows the block size (it reads its LFOs once a block): a block
    // size of its own settles first.
    rig.render(kSteady, block);
    Stereo all = rig.render(kSteady, block);
    const Changed changed = c.make(rig, c.around + kSteady, block);
    EXPECT_TRUE(allClean(changed.out.left) && allClean(changed.out.right));
    if (changed.stalled) return -1.0;

    append(all, changed.out);
    const size_t end = all.left.size();
    return changeRatio(curvature, all, {0, kSteady, end - kSteady, end});
}

std::vector<Change> changes() {
    using Lumora::SerializeWhat;
    return {
        knob("filter type 2 stages to 1", {}, {{FilterType, choice(0)}}),
        knob("filter type 1 stage to 2", {{FilterType, choice(0)}}, {{FilterType, choice(1)}}),
        knob("wave triangle to saw", {}, {{WaveMix, 0.0f}}),
        knob("wave triangle to square", {}, {{WaveMix, 1.0f}}),
        knob("FM type", {{FmMix, 0.5f}}, {{FmType, choice(0)}}),
        knob("FM type back", {{FmMix, 0.5f}, {FmType, choice(0)}}, {{FmType, choice(1)}}),
        // The envelope holds the FM's share at its top: its target moves it from the mix to the ratio.
        knob("FM target", {{FmMix, 0.3f}, {FmEnvDepth, 0.8f}, {OscEnvDecay, 1.0f}}, {{FmTarget, choice(1)}}),
        knob("FM target back", {{FmMix, 0.3f}, {FmEnvDepth, 0.8f}, {OscEnvDecay, 1.0f}, {FmTarget, choice(1)}},
             {{FmTarget, choice(0)}}),
        // The FM path is oversampled by the audio quality; the engine version sets how modulation is
        // sampled.
        knob("audio quality normal to high", {{FmMix, 0.5f}}, {{AudioQuality, choice(2)}}),
        knob("audio quality normal to eco", {{FmMix, 0.5f}}, {{AudioQuality, choice(0)}}),
        knob("engine version 2 to 1", {{FmMix, 0.5f}}, {{EngineVersion, choice(1)}}),
        knob("noise white to band pass", {{NoiseLevel, 0.3f}}, {{NoiseType, choice(3)}}),
        knob("noise band pass to sample and hold", {{NoiseLevel, 0.3f}, {NoiseType, choice(3)}},
             {{NoiseType, choice(4)}}),
        knob("noise sample and hold to geiger", {{NoiseLevel, 0.3f}, {NoiseType, choice(4)}},
             {{NoiseType, choice(5)}}),
        knob("noise dark to bright", {{NoiseLevel, 0.3f}, {NoiseType, choice(1)}}, {{NoiseType, choice(2)}}),
        knob("filter drive in", {}, {{FilterDrive, 1.0f}}),
        knob("filter drive out", {{FilterDrive, 1.0f}}, {{FilterDrive, 0.0f}}),
        knob("resonator route around the filter", {{ResonatorOsc, 0.5f}, {ResonatorFeedback, 0.5f}},
             {{ResonatorRoute, choice(0)}}),
        knob("resonator route through the filter",
             {{ResonatorOsc, 0.5f}, {ResonatorFeedback, 0.5f}, {ResonatorRoute, choice(0)}},
             {{ResonatorRoute, choice(1)}}),
        knob("amplifier level", {{AmpLevel, 0.2f}}, {{AmpLevel, 1.0f}}),
        knob("amplifier level down", {{AmpLevel, 1.0f}}, {{AmpLevel, 0.2f}}),
        knob("chorus wet up", {{ChorusWet, 0.0f}}, {{ChorusWet, 1.0f}}),
        knob("chorus wet down", {{ChorusWet, 1.0f}}, {{ChorusWet, 0.0f}}),
        knob("reverb send", {{ReverbSend, 0.0f}}, {{ReverbSend, 0.8f}}, kEchoes),
        knob("reverb type compact to stereo", {{ReverbSend, 0.6f}, {ReverbType, choice(0)}},
             {{ReverbType, choice(1)}}, kEchoes),
        knob("reverb type stereo to compact", {{ReverbSend, 0.6f}}, {{ReverbType, choice(0)}}, kEchoes),
        knob("delay time longer", {{DelaySend, 0.6f}}, {{DelayTimeLeft, choice(6)}}, kEchoes),
        knob("delay time shorter", {{DelaySend, 0.6f}, {DelayTimeLeft, choice(6)}}, {{DelayTimeLeft, choice(1)}},
             kEchoes),
        knob("delay send", {{DelaySend, 0.0f}}, {{DelaySend, 0.8f}}, kEchoes),
        knob("delay send down", {{DelaySend, 0.8f}}, {{DelaySend, 0.0f}}, kEchoes),
        // The echoes' filter set well below the tone, so that its share changes them.
        knob("delay filter in", {{DelaySend, 0.6f}, {DelayFilterFreq, 0.1f}}, {{DelayFilterWet, 1.0f}}),
        knob("delay filter out", {{DelaySend, 0.6f}, {DelayFilterFreq, 0.1f}, {DelayFilterWet, 1.0f}},
             {{DelayFilterWet, 0.0f}}),
        knob("delay drive in", {{DelaySend, 0.6f}, {DelayFilterWet, 1.0f}}, {{DelayFilterDrive, 1.0f}}),
        knob("delay drive out", {{DelaySend, 0.6f}, {DelayFilterWet, 1.0f}, {DelayFilterDrive, 1.0f}},
             {{DelayFilterDrive, 0.0f}}),
        voiceSteal(),
        load("sound load between blocks", loadBetweenBlocks, kOtherSound, SerializeWhat::SoundParameters),
        load("state load between blocks", loadBetweenBlocks, kOtherSound, SerializeWhat::FullState),
        load("sound load on another thread", loadOnAnotherThread, kOtherSound, SerializeWhat::SoundParameters),
        load("state load on another thread", loadOnAnotherThread, kOtherSound, SerializeWhat::FullState),
    };
}

} // namespace

TEST(CorvaneChangeCurvature, NoChangeUnderAHeldNoteCurvesTheToneMoreThanTwiceItsOwn) {
    // A load on another thread whose rendering stalled is run again, a few times at most on a
    // machine too busy to give the test's render loop a steady share.
    constexpr int kAttempts = 5;
    for (const Change& c : changes()) {
        for (unsigned block : {1u, 32u, 256u, 1024u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << block);
            double ratio = -1.0;
            for (int attempt = 0; attempt < kAttempts && ratio < 0.0; ++attempt) ratio = measure(c, block);
            if (ratio < 0.0) continue;
            RecordProperty(std::string(c.name) + " @" + std::to_string(block), std::to_string(ratio));
            EXPECT_LE(ratio, kLimit);
        }
    }
}
