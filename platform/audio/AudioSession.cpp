/*
 * Keeps the state of an audio session behind one shared instance: its category and options,
 * preferred sample rate and IO buffer duration, whether it is active, and the current route.
 * Setters either store the value under lock_ or fail. A failure armed with failNextCall is
 * consumed by the next matching call, which then answers false with that description. changeRoute
 * and postInterruption update the state and post to the default notification centre. A route is
 * passed in notifications as a Value through toValue and fromValue.
 */
#include "platform/audio/AudioSession.h"

#include <cmath>
#include <utility>

#include "platform/foundation/NotificationCenter.h"

namespace Platform {

namespace {

// Error code for a preference that is not a finite positive number; the other code goes with a
// failure armed by failNextCall.
constexpr int kParameterError = -50;
constexpr int kRefusedError = -12986;

// Each port becomes a dictionary with the keys "type" and "name", the same keys portsFromValue
// reads back.
Value portsToValue(const std::vector<AudioSession::PortDescription>& ports) {
    Array array;
    for (const auto& port : ports) {
        array.emplace_back(Dictionary{{"type", port.portType}, {"name", port.portName}});
    }
    return array;
}

// A null or non-array value gives no ports, and entries that are not dictionaries are skipped. A
// missing or non-string "type" or "name" stays an empty string, so {"name": "Speaker"} gives a
// port with an empty type.
std::vector<AudioSession::PortDescription> portsFromValue(const Value* value) {
    std::vector<AudioSession::PortDescription> ports;
    if (value == nullptr || value->array() == nullptr) {
        return ports;
    }
    for (const Value& entry : *value->array()) {
        const Dictionary* dictionary = entry.dictionary();
        if (dictionary == nullptr) {
            continue;
        }
        AudioSession::PortDescription port;
        if (auto it = dictionary->find("type"); it != dictionary->end()) {
            port.portType = it->second.stringValue().value_or("");
        }
        if (auto it = dictionary->find("name"); it != dictionary->end()) {
            port.portName = it->second.stringValue().value_or("");
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

// Rejects NaN, both infinities, zero and negatives: 44100.0 passes, 0.0 and -1.0 do not.
bool usable(double value) { return std::isfinite(value) && value > 0.0; }

} // namespace

bool AudioSession::RouteDescription::hasOutput(const std::string& portType) const {
    for (const auto& port : outputs) {
        if (port.portType == portType) {
            return true;
        }
    }
    return false;
}

Value AudioSession::RouteDescription::toValue() const {
    return Dictionary{{"inputs", portsToValue(inputs)}, {"outputs", portsToValue(outputs)}};
}

// A value that is not a dictionary, or lacks either key, gives a route with no ports on that side.
AudioSession::RouteDescription AudioSession::RouteDescription::fromValue(const Value& value) {
    RouteDescription route;
    if (const Dictionary* dictionary = value.dictionary()) {
        auto find = [dictionary](const char* key) -> const Value* {
            auto it = dictionary->find(key);
            return it == dictionary->end() ? nullptr : &it->second;
        };
        route.inputs = portsFromValue(find("inputs"));
        route.outputs = portsFromValue(find("outputs"));
    }
    return route;
}

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

AudioSession::AudioSession() {
    reset();
}

// Clearing the description while taking it makes an armed failure hit only the next call. An empty
// slot means nothing is armed. The caller's error is filled only when given, but true is answered
// either way.
bool AudioSession::takeFailure(Call call, Error* error) {
    std::string description;
    {
        std::lock_guard lock(lock_);
        description = std::exchange(failures_[static_cast<size_t>(call)], std::string());
    }
    if (description.empty()) {
        return false;
    }
    if (error != nullptr) {
        *error = Error(kErrorDomain, kRefusedError, description);
    }
    return true;
}

// A preference is a finite positive number; anything else is refused and leaves the one held.
bool AudioSession::setPreference(Call call, double value, double& preference, const char* refusal, Error* error) {
    // The armed failure is checked before the value, so it is consumed even when the value itself
    // would also be refused.
    if (takeFailure(call, error)) {
        return false;
    }
    if (!usable(value)) {
        if (error != nullptr) {
            *error = Error(kErrorDomain, kParameterError, refusal);
        }
        return false;
    }
    std::lock_guard lock(lock_);
    preference = value;
    return true;
}

bool AudioSession::setCategory(Category category, unsigned options, Error* error) {
    if (takeFailure(Call::SetCategory, error)) {
        return false;
    }
    std::lock_guard lock(lock_);
    category_ = category;
    options_ = options;
    return true;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(lock_);
    return category_;
}

unsigned AudioSession::categoryOptions() const {
    std::lock_guard lock(lock_);
    return options_;
}

bool AudioSession::setPreferredSampleRate(double rate, Error* error) {
    return setPreference(Call::SetPreferredSampleRate, rate, preferredSampleRate_,
                         "The preferred sample rate is not usable.", error);
}

double AudioSession::preferredSampleRate() const {
    std::lock_guard lock(lock_);
    return preferredSampleRate_;
}

bool AudioSession::setPreferredIOBufferDuration(double seconds, Error* error) {
    return setPreference(Call::SetPreferredIOBufferDuration, seconds, preferredIOBufferDuration_,
                         "The preferred IO buffer duration is not usable.", error);
}

double AudioSession::preferredIOBufferDuration() const {
    std::lock_guard lock(lock_);
    return preferredIOBufferDuration_;
}

bool AudioSession::setActive(bool active, Error* error) {
    if (takeFailure(Call::SetActive, error)) {
        return false;
    }
    // active_ is atomic, so no lock is taken here.
    active_.store(active);
    return true;
}

AudioSession::RouteDescription AudioSession::currentRoute() const {
    std::lock_guard lock(lock_);
    return route_;
}

void AudioSession::changeRoute(const RouteDescription& route, RouteChangeReason reason) {
    RouteDescription previous;
    {
        std::lock_guard lock(lock_);
        // The old route is swapped out under the lock. The notification below is posted after the
        // lock is released and carries the reason and the replaced route.
        previous = std::exchange(route_, route);
    }
    NotificationCenter::defaultCenter().post(
        kRouteChangeNotification, this,
        Dictionary{{kRouteChangeReasonKey, static_cast<int>(reason)},
                   {kRouteChangePreviousRouteKey, previous.toValue()}});
}

void AudioSession::postInterruption(InterruptionType type) {
    // Only a beginning interruption deactivates the session; an ending one leaves active_ as it
    // is, for setActive to change.
    if (type == InterruptionBegan) {
        active_.store(false);
    }
    NotificationCenter::defaultCenter().post(kInterruptionNotification, this,
                                             Dictionary{{kInterruptionTypeKey, static_cast<int>(type)}});
}

// One slot per call: arming again replaces the earlier description, and an empty description arms
// nothing.
void AudioSession::failNextCall(Call call, std::string description) {
    std::lock_guard lock(lock_);
    failures_[static_cast<size_t>(call)] = std::move(description);
}

// The constructor runs this too. It leaves both preferences at zero, the session inactive, the
// category SoloAmbient with no options, one output port (the built-in speaker) and no armed
// failures.
void AudioSession::reset() {
    std::lock_guard lock(lock_);
    category_ = Category::SoloAmbient;
    options_ = 0;
    preferredSampleRate_ = 0.0;
    preferredIOBufferDuration_ = 0.0;
    active_.store(false);
    route_ = RouteDescription{};
    route_.outputs.push_back({kPortBuiltInSpeaker, "Speaker"});
    for (auto& failure : failures_) {
        failure.clear();
    }
}

} // namespace Platform
