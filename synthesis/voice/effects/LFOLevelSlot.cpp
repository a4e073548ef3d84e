/*
 * Turns the word the render thread last stored back into a level, and writes it to a parameter
 * once per store.
 */
#include "synthesis/voice/effects/LFOLevelSlot.h"

#include "engine/parameter/Parameter.h"

namespace Lumora::Corvane::Module {

float LFOLevelSlot::value() const
{
    const std::uint64_t record = record_.load(std::memory_order_relaxed);
    if (record == kNothing)
        return 0.0f;
    const auto low = std::bit_cast<float>(static_cast<std::uint32_t>(record));
    // A high word of kLevel marks a level already worked out; any other high word is a cycle.
    if (record >> 32 == kLevel)
        return low;
    // With no level worked out, levelAt computes it from this cycle and phase.
    DSP::LFO::EndPoint at;
    at.workedOut = false;
    at.length = 1;
    at.cycle = std::bit_cast<float>(static_cast<std::uint32_t>(record >> 32));
    at.phase = low;
    return lfo_.levelAt(at);
}

bool LFOLevelSlot::publish(Parameter& parameter)
{
    if (!fresh_.exchange(false, std::memory_order_acquire))
        return false;
    parameter.setNormalizedValue(value(), ParameterObserver::Token::EngineReadback, AutomationEventType::None);
    return true;
}

} // namespace Lumora::Corvane::Module
