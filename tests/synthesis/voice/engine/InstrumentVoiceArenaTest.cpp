// An instrument's voices share one populated mapping: packed at cache-line alignment, outliving
// their instrument where a voice is held past it, and rendering as voices in pages of their own.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HeavySound.h"
#include "engine/clock/Clock.h"
#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/noise/NoiseOsc.h"
#include "synthesis/voice/engine/Voice.h"

using namespace EngineTest;
using Lumora::Corvane::Instrument;
using Lumora::Corvane::Voice;

namespace {

constexpr unsigned kVoices = 2 * Instrument::kVoiceCapacity;

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

std::vector<std::uintptr_t> voiceAddresses(const Instrument& instrument) {
    std::vector<std::uintptr_t> at;
    for (const auto& voice : instrument.voiceAllocator().allVoices())
        at.push_back(address(dynamic_cast<const Voice*>(voice.get())));
    std::sort(at.begin(), at.end());
    return at;
}

// The lines of /proc/self/maps whose range meets [from, to).
int mappingsMeeting(std::uintptr_t from, std::uintptr_t to) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) {
        std::istringstream range(line);
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        range >> std::hex >> start >> dash >> end;
        count += start < to && from < end ? 1 : 0;
    }
    return count;
}

// Whether every page of [from, from + bytes) is mapped: mincore answers ENOMEM where one is not.
// The answer's buffer is made beforehand, so that asking allocates nothing that could be mapped there.
bool wholeRangeMapped(std::uintptr_t from, std::size_t bytes, std::vector<unsigned char>& buffer) {
    return ::mincore(reinterpret_cast<void*>(from), bytes, buffer.data()) == 0 || errno != ENOMEM;
}

// The product's instrument with every voice in pages of its own, as voices beyond the arena are made.
class SeparateVoicesInstrument : public Instrument {
public:
    SeparateVoicesInstrument(const Lumora::iSynthAudioEngine* engine, Lumora::Corvane::Parameters& parameters)
        : Instrument(engine, parameters, 0) {}
};

} // namespace

TEST(InstrumentVoiceArenaTest, VoicesLieInOneMappingPackedAndAligned) {
    auto engine = std::make_unique<Lumora::Corvane::AudioEngine>(Lumora::Corvane::AudioEngine::Config{}, "Corvane", 2);
    const Instrument& instrument = engine->instrument();
    const auto& arena = instrument.voiceArena();
    const std::vector<std::uintptr_t> at = voiceAddresses(instrument);
    ASSERT_EQ(at.size(), kVoices);
    EXPECT_EQ(arena.taken(), kVoices);
    EXPECT_GE(arena.stride(), sizeof(Voice));
    EXPECT_LT(arena.stride(), sizeof(Voice) + 64);
    EXPECT_EQ(at.front(), address(arena.begin()));
    for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_EQ(at[i] % 64, 0u) << i;
        if (i > 0) {
            EXPECT_EQ(at[i] - at[i - 1], arena.stride()) << i << ": not packed, or overlapping";
        }
    }
    const std::uintptr_t end = at.back() + sizeof(Voice);
    EXPECT_EQ(mappingsMeeting(at.front(), end), 1);
    const std::size_t pages = (end - at.front() + pageSize() - 1) / pageSize();
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(at.front()), pages * pageSize(), resident.data()), 0);
    EXPECT_TRUE(std::all_of(resident.begin(), resident.end(), [](unsigned char c) { return (c & 1) != 0; }));
}

// Rigs made and freed in turn and out of order, each freeing its voices' mapping once the last of
// them goes: with the instrument, or later where a voice was held past it, which stays whole and
// usable meanwhile. Clean under the address sanitizer with its leak check.
TEST(InstrumentVoiceArenaTest, InstrumentsComeAndGoAndAVoiceOutlivesItsInstrument) {
    std::vector<unsigned char> buffer(4096);
    auto a = std::make_unique<EngineRig>(256);
    auto b = std::make_unique<EngineRig>(64);
    const std::uintptr_t bFirst = voiceAddresses(b->engine().instrument()).front();
    const std::size_t bBytes = b->engine().instrument().voiceArena().bytes();
    a->render(2048, 256, {noteOn(0, 60), noteOn(100, 64)});
    b.reset();
    EXPECT_FALSE(wholeRangeMapped(bFirst, bBytes, buffer));
    auto c = std::make_unique<EngineRig>(128);
    c->render(1024, 128, {noteOn(0, 48)});
    a.reset();
    a = std::make_unique<EngineRig>(32);

    std::shared_ptr<Lumora::iVoice> kept = c->engine().instrument().voiceAllocator().allVoices()[kVoices / 2];
    const std::uintptr_t cFirst = voiceAddresses(c->engine().instrument()).front();
    const std::size_t cBytes = c->engine().instrument().voiceArena().bytes();
    c.reset();
    ASSERT_TRUE(wholeRangeMapped(cFirst, cBytes, buffer));
    EXPECT_FALSE(kept->isActive());
    kept->onKill();
    a->render(1024, 32, {noteOn(0, 67)});
    kept.reset();
    EXPECT_FALSE(wholeRangeMapped(cFirst, cBytes, buffer));
    a.reset();
}

// A heavy sound played on many voices renders bit for bit alike from packed voices and from voices
// in pages of their own, over blocks of seeded random lengths.
TEST(InstrumentVoiceArenaTest, PackedVoicesRenderAsSeparateOnes) {
    auto engine = std::make_unique<Lumora::Corvane::AudioEngine>(Lumora::Corvane::AudioEngine::Config{}, "Corvane", 2);
    makeHeavySound(*engine);
    constexpr float kRate = 48000.0f;
    constexpr unsigned kMaxFrames = 256;
    const auto render = [&](Instrument& instrument) {
        Lumora::DSP::sharedGenerator.store(Lumora::DSP::XorAddGenerator());
        Lumora::DSP::OSC::NoiseOsc::generator.store(Lumora::DSP::XorAddGenerator());
        instrument.setMaximumFrames(kMaxFrames);
        instrument.allocateRenderResources(kRate);
        std::vector<float> left(kMaxFrames);
        std::vector<float> right(kMaxFrames);
        const std::vector<float*> outputs = {left.data(), right.data()};
        std::vector<float> all;
        std::mt19937 rng(7);
        Lumora::Clock clock;
        Lumora::MidiBlock midi;
        Lumora::DSP::ScopedFlushDenormals noDenormals;
        for (int block = 0; block < 600; ++block) {
            midi.clear();
            // A new note every few blocks, each held for a while, so that the voices taken move
            // through the whole allocator.
            if (block % 5 == 0)
                midi.emplace_back(0x90, 36 + static_cast<int>(rng() % 60), 100);
            if (block % 7 == 3)
                midi.emplace_back(0x80, 36 + static_cast<int>(rng() % 60), 0);
            const unsigned frames = 1 + static_cast<unsigned>(rng() % kMaxFrames);
            static_cast<Lumora::iInstrument&>(instrument).audioProcess({}, outputs, frames, kRate, clock, midi);
            all.insert(all.end(), left.begin(), left.begin() + frames);
            all.insert(all.end(), right.begin(), right.begin() + frames);
        }
        return all;
    };
    Instrument packed(engine.get(), engine->parameters());
    SeparateVoicesInstrument separate(engine.get(), engine->parameters());
    ASSERT_EQ(packed.voiceArena().taken(), kVoices);
    for (std::uintptr_t at : voiceAddresses(separate))
        ASSERT_EQ(at % pageSize(), 0u) << "a separate voice starts its own pages";
    const std::vector<float> fromPacked = render(packed);
    const std::vector<float> fromSeparate = render(separate);
    ASSERT_EQ(fromPacked.size(), fromSeparate.size());
    EXPECT_GT(*std::max_element(fromPacked.begin(), fromPacked.end()), 0.01f);
    EXPECT_EQ(std::memcmp(fromPacked.data(), fromSeparate.data(), fromPacked.size() * sizeof(float)), 0);
}
