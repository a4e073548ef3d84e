#include "synthesis/voice/modules/LFOReadbackSlot.h"

#include <thread>

#include "engine/parameter/Parameter.h"

namespace Lumora::Corvane::Module {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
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
