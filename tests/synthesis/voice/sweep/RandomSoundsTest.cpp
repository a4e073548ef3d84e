// Seeded random whole sounds: every setting drawn at once (an end of its range, its default or
// anywhere between), with the arpeggiator's settings and a micro-tuning, played with overlapping notes (more than the polyphony at times), pitch bend,
// the sustain pedal and settings drawn again while they sound, in blocks that a host splits at
// random up to the block size. Each seed has its rate and block size from the sweep's tables, so
// that every pair of them is played. Every sound is finite and stays within
// Sweep::kPreVolumeBound.
//
// One test per rate, so that the sounds spread over the machine's cores. A failure names its
// seed: Sound(seed) plays it again.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "SweepSupport.h"
#include "engine/midifx/ArpeggiatorData.h"
#include "engine/parameter/NumberText.h"
#include "engine/tuning/MicroTuning.h"

using namespace Sweep;

namespace {

constexpr unsigned kSoundsPerRate = 50;

// Settings drawn from a part of their range only (the sweep plays the rest). The two volumes from
// a quiet but audible part: the loudest sound stays at half the output's clip (which would hide an
// infinity) while the bound is measured before the volume, and no sound is silent by its volume
// alone. The amplifier's attack from its first tenth (0.1 s at most): a longer one would leave
// most sounds unheard within their short renders.
struct Range {
    const char* key;
    float low;
    float high;
};
constexpr Range kPartRanges[] = {
    {"MASTER_VOLUME", 0.03125f, 0.0625f}, {"COMMON_VOLUME", 0.25f, 1.0f}, {"AMP_ENV_A", 0.0f, 0.1f}};

class Sound {
public:
    Sound(unsigned seed, Rig& rig) : random_(seed), rig_(rig)
    {
        for (const auto& [id, p] : rig.manager().getParameterMap())
            if (isSetting(*p))
                settings_.push_back(p);
    }

    // Plays the sound; answers how it measured and the largest output gain it rendered at.
    Measure play(double& gain)
    {
        rig_.restart();
        for (Parameter* p : settings_)
            draw(*p);
        drawTuning();
        drawArpeggio();
        gain = rig_.gain();
        Measure m;
        std::vector<EngineTest::Event> midi;
        for (int n = pick(1, 4); n > 0; --n)
            noteOn(midi);
        // Blocks of a frame or a few cost the most per frame: their sounds are shorter.
        const bool shortBlocks = rig_.block() <= 17;
        const uint64_t end = rig_.rig().now() + (shortBlocks ? 2048 : 12288);
        uint64_t next = rig_.rig().now();
        while (rig_.rig().now() < end) {
            m.add(renderChunk(midi), gain);
            midi.clear();
            // As often at every block size: something every 16 to 1024 frames.
            for (; next <= rig_.rig().now(); next += static_cast<uint64_t>(pick(16, 1024)))
                act(midi);
            gain = std::max(gain, rig_.gain());
        }
        midi.push_back({rig_.rig().now(), 0xB0, 123, 0}); // all notes off
        midi.push_back({rig_.rig().now(), 0xB0, 64, 0});
        while (rig_.rig().now() < end + (shortBlocks ? 1024 : 4096)) {
            m.add(renderChunk(midi), gain);
            midi.clear();
        }
        return m;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // An end of the range, the default, or anywhere between (every value of an integer alike).
    void draw(Parameter& p)
    {
        float low = p.normalizedMinValue();
        float high = p.normalizedMaxValue();
        for (const Range& r : kPartRanges)
            if (p.serializedName() == r.key) {
                low = r.low;
                high = r.high;
            }
        float v;
        if (isInteger(p)) {
            v = static_cast<float>(pick(int(std::lround(low * 127.0f)), int(std::lround(high * 127.0f)))) / 127.0f;
            if (p.type() == Parameter::Type::Bool)
                v = static_cast<float>(pick(0, 1));
        } else {
            const int kind = pick(0, 9);
            v = kind == 0 ? low : kind == 1 ? high : kind == 2 ? std::clamp(p.defaultValue(), low, high)
                                                               : std::uniform_real_distribution<float>(low, high)(random_);
        }
        setNormalized(p, v);
    }

    float unitValue()
    {
        const int kind = pick(0, 3);
        return kind < 2 ? static_cast<float>(kind) : std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
    }

    // Half the sounds retune their pitch classes, by up to the table's ends (127 keys and a
    // semitone either way).
    void drawTuning()
    {
        if (pick(0, 1) == 0)
            return;
        std::string text = "1\n";
        for (int i = 0; i < 12; ++i)
            text += std::to_string(pick(0, 2) == 0 ? pick(-127, 127) : 0) + ":" +
                    Lumora::NumberText::fixed6(2.0f * unitValue() - 1.0f) + "\n";
        rig_.rig().engine().instrument().microTuning()->deserialize(text);
    }

    // The arpeggiator's settings, which play whenever a sound turns the arpeggiator on.
    void drawArpeggio()
    {
        Lumora::ArpeggiatorData& a = rig_.rig().engine().arpeggiatorData();
        a.syncToKeyOn = pick(0, 1) == 1;
        a.swing = unitValue();
        a.style = static_cast<unsigned>(pick(0, 5));
        a.octaves = static_cast<unsigned>(pick(0, 2));
        a.rate = static_cast<unsigned>(pick(0, 2));
        a.gate = unitValue();
        a.stepLength = static_cast<unsigned>(pick(2, 16));
        a.patternLength = static_cast<unsigned>(pick(2, 16));
        a.accentAmount = unitValue();
        a.staccatoAmount = unitValue();
        for (Lumora::ArpeggiatorData::Step& step : a.steps) {
            step.active = pick(0, 3) != 0;
            step.transpose = pick(0, 12);
            step.accent = pick(0, 1) == 1;
            step.staccato = pick(0, 1) == 1;
            step.portamento = pick(0, 1) == 1;
            step.program = pick(-20, 40); // the stored text takes any int
        }
    }

    void noteOn(std::vector<EngineTest::Event>& midi)
    {
        const int key = pick(0, 127);
        held_.push_back(key);
        midi.push_back(EngineTest::noteOn(rig_.rig().now(), key, pick(1, 127)));
    }

    // What happens before the next chunk: a note, a release, a bend, the pedal, or a few settings
    // drawn again.
    void act(std::vector<EngineTest::Event>& midi)
    {
        const uint64_t now = rig_.rig().now();
        switch (pick(0, 6)) {
        case 0:
        case 1:
            noteOn(midi);
            break;
        case 2:
            if (!held_.empty()) {
                const auto i = static_cast<std::size_t>(pick(0, int(held_.size()) - 1));
                midi.push_back(EngineTest::noteOff(now, held_[i]));
                held_.erase(held_.begin() + long(i));
            }
            break;
        case 3:
        case 4: {
            const int bend = pick(0, 16383);
            midi.push_back({now, 0xE0, bend & 0x7F, bend >> 7});
            break;
        }
        case 5:
            midi.push_back({now, 0xB0, 64, pick(0, 1) * 127});
            break;
        case 6:
            for (int n = pick(1, 3); n > 0; --n)
                draw(*settings_[static_cast<std::size_t>(pick(0, int(settings_.size()) - 1))]);
            break;
        }
    }

    // One host block: the whole block size half the time, else any length up to it.
    Stereo renderChunk(const std::vector<EngineTest::Event>& midi)
    {
        const unsigned frames = pick(0, 1) == 0 ? rig_.block() : static_cast<unsigned>(pick(1, int(rig_.block())));
        return rig_.renderBlock(frames, midi);
    }

    std::mt19937 random_;
    Rig& rig_;
    std::vector<Parameter*> settings_;
    std::vector<int> held_;
};

class RandomSounds : public ::testing::TestWithParam<int> {
protected:
    const unsigned rateIndex_ = static_cast<unsigned>(GetParam());
    std::map<unsigned, std::unique_ptr<Rig>> rigs_;
};

} // namespace

TEST_P(RandomSounds, PlayFiniteAndBounded)
{
    const float rate = kRates[rateIndex_];
    double loudest = 0.0;
    unsigned loudestSeed = 0;
    for (unsigned i = 0; i < kSoundsPerRate; ++i) {
        // Seeds of this rate; their blocks go round the sizes, so every pair meets.
        const unsigned seed = i * kCombinations + rateIndex_;
        const unsigned block = kBlocks[blockIndexFor(rateIndex_, i)];
        auto& rig = rigs_[block];
        if (!rig)
            rig = std::make_unique<Rig>(rate, block);
        double gain = 0.0;
        const Measure m = Sound(seed, *rig).play(gain);
        EXPECT_TRUE(m.clean) << "seed " << seed << " at " << rate << " Hz, blocks up to " << block;
        EXPECT_TRUE(m.bounded(gain)) << "seed " << seed << " at " << rate << " Hz, blocks up to " << block << ": "
                                     << m.preVolumePeak << " before the volume";
        if (m.preVolumePeak > loudest) {
            loudest = m.preVolumePeak;
            loudestSeed = seed;
        }
    }
    std::printf("%u sounds at %.0f Hz; loudest %.2f full scales before the volume (seed %u)\n", kSoundsPerRate, rate,
                loudest, loudestSeed);
}

INSTANTIATE_TEST_SUITE_P(ByRate, RandomSounds, ::testing::Range(0, int(kCombinations)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(int(kRates[info.param]));
                         });
