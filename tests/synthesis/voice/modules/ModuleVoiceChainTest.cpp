// The modules chained as a voice chains them: a note sounds at its pitch, is shaped by the
// amplifier envelope and falls silent after its release; nothing is allocated once the buffers
// are sized for the largest block; no NaN or denormal leaves the chain.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "engine/clock/Clock.h"
#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/AMP.h"
#include "synthesis/voice/modules/Filter.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/ModuleFixture.h"
#include "synthesis/voice/modules/Noise.h"
#include "synthesis/voice/modules/OSC.h"
#include "synthesis/voice/modules/Pitch.h"
#include "synthesis/voice/modules/ProcessLFO.h"
#include "synthesis/voice/modules/Resonator.h"

// Counts every allocation of this program, so that a render can be checked for none.
namespace {
// Atomic, so that an allocation made on any thread is counted without a data race.
std::atomic<long> allocations{0};
}
// Replaces the global operator new for the whole test program, so every new-expression and every
// std::vector growth passes through this counter.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    ++allocations;
    // A zero-byte request still asks malloc for one byte, because operator new must return a
    // distinct non-null pointer even for size 0.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    // Failure throws std::bad_alloc, as the standard operator new does, instead of returning null.
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// The sized form is replaced as well, so that each deallocation path ends in free, matching the
// malloc above.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace ModuleTest;
namespace M = Lumora::Corvane::Module;
using Lumora::DSP::LFO;

// The largest block the chain can take: the modules are prepared for it and work and out are sized
// to it, so block() must never be given more frames.
constexpr unsigned kMaxFrames = 1024;

// The instrument's shared LFOs and one voice's modules, in the order a voice runs them.
struct Chain {
    // Everything that may allocate happens here, once; later blocks of up to kMaxFrames find their
    // storage ready. The parameters are held by reference, so the Table must outlive the Chain.
    explicit Chain(Corvane::Parameters& p)
        : params(p)
    {
        pitch.prepare(kRate, kMaxFrames);
        osc.prepare(kRate, kMaxFrames);
        noise.prepare(kRate, kMaxFrames);
        resonator.prepare(kRate, kMaxFrames);
        filter.prepare(kRate, kMaxFrames);
        amp.prepare(kRate, kMaxFrames);
        work.resize(kMaxFrames);
        out.resize(kMaxFrames);
    }

    void noteOn(int n, int velocity)
    {
        // Kept for every later block(), which copies it and overrides only the frequency fields.
        note = noteInfo(n, velocity);
        // Every module gets the same voicing type, so that their envelopes restart together.
        pitch.gateOn(VoicingType::NewNote);
        osc.gateOn(VoicingType::NewNote);
        noise.gateOn(VoicingType::NewNote);
        resonator.gateOn(VoicingType::NewNote);
        filter.gateOn(VoicingType::NewNote);
        amp.gateOn(VoicingType::NewNote);
    }
    void noteOff()
    {
        pitch.gateOff();
        osc.gateOff();
        noise.gateOff();
        resonator.gateOff();
        filter.gateOff();
        amp.gateOff();
    }

    // Runs the LFOs, then pitch, oscillator, noise, resonator, filter and amplifier in that order.
    // The returned pointer is into out and is overwritten by the next call.
    const float* block(unsigned frames, unsigned version = 2)
    {
        // Denormals stay flushed only within this scope; flushing ends when noDenormals is
        // destroyed at return.
        Lumora::DSP::ScopedFlushDenormals noDenormals;
        // The clock is prepared before the LFOs read it and advanced by frames at kRate only after
        // the whole block.
        clock.internalSync_pre(Lumora::TimeSignature{4, 4}, 120.0, false);
        // The LFOs run before the modules because the modules take the LFO objects as inputs.
        M::processLFO(frames, kRate, clock, pitchLfo, params.pitch.lfo, pitchLfoOutput);
        M::processLFO(frames, kRate, clock, oscLfo, params.osc.lfo, oscLfoOutput);
        M::processLFO(frames, kRate, clock, resonatorLfo, params.resonator.lfo, resonatorLfoOutput);
        M::processLFO(frames, kRate, clock, filterLfo, params.filter.lfo, filterLfoOutput);

        const auto q = AudioQuality::Normal;
        // Pitch yields one frequency for the whole block.
        const float f = pitch.process(frames, note, params.pitch, pitchLfo, version);
        NoteInformation n = note;
        n.frequency = f;
        // Converts Hz to a note number: 440 Hz gives 69, and 880 Hz gives 69 + 12·1 = 81.
        n.pitch = 69.0f + 12.0f * std::log2(f / 440.0f);
        n.frequencyProvider = &pitch;
        const float* o = osc.process(frames, n, params.osc, oscLfo, version, q);
        const float* z = noise.process(frames, n, params.noise, version);
        const float *dry = nullptr, *resonated = nullptr;
        // Besides its return value, the resonator hands back its dry and resonated signals through
        // dry and resonated.
        const float* r =
            resonator.process(&dry, &resonated, o, z, frames, n, params.resonator, resonatorLfo, version);
        const float* filtered = nullptr;
        // Route 1 filters the resonator's output. Any other route filters only the dry signal and
        // adds the resonated signal afterwards, unfiltered.
        if (M::choice(params.resonator.outputRoute) == 1) {
            filtered = filter.process(r, frames, n, params.filter, filterLfo, version);
        } else {
            const float* d = filter.process(dry, frames, n, params.filter, filterLfo, version);
            for (unsigned i = 0; i < frames; ++i)
                work[i] = d[i] + resonated[i];
            filtered = work.data();
        }
        amp.process(out.data(), filtered, frames, n, params.amp);
        clock.internalSync_post(frames, kRate);
        return out.data();
    }

    // Splits the render into blocks, the last one possibly shorter. For example, 48000 frames at
    // 256 make 187 full blocks and one of 128. The growing result vector allocates, so the
    // allocation test calls block() directly.
    std::vector<float> render(unsigned frames, unsigned blockSize = 256)
    {
        std::vector<float> all;
        all.reserve(frames);
        for (unsigned done = 0; done < frames; done += blockSize) {
            const unsigned n = std::min(blockSize, frames - done);
            const float* y = block(n);
            all.insert(all.end(), y, y + n);
        }
        return all;
    }

    Corvane::Parameters& params;
    Clock clock;
    LFO pitchLfo{LFO::WAVEFORM_TYPE(0)}, oscLfo{LFO::WAVEFORM_TYPE(0)}, resonatorLfo{LFO::WAVEFORM_TYPE(0)},
        filterLfo{LFO::WAVEFORM_TYPE(0)};
    M::LFOReadbackSlot pitchLfoOutput, oscLfoOutput, resonatorLfoOutput, filterLfoOutput;
    M::Pitch pitch;
    M::OSC osc;
    M::Noise noise;
    M::Resonator resonator;
    M::Filter filter;
    M::AMP amp;
    NoteInformation note;
    std::vector<float> work, out;
};

TEST(ModuleVoiceChain, DefaultSoundPlaysItsNoteAndFallsSilentAfterRelease)
{
    // With drift at zero, the note should land within a cent of 440 Hz.
    Table t;
    set(t.params.pitch.drift, 0.0f);
    Chain chain(t.params);
    chain.noteOn(69, 100);
    const auto held = chain.render(48000);
    EXPECT_TRUE(DspTest::allClean(held));
    EXPECT_GT(DspTest::rms(held), 0.05);
    EXPECT_LT(DspTest::peak(held), 1.5);
    EXPECT_LT(std::fabs(cents(DspTest::zeroCrossingFrequency(held, kRate, 2400), 440.0)), 1.0);

    chain.noteOff();
    // The default release is 10 ms: silent and idle within a few blocks.
    const auto released = chain.render(4800);
    EXPECT_TRUE(DspTest::allClean(released));
    EXPECT_FALSE(chain.amp.isActive());
    // The first 1024 frames after note-off may still hold the release; from there on every sample
    // must be exactly zero.
    EXPECT_EQ(DspTest::peak(released.data() + 1024, released.size() - 1024), 0.0);
}

TEST(ModuleVoiceChain, AmpEnvelopeShapesTheNote)
{
    Table t;
    set(t.params.amp.env.attack, 0.1f);              // 0.1 s
    set(t.params.amp.env.release, std::sqrt(0.03f)); // 0.3 s + 10 ms
    Chain chain(t.params);
    chain.noteOn(57, 127);
    const auto x = chain.render(48000);
    const double early = DspTest::rms(x.data(), 960);
    // A 960-frame window centred on frame 2400.
    const double middle = DspTest::rms(x.data() + 2400 - 480, 960);
    const double full = DspTest::rms(x.data() + 24000, 4800);
    EXPECT_LT(early, 0.1 * full);
    EXPECT_NEAR(middle / full, 0.25, 0.05); // half way up the squared attack
    chain.noteOff();
    const auto r = chain.render(24000);
    EXPECT_NEAR(DspTest::rms(r.data() + 7440 - 480, 960) / full, 0.25, 0.05); // half way down
    // The release must still be audible in frames 14000 to 14799 after note-off, yet silent from
    // frame 14881 on, so it ends between the two.
    EXPECT_GT(DspTest::peak(r.data() + 14000, 800), 0.0);
    EXPECT_EQ(DspTest::peak(r.data() + 14881, r.size() - 14881), 0.0);
    EXPECT_FALSE(chain.amp.isActive());
}

TEST(ModuleVoiceChain, EveryModuleAtItsExtremesStaysClean)
{
    Table t;
    auto& p = t.params;
    set(p.osc.modDepth, 1.0f);
    set(p.osc.modLfoDepth, 1.0f);
    set(p.osc.subLevel, 1.0f);
    set(p.osc.detune, 1.0f);
    set(p.noise.level, 1.0f);
    setChoice(p.noise.type, 5);
    set(p.resonator.wetOsc, 1.0f);
    set(p.resonator.wetNoise, 1.0f);
    set(p.resonator.feedback, 1.0f);
    set(p.resonator.lfoDepth, 1.0f);
    set(p.resonator.pitchLfo, 1.0f);
    set(p.filter.reso, 1.0f);
    set(p.filter.drive, 1.0f);
    set(p.filter.low, 1.0f);
    set(p.filter.lfoDepth, 1.0f);
    // A bipolar parameter at its negative end.
    setBipolar(p.filter.envDepth, -1.0f);
    set(p.pitch.lfoDepth, 1.0f);
    set(p.pitch.lfo.rate, 1.0f);
    // Route 0 takes the path in block() that filters the dry signal and sums the resonated signal
    // separately.
    setChoice(p.resonator.outputRoute, 0);
    Chain chain(p);
    chain.noteOn(108, 127);
    // 300-frame blocks are not a power of two; 24000 frames make exactly 80 of them.
    const auto x = chain.render(24000, 300);
    EXPECT_TRUE(DspTest::allClean(x));
    EXPECT_GT(DspTest::rms(x), 0.01);
    chain.noteOff();
    const auto tail = chain.render(4800, 300);
    EXPECT_TRUE(DspTest::allClean(tail));
    EXPECT_FALSE(chain.amp.isActive());
}

TEST(ModuleVoiceChain, RendersWithoutAllocatingOnceSized)
{
    Table t;
    set(t.params.osc.modDepth, 0.5f);
    set(t.params.osc.detune, 0.5f);
    set(t.params.osc.subLevel, 0.5f);
    setBipolar(t.params.osc.waveMix, 0.25f);
    set(t.params.noise.level, 0.5f);
    setChoice(t.params.noise.type, 3);
    set(t.params.resonator.wetOsc, 0.5f);
    set(t.params.filter.low, 0.0f);
    Chain chain(t.params);
    chain.noteOn(60, 100);
    {
        // Checks that the counter really sees allocations; without it, a zero count below would
        // pass even if the replacement were not in use.
        const long counted = allocations.load();
        std::vector<float> probe(16);
        ASSERT_GT(allocations.load(), counted) << "the allocation counter is not in use";
    }
    const long before = allocations.load();
    // Covers the largest block, a single frame and sizes that are not powers of two, all within
    // kMaxFrames.
    for (unsigned frames : {kMaxFrames, 1u, 129u, 300u, 512u, 1000u, 64u})
        chain.block(frames);
    chain.noteOff();
    // The release is rendered as well, so it too must not allocate.
    chain.block(kMaxFrames);
    EXPECT_EQ(allocations.load() - before, 0);
}

} // namespace
