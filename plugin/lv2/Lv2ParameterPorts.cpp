/*
 * Describes the engine parameters as LV2 control ports and converts values between a port's
 * concrete units and the audio unit's normalized ones. describeParameterPorts walks the manager's
 * parameter map in its own order, numbers the kept parameters one after another, and takes each
 * range and default through Parameter's normalized-to-concrete conversion. portSymbol checks each
 * symbol against those already made in the same walk.
 */
#include "plugin/lv2/Lv2ParameterPorts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/parameter/ParameterManager.h"
#include "plugin/lv2/Lv2Uris.h"

namespace Lumora::Lv2 {

namespace {

Lv2ParameterPort::Kind kindOf(Parameter::Type type) {
    switch (type) {
    case Parameter::Type::SInt:
    case Parameter::Type::UInt:
        return Lv2ParameterPort::Kind::Integer;
    case Parameter::Type::Bool:
        return Lv2ParameterPort::Kind::Toggle;
    default:
        return Lv2ParameterPort::Kind::Real;
    }
}

} // namespace

float Lv2ParameterPort::normalizedFromPort(float portValue) const {
    // NaN is tested first because std::clamp compares and would hand a NaN straight back.
    float const concrete = std::isnan(portValue) ? defaultValue : std::clamp(portValue, minimum, maximum);
    return Parameter::concreteToNormalizedValue(type, concrete);
}

float Lv2ParameterPort::portFromNormalized(float normalized) const {
    // Clamping after the conversion keeps a normalized value outside 0 to 1 inside the port's
    // range.
    return std::clamp(Parameter::normalizedToConcreteValue(type, normalized), minimum, maximum);
}

std::string portSymbol(std::string const& serializedName, int id, std::vector<std::string> const& taken) {
    // A symbol starts with a letter: an empty name or one that starts with a digit gets a "p".
    std::string symbol;
    symbol.reserve(serializedName.size() + 1);
    if (serializedName.empty() || std::isdigit(static_cast<unsigned char>(serializedName.front())) != 0)
        symbol.push_back('p');
    for (char c : serializedName) {
        auto const u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above become underscores even where the locale calls them
        // alphanumeric, so "2nd Osc" becomes "p2nd_osc".
        symbol.push_back(std::isalnum(u) != 0 && u < 0x80 ? static_cast<char>(std::tolower(u)) : '_');
    }
    if (std::find(taken.begin(), taken.end(), symbol) != taken.end()) {
        symbol.push_back('_');
        // With "p2nd_osc" already taken and id 17, the symbol becomes "p2nd_osc_17".
        symbol.append(std::to_string(id));
    }
    return symbol;
}

std::vector<Lv2ParameterPort> describeParameterPorts(ParameterManager const& manager, PortText text) {
    std::vector<Lv2ParameterPort> ports;
    ports.reserve(manager.getParameterMap().size());
    std::vector<std::string> symbols;
    for (auto const& [id, parameter] : manager.getParameterMap()) {
        if (parameter == nullptr || id < 0 || parameter->hasOption(Parameter::Options::HiddenFromHost))
            continue;
        Lv2ParameterPort port;
        // Skipped parameters leave no gap, since the index counts only the ports kept so far.
        port.index = kFirstParameterPort + static_cast<unsigned>(ports.size());
        port.parameterId = id;
        port.type = parameter->type();
        port.kind = kindOf(port.type);
        if (text == PortText::Named) {
            port.symbol = portSymbol(parameter->serializedName(), id, symbols);
            port.name = parameter->displayName().empty() ? parameter->serializedName() : parameter->displayName();
            symbols.push_back(port.symbol);
        }
        port.minimum = Parameter::normalizedToConcreteValue(port.type, parameter->normalizedMinValue());
        port.maximum = Parameter::normalizedToConcreteValue(port.type, parameter->normalizedMaxValue());
        // std::clamp needs minimum not above maximum, for this port's value conversions and the
        // default below.
        if (port.maximum < port.minimum)
            std::swap(port.minimum, port.maximum);
        port.defaultValue = std::clamp(Parameter::normalizedToConcreteValue(port.type, parameter->defaultValue()),
                                       port.minimum, port.maximum);
        ports.push_back(std::move(port));
    }
    return ports;
}

} // namespace Lumora::Lv2
