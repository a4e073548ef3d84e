#include "synthesis/voice/modules/LFOReadbackSlot.h"

#include <thread>

#include "engine/parameter/Parameter.h"

namespace Lumora::Corvane::Module {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kRelease = std::memory_order_release;
constexpr auto kAcquire = std::memory_order_acquire;
}

// An odd sequence marks a record being written. Each value is a release store, so a reader whose
// acquire load sees it also sees the odd mark before it and reads again; the release store of the
// even mark keeps the values before it. The flag goes last, so a reader that finds it cleared
// finds the whole record. (Release stores and acquire loads are plain moves on x86, and unlike
// fences the thread sanitizer follows them.)
void LFOReadbackSlot::store(const DSP::LFO::EndPoint& end)
{
    if (end.workedOut) {
        store(end.level);
        return;
    }
    const std::uint32_t sequence = sequence_.load(kRelaxed);
    sequence_.store(sequence + 1, kRelaxed);
    length_.store(end.length, kRelease);
    shape_.store(end.shape, kRelease);
    cycle_.store(end.cycle, kRelease);
    phase_.store(end.phase, kRelease);
    increment_.store(end.increment, kRelease);
    sequence_.store(sequence + 2, kRelease);
    workedOut_.store(false, std::memory_order_release);
    fresh_.store(true, std::memory_order_release);
}

// The render thread writes a record in a few nanoseconds; a reader meets one half written only
// when that thread was preempted in the middle, and then gives it the processor.
DSP::LFO::EndPoint LFOReadbackSlot::loadEndPoint() const
{
    for (;;) {
        const std::uint32_t before = sequence_.load(std::memory_order_acquire);
        if ((before & 1u) == 0) {
            // Acquire loads: the second look at the sequence cannot move before them.
            const DSP::LFO::EndPoint end{false,
                                         0.0f,
                                         length_.load(kAcquire),
                                         shape_.load(kAcquire),
                                         cycle_.load(kAcquire),
                                         phase_.load(kAcquire),
                                         increment_.load(kAcquire)};
            if (sequence_.load(kRelaxed) == before)
                return end;
        }
        std::this_thread::yield();
    }
}

// A level stored after the flag was read may stand beside an end point read after it: either is
// a level of some block, the latest or the one before.
float LFOReadbackSlot::value(const DSP::LFO& lfo) const
{
    if (workedOut_.load(std::memory_order_acquire))
        return level_.load(kRelaxed);
    return lfo.levelAt(loadEndPoint());
}

bool LFOReadbackSlot::publish(Parameter& parameter, const DSP::LFO& lfo)
{
    if (!fresh_.exchange(false, std::memory_order_acquire))
        return false;
    parameter.setNormalizedValue(value(lfo), ParameterObserver::Token::EngineReadback, AutomationEventType::None);
    return true;
}

} // namespace Lumora::Corvane::Module
