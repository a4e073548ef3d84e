/*
 * Replaces the program's global operator new and delete so that allocations can be counted while a
 * flag is on, then checks that the model core's bridges take parameter changes, MIDI and
 * notifications from the render-thread side without allocating. Every new form counts when the
 * flag is set and takes its memory from malloc or aligned_alloc, and every delete form hands it
 * back with free, so memory from counted and uncounted calls can be mixed. Each test turns the
 * flag on only around the render-thread work and off again before the core's timer tick drains the
 * bridges into the recording screen. What the screens do with the messages is therefore never
 * counted.
 */
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/synth/SynthCommonParameters.h"
#include "model/support/ModelTestSupport.h"

// Counts every allocation of this program while counting is switched on.
namespace {
// Relaxed atomics are enough: any thread that allocates may read the flag and add to the count,
// and only the final total is checked.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes still gets a distinct pointer, by allocating one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    // As the standard's throwing form requires, failure throws instead of returning null.
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // The nothrow form counts in the same way but returns null when malloc fails.
    return std::malloc(size == 0 ? 1 : size);
}
// The array forms forward to the single-object forms, so each array allocation is counted once.
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
// Memory resources allocate through the aligned form.
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t const a = static_cast<std::size_t>(alignment);
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up:
    // 40 bytes at an alignment of 32 becomes (40 + 31) / 32 × 32 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
// Memory from aligned_alloc is also released with free.
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::nothrow_t const&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::nothrow_t const&) noexcept { std::free(p); }

using namespace ModelTest;
using Common = Lumora::iSynthAudioEngine::SynthCommonParameters::Common;

// What the render thread hands the model's bridges (parameter changes of automation and the
// MIDI mapping, processed MIDI, notifications) allocates nothing once the bridges have been
// through a few ticks: the parameter map reuses its pooled nodes and the queues their storage.
TEST(CoreBridgeAllocationTest, SteadyHandOversFromTheRenderThreadAllocateNothing) {
    CoreRig rig;
    rig.attachApp();
    // Render resources are allocated before any counting, so only the steady work is measured.
    rig.core->synth().allocateRenderResources(SynthTest::kRate);
    RecordingScreen screen;
    screen.attach(*rig.core);
    std::vector<float> left(SynthTest::kFrames), right(SynthTest::kFrames);
    std::vector<float*> outputs{left.data(), right.data()};
    Lumora::MidiBlock on{SynthTest::noteOn(60), SynthTest::noteOn(64)};
    Lumora::MidiBlock off{SynthTest::noteOff(60), SynthTest::noteOff(64)};
    int const ids[] = {Common::Volume, Common::Portamento, Common::Octave, Common::MonoMode};

    // One round sets four common parameters from the host, renders a block with notes on or off
    // depending on i, and posts a notification, all counted if asked. Counting is then turned off
    // before the timer tick drains the bridges and the recordings are cleared.
    auto round = [&](int i, bool count) {
        // The value cycles through 0.05 to 0.95, so each round really changes the parameters; for
        // i = 23 it is 3 / 10 + 0.05 = 0.35.
        counting = count;
        for (int id : ids)
            rig.param(id).setNormalizedValue(static_cast<float>(i % 10) / 10.0f + 0.05f, Token::Host,
                                             Lumora::AutomationEventType::SetValue);
        rig.io->renderBlock({}, outputs, SynthTest::kFrames, SynthTest::kRate, i % 2 ? off : on, {});
        rig.core->synth().provideNotification(Lumora::iAudioEngine::MidiLearnAssigned, i);
        counting = false;
        rig.core->onTimer(nullptr);
        // clear keeps the vectors' capacity, so the recordings do not allocate again in later
        // rounds.
        screen.shown.clear();
        screen.midi.clear();
        screen.notifications.clear();
    };
    screen.shown.reserve(64);
    screen.midi.reserve(64);
    screen.notifications.reserve(64);
    // Twenty uncounted rounds let the parameter map's pooled nodes and the queues' storage grow to
    // their steady size.
    for (int i = 0; i < 20; ++i)
        round(i, false);
    // The next 200 rounds are counted, and none of them may allocate.
    for (int i = 20; i < 220; ++i)
        round(i, true);
    EXPECT_EQ(allocations.load(), 0);
    screen.detach(*rig.core);
}

// A busy tick (a hundred controller messages and as many notifications) is handed over without
// the render thread allocating, from the first tick on, and every message reaches the screens
// once, in order.
TEST(CoreBridgeAllocationTest, BurstsBetweenTicksAllocateNothing) {
    CoreRig rig;
    rig.attachApp();
    RecordingScreen screen;
    screen.attach(*rig.core);
    screen.midi.reserve(1024);
    screen.notifications.reserve(1024);
    Lumora::MidiBlock burst;
    // A burst of 100 controller messages, numbered 0 to 99, each with value 1.
    for (int i = 0; i < 100; ++i)
        burst.emplace_back(0xB0, i, 1);

    // Counting is on from the very first tick, with no warm-up, so the bridges must already hold
    // room for a burst of this size.
    for (int tick = 0; tick < 3; ++tick) {
        counting = true;
        rig.core->synth().provideMidiMessage(burst);
        for (int i = 0; i < 100; ++i)
            rig.core->synth().provideNotification(Lumora::iAudioEngine::SixteenthTick, i);
        counting = false;
        rig.core->onTimer(nullptr);
    }
    EXPECT_EQ(allocations.load(), 0);
    // Three ticks of 100 messages each, all delivered.
    ASSERT_EQ(screen.midi.size(), 300u);
    // Index 199 is the last message of the second tick, controller 99.
    EXPECT_EQ(screen.midi[199], Lumora::MidiMessage(0xB0, 99, 1));
    int sixteenths = 0;
    // Counts, in order, notifications whose parameter follows 0 to 99 over and over; a lost,
    // repeated or reordered one stops the count short of 300.
    for (auto const& [id, param] : screen.notifications)
        if (id == Lumora::iAudioEngine::SixteenthTick && param == sixteenths % 100)
            ++sixteenths;
    EXPECT_EQ(sixteenths, 300);
    screen.detach(*rig.core);
}
