/*
 * Replaces the global operator new and delete with malloc and free wrappers that count every
 * allocation made while the counting flag is set. A probe allocation first shows that the counter
 * sees allocations. A TestInstrument then gets its render resources before counting starts, and is
 * driven at several block sizes through note stealing, pedal, pitch bend, key pressure, mono
 * legato with portamento and all-notes-off. No allocation may be counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/instrument/iInstrument.h"
#include "engine/support/TestVoice.h"

// Counts every allocation made while counting is on, so that a test can show that rendering
// allocates nothing once render resources are allocated.
namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

// A size of 0 is raised to 1 so that malloc gives a pointer it can fail on meaningfully. A null
// result throws std::bad_alloc, as operator new must.
void* countedAllocation(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

// These replace the operators for the whole test binary. Every delete form, sized ones included,
// goes to free, to pair with the malloc above.
void* operator new(std::size_t n) { return countedAllocation(n); }
void* operator new[](std::size_t n) { return countedAllocation(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace Lumora {
namespace {

using Testing::TestInstrument;
using Testing::TestSetup;
using Testing::TestVoice;
using Testing::noteOff;
using Testing::noteOn;
using Testing::pedal;

TEST(InstrumentRenderAllocation, SteadyStateRenderingAllocatesNothing) {
    // The counter sees allocations at all.
    counting = true;
    auto* probe = new std::vector<int>(8);
    counting = false;
    delete probe;
    // exchange(0) checks the probe was counted and resets the count for the real run in one step.
    ASSERT_GE(allocations.exchange(0), 1);

    TestInstrument instrument(TestSetup{.shape = TestVoice::Shape::Sine, .releaseFrames = 700});
    // Resources are allocated before counting starts, so whatever this allocates is not counted.
    instrument.allocateRenderResources(TestInstrument::kSampleRate);

    std::vector<std::vector<float>> buffers(2, std::vector<float>(4096));
    const std::vector<float*> outputs{buffers[0].data(), buffers[1].data()};
    const MidiBlock none;
    MidiBlock chord;
    // Notes 48 to 70 in steps of 2 make twelve note-ons. The release block turns off six of them:
    // 48 to 68 in steps of 4.
    for (int n = 48; n < 72; n += 2) {
        chord.push_back(noteOn(n));
    }
    MidiBlock release;
    for (int n = 48; n < 72; n += 4) {
        release.push_back(noteOff(n));
    }
    const MidiBlock mono{noteOn(60), noteOn(64), noteOff(64), noteOn(67), noteOff(60)};
    const MidiBlock pedalled{pedal(true), noteOn(72), noteOff(72), noteOn(72), pedal(false)};
    // 0xE0 is a MIDI pitch-bend status byte and 0xA0 a polyphonic key-pressure one.
    const MidiBlock bend{MidiMessage(0xE0, 0, 100), MidiMessage(0xA0, 60, 40)};

    auto block = [&](unsigned frames, const MidiBlock& midi) {
        instrument.audioProcess({}, outputs, frames, TestInstrument::kSampleRate, instrument.clock, midi);
    };

    counting = true;
    // Block sizes include a single frame and the full 4096-frame buffer. Polyphony and mono mode
    // change between blocks, and that must not allocate either.
    for (unsigned frames : {64u, 1u, 128u, 512u, 4096u}) {
        instrument.setMonoMode(iInstrument::monoMode_t::Poly);
        instrument.setMaxPolyphony(8);
        block(frames, chord); // twelve notes over a limit of eight: steals and fades
        block(frames, none);
        block(frames, release);
        instrument.setMaxPolyphony(3);
        block(frames, chord);
        block(frames, pedalled);
        block(frames, bend);
        instrument.setMonoMode(iInstrument::monoMode_t::MonoLegato);
        instrument.setPortamento(0.5f);
        block(frames, mono);
        instrument.allNoteOff();
        for (int i = 0; i < 4; ++i) {
            block(frames, none);
        }
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace
} // namespace Lumora
