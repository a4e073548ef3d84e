/*
 * Rebuilds an LFO's block-start level from the cycle and phase stored in one word, and writes it
 * to a parameter once per store.
 */
#include "synthesis/voice/effects/LFOStartSlot.h"

#include "engine/parameter/Parameter.h"

namespace Lumora::Corvane::Module {

float LFOStartSlot::value() const
{
    const std::uint64_t record = record_.load(std::memory_order_relaxed);
    if (record == kNothing)
        return 0.0f;
    DSP::LFO::EndPoint start;
    start.workedOut = false;
    start.length = 1;
    start.cycle = std::bit_cast<float>(static_cast<std::uint32_t>(record >> 32));
    start.phase = std::bit_cast<float>(static_cast<std::uint32_t>(record));
    return lfo_.levelAt(start);
}

bool LFOStartSlot::publish(Parameter& parameter)
{
    // This acquire pairs with the release in store, so it sees the record stored before the flag
    // was set; clearing the flag makes a repeat call answer false.
    if (!fresh_.exchange(false, std::memory_order_acquire))
        return false;
    parameter.setNormalizedValue(value(), ParameterObserver::Token::EngineReadback, AutomationEventType::None);
    return true;
}

} // namespace Lumora::Corvane::Module
