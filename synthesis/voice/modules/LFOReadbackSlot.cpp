#include "synthesis/voice/modules/LFOReadbackSlot.h"

#include <thread>

#include "engine/parameter/Parameter.h"

namespace Lumora::Corvane::Module {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

// An odd sequence marks a record being written. The release fence keeps the values' stores after
// the odd mark; the release store of the even one keeps them before it. The flag goes last, so a
// reader that finds it cleared finds the whole record.
void LFOReadbackSlot::store(const DSP::LFO::EndPoint& end)
{
    if (end.workedOut) {
        store(end.level);
        return;
    }
    const std::uint32_t sequence = sequence_.load(kRelaxed);
    sequence_.store(sequence + 1, kRelaxed);
    std::atomic_thread_fence(std::memory_order_release);
    length_.store(end.length, kRelaxed);
    shape_.store(end.shape, kRelaxed);
    cycle_.store(end.cycle, kRelaxed);
    phase_.store(end.phase, kRelaxed);
    increment_.store(end.increment, kRelaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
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
            const DSP::LFO::EndPoint end{false,
                                         0.0f,
                                         length_.load(kRelaxed),
                                         shape_.load(kRelaxed),
                                         cycle_.load(kRelaxed),
                                         phase_.load(kRelaxed),
                                         increment_.load(kRelaxed)};
            std::atomic_thread_fence(std::memory_order_acquire);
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
