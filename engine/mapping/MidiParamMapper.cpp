/*
 * Maps MIDI control changes (controllers below 120) and channel pressure onto parameters. Each
 * mapping is an Element, owned by raw pointer in elements_ (keyed by parameter id) and listed in
 * keys_ under its MIDI key, sorted so that every channel of one controller lies together.
 * processMessages runs per block on the render thread: it passes each mapped message to process,
 * which may first learn the armed parameter and then lets every matching Element shape the value
 * and set its parameter, with optional pick-up. startLearning prepares the element and table nodes
 * off the render thread, so learning there only moves nodes. Loading builds complete tables
 * outside the lock and swaps them in through replaceElements. Methods lock mutex() themselves even
 * when their caller already holds it.
 */
#include "engine/mapping/MidiParamMapper.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/audio/iAudioEngine.h"
#include "engine/parameter/NumberText.h"
#include "engine/parameter/Parameter.h"
#include "engine/parameter/ParameterManager.h"

namespace Lumora {

namespace {

// Status nibbles with the channel bits cleared: a control change 0xB3 becomes 0xB0.
constexpr int kControlChange = 0xB0;
constexpr int kChannelPressure = 0xD0;
// Controller numbers from here up are MIDI channel mode messages and are never mapped.
constexpr int kFirstChannelModeController = 120;
// Channels are zero-based, so 15 is the sixteenth.
constexpr int kLastChannel = 15;
// Normalized floats are compared in truncated steps of 1/10000, so near-equal values count as
// equal.
constexpr float kPickUpScale = 10000.0f;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer after leading blanks and an optional sign, trailing characters ignored;
// empty when there is no number or it does not fit an int. C locale by construction.
std::optional<int> leadingInt(std::string_view text) {
    char const* first = text.data();
    char const* const last = text.data() + text.size();
    while (first != last && isBlank(*first)) {
        ++first;
    }
    // std::from_chars rejects a leading '+', so it is skipped here; "  +12x" gives 12.
    if (first != last && *first == '+') {
        ++first;
    }
    int value = 0;
    auto const [ptr, ec] = std::from_chars(first, last, value);
    // Out-of-range input such as "99999999999" sets ec and gives nullopt rather than a clamped
    // value.
    if (ec != std::errc() || ptr == first) {
        return std::nullopt;
    }
    return value;
}

// Every separator splits, so "a\t\tb" gives "a", "", "b", and an empty line gives one empty piece.
std::vector<std::string_view> splitAt(std::string_view line, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t const end = line.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(line.substr(start));
            return pieces;
        }
        pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

int truncatedPickUpUnits(float value) {
    // The cast truncates toward zero: 0.12345 becomes 1234.
    return static_cast<int>(value * kPickUpScale);
}

bool isFloatType(Parameter::Type type) {
    return type == Parameter::Type::SFloat || type == Parameter::Type::UFloat;
}

bool isIntegerType(Parameter::Type type) {
    return type == Parameter::Type::SInt || type == Parameter::Type::UInt;
}

} // namespace

// ---- MidiKey

bool MidiParamMapper::MidiKey::isValid(int channel, int status, int number) {
    // Channel pressure accepts any non-negative number; the constructor from a message always
    // gives it 0.
    if (channel < kAnyChannel || channel > kLastChannel || number < 0) {
        return false;
    }
    if (status == kControlChange) {
        return number < kFirstChannelModeController;
    }
    return status == kChannelPressure;
}

// Invalid arguments leave the members at their default initialisers.
MidiParamMapper::MidiKey::MidiKey(int channel, int status, int number) {
    if (isValid(channel, status, number)) {
        channel_ = channel;
        status_ = status;
        number_ = number;
    }
}

MidiParamMapper::MidiKey::MidiKey(MidiMessage const& message) {
    int const statusByte = message.status();
    // System messages (0xF0 and up) keep the whole byte as status and fail isValid, because only
    // 0xB0 and 0xD0 pass.
    bool const channelMessage = statusByte < 0xF0;
    int const channel = channelMessage ? (statusByte & 0x0F) : kAnyChannel;
    int const status = channelMessage ? (statusByte & 0xF0) : statusByte;
    // Example: 0xB3 with data1 7 gives channel 3, status 0xB0, number 7; 0xD5 gives channel 5,
    // status 0xD0, number 0.
    int const number = status == kControlChange ? int(message.data1()) : 0;
    if (isValid(channel, status, number)) {
        channel_ = channel;
        status_ = status;
        number_ = number;
    }
}

// Called on a table key with the incoming message's key: a stored any-channel key matches the
// controller on every channel.
bool MidiParamMapper::MidiKey::matches(MidiKey const& message) const {
    return status_ == message.status_ && number_ == message.number_ &&
           (channel_ == kAnyChannel || channel_ == message.channel_);
}

// Ordering by status, then number, then channel keeps all channels of one controller contiguous,
// which the range search in process relies on.
bool MidiParamMapper::MidiKey::operator<(MidiKey const& other) const {
    if (status_ != other.status_) {
        return status_ < other.status_;
    }
    if (number_ != other.number_) {
        return number_ < other.number_;
    }
    return channel_ < other.channel_;
}

bool MidiParamMapper::MidiKey::operator==(MidiKey const& other) const {
    return channel_ == other.channel_ && status_ == other.status_ && number_ == other.number_;
}

MidiParamMapper::MidiKey MidiParamMapper::MidiSource::midiKey() const {
    return MidiKey(channel(), status(), number());
}

// ---- Element

MidiParamMapper::Element::Element(MidiParamMapper* mapper, int paramID, MidiKey const& key)
    : mapper_(mapper), paramID_(paramID), source_(key, this) {}

// Pick-up: the controller takes the parameter over only once its move passes the parameter's
// value. Floats compare in 1/10000 steps; integers in their concrete units.
bool MidiParamMapper::Element::shouldApplyPickUp(Parameter const& parameter, float x, float y) const {
    // Floats: the parameter must lie between the lowest and highest value the curve takes over the
    // controller's sweep since the last message. Example: last 0.2, now 0.4, linear curve:
    // 2000..4000 units, so a parameter at 0.35 (3500) is picked up.
    Parameter::Type const type = parameter.type();
    if (isFloatType(type)) {
        int const c = truncatedPickUpUnits(parameter.normalizedValue());
        auto const [lo, hi] = shaper_.minmaxInRange(lastPosition_, x);
        return truncatedPickUpUnits(lo) <= c && c <= truncatedPickUpUnits(hi);
    }
    // Other types compare concrete values of the curve at the previous and new positions, so a
    // coarse integer step is caught even when the float sweep would skip it.
    float const p = Parameter::normalizedToConcreteValue(type, shaper_.formula(lastPosition_));
    float const n = Parameter::normalizedToConcreteValue(type, y);
    float const c = parameter.concreteValue();
    return std::min(p, n) <= c && c <= std::max(p, n);
}

void MidiParamMapper::Element::process(MidiMessage const& message, ParameterManager* parameters,
                                       MidiParamMapper const& mapper) {
    Parameter* parameter = parameters ? parameters->getParameter(paramID_) : nullptr;
    if (parameter == nullptr) {
        return;
    }
    int const kind = message.status() & 0xF0;
    // Control changes carry their value in data2; channel pressure carries it in data1. Example:
    // 64 gives x = 64/127 ≈ 0.504.
    int const value = kind == kControlChange ? int(message.data2()) : int(message.data1());
    float const x = std::clamp(float(value) / 127.0f, 0.0f, 1.0f);
    float y = shaper_.formula(x);
    // On the first message there is no earlier position, so the sweep is just the point x and
    // pick-up needs the parameter to sit exactly there.
    if (lastPosition_ < 0.0f) {
        lastPosition_ = x;
    }

    bool apply = true;
    Parameter::Type const type = parameter->type();
    if (mapper.takeOverMode() == TakeOverMode::PickUp) {
        if (isFloatType(type)) {
            int const c = truncatedPickUpUnits(parameter->normalizedValue());
            // A parameter outside the curve's reach could never be crossed, so it is set to the
            // curve's nearest end without waiting for pick-up.
            if (c < truncatedPickUpUnits(shaper_.min())) {
                y = shaper_.min(); // pulled to the nearest value the curve can give
            } else if (c > truncatedPickUpUnits(shaper_.max())) {
                y = shaper_.max();
            } else {
                apply = shouldApplyPickUp(*parameter, x, y);
            }
        } else if (isIntegerType(type)) {
            apply = shouldApplyPickUp(*parameter, x, y);
        }
    }
    // Types that are neither float nor integer are always applied, even in pick-up mode.
    if (apply) {
        parameter->setNormalizedValue(y, Parameter::Token::MidiMapper, AutomationEventType::None);
    }
    // Updated whether or not the value was applied, so the next sweep starts where the controller
    // is now.
    lastPosition_ = x;
}

// ---- MidiParamMapper

MidiParamMapper::MidiParamMapper(iAudioEngine* engine) : engine_(engine) {}

MidiParamMapper::~MidiParamMapper() {
    // Deletes every element through replaceElements.
    initialize();
}

void MidiParamMapper::notify(int notificationID, int param) {
    if (engine_ != nullptr) {
        engine_->didChangeMidiParamMapperStatus(static_cast<iAudioEngine::NotificationID>(notificationID), param);
    }
}

void MidiParamMapper::startLearning(int paramID) {
    // Any negative id disarms learning and is stored as -1.
    int const id = paramID < 0 ? -1 : paramID;
    PreparedLearning prepared;
    // The element and both single-node handles are allocated here, before the lock, so learn can
    // insert them on the render thread without allocating.
    if (id >= 0) {
        prepared.paramID = id;
        prepared.element = std::make_unique<Element>(this, id, MidiKey());
        std::map<int, Element*> elements{{id, prepared.element.get()}};
        prepared.elementEntry = elements.extract(elements.begin());
        KeyTable keys{{MidiKey(), prepared.element.get()}};
        prepared.keyEntry = keys.extract(keys.begin());
    }
    {
        std::lock_guard lock(mutex());
        // After the swap, the local holds the previously prepared nodes, which are freed when it
        // goes out of scope, after the lock is released.
        std::swap(prepared_, prepared);
        learningID_.store(id, std::memory_order_release);
    }
    if (id >= 0) {
        notify(iAudioEngine::MidiLearnStarted, id);
    }
}

void MidiParamMapper::stopLearning() {
    PreparedLearning unused;
    bool wasLearning = false;
    {
        std::lock_guard lock(mutex());
        std::swap(prepared_, unused);
        // The notification is sent only when learning was actually armed.
        wasLearning = learningID_.exchange(-1, std::memory_order_acq_rel) >= 0;
    }
    if (wasLearning) {
        notify(iAudioEngine::MidiLearnStopped, -1);
    }
}

bool MidiParamMapper::learn(int paramID, MidiKey const& key, Math::Shaper1bp const& shaper) {
    if (elements_.find(paramID) == elements_.end()) {
        // Without an element of its own, a parameter can be learned only through the nodes
        // prepared for this same id.
        if (prepared_.paramID != paramID || !prepared_.element) {
            return false;
        }
        // The prepared element goes in under its placeholder key; newElement moves it below.
        prepared_.element.release();
        elements_.insert(std::move(prepared_.elementEntry));
        keys_.insert(std::move(prepared_.keyEntry));
    }
    // The parameter has its element now: newElement re-keys it in place.
    newElement(paramID, key, shaper);
    return true;
}

namespace {

bool isMapped(MidiMessage const& message) {
    int const kind = message.kind();
    return kind == kControlChange || kind == kChannelPressure;
}

} // namespace

void MidiParamMapper::processMessages(MidiBlock const& midi, ParameterManager* parameters) {
    // The render thread never waits for the tables: while another thread holds them (arming
    // learning, loading or saving mappings), the block's controllers wait for the next block.
    std::unique_lock lock(mutex(), std::try_to_lock);
    // Only mapped kinds are kept, and in arrival order, so the next block replays them before its
    // own messages.
    if (!lock.owns_lock()) {
        for (MidiMessage const& message : midi) {
            if (isMapped(message)) {
                deferred_.push_back(message);
            }
        }
        return;
    }
    for (MidiMessage const& message : deferred_) {
        process(message, parameters);
    }
    deferred_.clear();
    for (MidiMessage const& message : midi) {
        if (isMapped(message)) {
            process(message, parameters);
        }
    }
}

void MidiParamMapper::process(MidiMessage const& message, ParameterManager* parameters) {
    std::lock_guard lock(mutex());
    MidiKey const key(message);
    if (!key.isValid()) {
        return;
    }

    int const learning = learningID();
    // Learning happens before the mapping loop, so the message that teaches a controller is also
    // applied at once through the new key.
    if (learning >= 0 && parameters != nullptr) {
        // An armed id that names no parameter leaves the message to the existing mappings.
        if (Parameter const* parameter = parameters->getParameter(learning)) {
            float const mn = parameter->normalizedMinValue();
            float const mx = parameter->normalizedMaxValue();
            // The whole controller range sweeps the parameter's own range linearly.
            Math::Shaper1bp const curve(mn, 0.5f, mn + (mx - mn) * 0.5f, mx);
            // A learned mapping always listens on any channel.
            if (learn(learning, MidiKey(kAnyChannel, key.status(), key.number()), curve)) {
                notify(iAudioEngine::MidiLearnAssigned, learning);
                int expected = learning;
                // Learning is disarmed only if the armed id is still the one just learned.
                if (learningID_.compare_exchange_strong(expected, -1, std::memory_order_acq_rel)) {
                    notify(iAudioEngine::MidiLearnStopped, -1);
                }
            }
        }
    }

    // Keys of one controller lie together, any-channel first.
    auto it = keys_.lower_bound(MidiKey(kAnyChannel, key.status(), key.number()));
    auto const end = keys_.upper_bound(MidiKey(kLastChannel, key.status(), key.number()));
    for (; it != end; ++it) {
        if (it->first.matches(key)) {
            it->second->process(message, parameters, *this);
        }
    }
}

void MidiParamMapper::eraseKeyEntries(Element const* element) {
    // Removes every key entry that points to the element, not just the first.
    for (auto it = keys_.begin(); it != keys_.end();) {
        it = it->second == element ? keys_.erase(it) : std::next(it);
    }
}

// The element's entry is moved to its key, its node reused: nothing is allocated or freed, so
// learning on the render thread may do it.
void MidiParamMapper::remapByMidiKeyChanged(Element* element) {
    for (auto it = keys_.begin(); it != keys_.end(); ++it) {
        if (it->second == element) {
            KeyTable::node_type entry = keys_.extract(it);
            entry.key() = element->source_.midiKey();
            keys_.insert(std::move(entry));
            return;
        }
    }
    // When the element had no key entry, a new node is allocated.
    keys_.emplace(element->source_.midiKey(), element);
}

MidiParamMapper::Element* MidiParamMapper::newElement(int paramID, MidiKey const& key,
                                                      Math::Shaper1bp const& shaper) {
    std::lock_guard lock(mutex());
    Element* element = nullptr;
    auto const found = elements_.find(paramID);
    if (found != elements_.end()) {
        element = found->second;
        // Only the MidiKey part of the source is overwritten; the rest of the source is kept.
        static_cast<MidiKey&>(element->source_) = key;
        remapByMidiKeyChanged(element);
    } else {
        // A new element is allocated and owned by elements_ until it is removed, replaced or the
        // mapper is destroyed.
        element = new Element(this, paramID, key);
        elements_.emplace(paramID, element);
        keys_.emplace(element->source_.midiKey(), element);
    }
    element->shaper_.set(shaper);
    return element;
}

MidiParamMapper::Element* MidiParamMapper::findElement(int paramID) {
    std::lock_guard lock(mutex());
    auto const found = elements_.find(paramID);
    return found == elements_.end() ? nullptr : found->second;
}

int MidiParamMapper::removeElementByParamID(int paramID) {
    std::lock_guard lock(mutex());
    auto const found = elements_.find(paramID);
    if (found == elements_.end()) {
        // Returns how many elements were removed: 0 or 1.
        return 0;
    }
    Element* element = found->second;
    elements_.erase(found);
    eraseKeyEntries(element);
    delete element;
    return 1;
}

void MidiParamMapper::initialize() {
    replaceElements({}, {});
}

// The render thread waits on mutex() for every controller it applies, so the lock is held only for
// the swap: new elements are made before it and the old ones deleted after it.
void MidiParamMapper::replaceElements(std::map<int, Element*> elements, KeyTable keys) {
    {
        std::lock_guard lock(mutex());
        elements_.swap(elements);
        keys_.swap(keys);
    }
    // After the swap, the arguments hold the old tables; their elements are deleted here and their
    // key nodes freed at return, both outside the lock.
    for (auto& [id, element] : elements) {
        delete element;
    }
}

std::size_t MidiParamMapper::numberOfElements() const {
    std::lock_guard lock(mutex());
    return elements_.size();
}

int MidiParamMapper::removeInvalidElements(ParameterManager const* parameters) {
    std::lock_guard lock(mutex());
    int removed = 0;
    for (auto it = elements_.begin(); it != elements_.end();) {
        Element* element = it->second;
        // An element is also dropped when it is filed under another id than its own; a null
        // parameter manager drops every element.
        bool const invalid = !element->source_.isValid() || element->paramID_ != it->first ||
                             parameters == nullptr || parameters->getParameter(element->paramID_) == nullptr;
        if (!invalid) {
            ++it;
            continue;
        }
        it = elements_.erase(it);
        eraseKeyEntries(element);
        delete element;
        ++removed;
    }
    return removed;
}

std::string MidiParamMapper::serialize(ParameterManager const* parameters) {
    std::lock_guard lock(mutex());
    std::string text;
    // Without a parameter manager, no name can be written, so the text is empty.
    if (parameters == nullptr) {
        return text;
    }
    for (auto const& [id, element] : elements_) {
        Parameter const* parameter = parameters->getParameter(id);
        MidiKey const key = element->source_.midiKey();
        if (parameter == nullptr || !key.isValid()) {
            continue;
        }
        Math::Shaper1bp const& curve = element->shaper_;
        // One line per mapping: the name, channel, status and number, then the curve's yL, xC, yC
        // and yR, each tab-separated.
        text += parameter->serializedName();
        for (int field : {key.channel(), key.status(), key.number()}) {
            text += '\t';
            text += std::to_string(field);
        }
        for (float value : {curve.yL(), curve.xC(), curve.yC(), curve.yR()}) {
            text += '\t';
            text += NumberText::fixed6(value);
        }
        text += '\n';
    }
    return text;
}

bool MidiParamMapper::deserialize(std::string const& text, ParameterManager const* parameters) {
    // A text without mappings replaces them all with none, as every other part of a state is replaced.
    std::map<int, Element*> elements;
    KeyTable keys;
    int errors = 0;
    std::string_view const all(text);
    std::size_t start = 0;
    // A final line without '\n' is still read, and a trailing '\n' ends the loop without adding an
    // empty line.
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        std::string_view const line = all.substr(start, end - start);
        start = end + 1;

        // Fewer than four fields, an unknown name or an unreadable number counts as an error, and
        // the line is skipped.
        std::vector<std::string_view> const fields = splitAt(line, '\t');
        Parameter const* parameter =
            fields.size() >= 4 && parameters ? parameters->getParameter(std::string(fields[0])) : nullptr;
        std::optional<int> const channel = fields.size() >= 4 ? leadingInt(fields[1]) : std::nullopt;
        std::optional<int> const status = fields.size() >= 4 ? leadingInt(fields[2]) : std::nullopt;
        std::optional<int> const number = fields.size() >= 4 ? leadingInt(fields[3]) : std::nullopt;
        if (parameter == nullptr || !channel || !status || !number) {
            ++errors;
            continue;
        }
        if (!MidiKey::isValid(*channel, *status, *number)) {
            continue; // dropped without counting as an error
        }
        Math::Shaper1bp curve;
        // Only a line with exactly eight fields sets the curve; any other count of four or more
        // keeps the default curve.
        if (fields.size() == 8) {
            std::optional<float> values[4];
            for (int i = 0; i < 4; ++i) {
                values[i] = NumberText::leadingFloat(fields[std::size_t(4 + i)]);
            }
            if (!values[0] || !values[1] || !values[2] || !values[3]) {
                ++errors;
                continue;
            }
            curve = Math::Shaper1bp(*values[0], *values[1], *values[2], *values[3]);
        }
        // A later line for the same parameter re-keys its element, as learning it again would.
        MidiKey const key(*channel, *status, *number);
        Element*& element = elements[parameter->id()];
        if (element == nullptr) {
            element = new Element(this, parameter->id(), key);
        } else {
            static_cast<MidiKey&>(element->source_) = key;
            // The old key entries of a re-keyed element are removed, so each element keeps only
            // its latest key.
            for (auto it = keys.begin(); it != keys.end();) {
                it = it->second == element ? keys.erase(it) : std::next(it);
            }
        }
        element->shaper_.set(curve);
        keys.emplace(element->source_.midiKey(), element);
    }
    // The lines that did parse are installed even when some lines failed.
    replaceElements(std::move(elements), std::move(keys));
    // Empty text installs no mappings and still answers false, as does any counted error.
    return !text.empty() && errors == 0;
}

} // namespace Lumora
