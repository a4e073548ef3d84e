/*
 * Connects the host's audio unit interface to the engine that the audio I/O owns, which is reached
 * through the atomic audioIO_ pointer and checked for null on every use. Initialization builds the
 * buses and the parameter tree from the engine, so initWithAudioIO must store the audio I/O before
 * the base initialization runs. The tree's callbacks, state, presets and editor sizes forward to
 * the engine or the view controller. Work that changes the engine off the render thread holds
 * renderGuard_. The render calls only try that guard, so they output silence instead of waiting.
 */
#include "plugin/audiounit/Lumora_iOS_AudioUnit.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/audio/iAudioEngine.h"
#include "engine/documents/PresetDocFileManager.h"
#include "engine/parameter/ParameterManager.h"
#include "model/core/Lumora_Core.h"
#include "platform/foundation/Log.h"
#include "plugin/audioio/AudioIO_for_iOS_Plugin.h"
#include "plugin/viewcontroller/Lumora_Plugin_AUViewController.h"

using Lumora::AutomationEventType;
using Platform::ParameterAutomationEventType;

Lumora_iOS_AudioUnit::~Lumora_iOS_AudioUnit() = default;

// ---- initialization

bool Lumora_iOS_AudioUnit::initWithAudioIO(Lumora::AudioIO_for_iOS_Plugin* audioIO,
                                           Platform::ComponentDescription const& description, Platform::Error* error) {
    // Without this store first, numOfOutputChannels answers 0 and initialization fails. The
    // release store pairs with the acquire load in audioIO().
    audioIO_.store(audioIO, std::memory_order_release);
    return initWithComponentDescription(description, error);
}

bool Lumora_iOS_AudioUnit::initWithComponentDescription(Platform::ComponentDescription const& description,
                                                        std::uint32_t options, Platform::Error* error) {
    // The base is initialized first; the buses and tree below are only built once it succeeds.
    if (!Platform::AudioUnit::initWithComponentDescription(description, options, error))
        return false;
    unsigned const outputs = numOfOutputChannels();
    // No audio I/O, no engine, or an engine without outputs all give 0 here, and the unit is
    // refused because it would have no output bus.
    if (outputs == 0)
        return false;
    setMaximumFramesToRender(kMaximumFramesToRender);

    // An engine without inputs leaves inputBus_ and inputBuses_ null, and bufferedBus() then falls
    // back to the output bus.
    if (unsigned const inputs = numOfInputChannels(); inputs != 0) {
        inputBus_ = std::make_unique<Lumora::Apple::AudioUnit::BufferedInputBus>();
        // Buses start at kInitialSampleRate; the rate the engine actually runs at is read back
        // from the output bus format in allocateRenderResources.
        if (!inputBus_->init(Platform::AudioFormat{kInitialSampleRate, inputs}))
            return false;
        inputBuses_ = std::make_shared<Platform::AudioUnitBusArray>(
            Platform::AudioUnitBusArray::Type::Input, std::vector{inputBus_->bus()});
    }
    outputBus_ = std::make_unique<Lumora::Apple::AudioUnit::BufferedOutputBus>();
    if (!outputBus_->init(Platform::AudioFormat{kInitialSampleRate, outputs}))
        return false;
    outputBuses_ = std::make_shared<Platform::AudioUnitBusArray>(Platform::AudioUnitBusArray::Type::Output,
                                                                 std::vector{outputBus_->bus()});

    setParameterTree(createParameterTree());

    // The host info objects are created once, but they take the host's blocks again at every
    // allocation.
    hostMusicalContextInfo_ = std::make_shared<HostMusicalContextInfo>();
    hostMusicalContextInfo_->initWithBlock(musicalContextBlock());
    hostTransportStateInfo_ = std::make_shared<HostTransportStateInfo>();
    hostTransportStateInfo_->initWithBlock(transportStateBlock());
    return true;
}

Lumora::iAudioEngine* Lumora_iOS_AudioUnit::engine() const {
    Lumora::AudioIO_for_iOS_Plugin* io = audioIO();
    return io != nullptr ? io->audioEngine() : nullptr;
}

Lumora::Parameter* Lumora_iOS_AudioUnit::parameterAt(Platform::ParameterAddress address) const {
    Lumora::iAudioEngine* e = engine();
    // Addresses above INT32_MAX are refused so the cast to int cannot produce a negative id;
    // 0x80000000, for example, would otherwise become a negative int.
    if (e == nullptr || address > static_cast<Platform::ParameterAddress>(INT32_MAX))
        return nullptr;
    return e->parameterManager().getParameter(static_cast<int>(address));
}

unsigned Lumora_iOS_AudioUnit::numOfInputChannels() const {
    Lumora::iAudioEngine* e = engine();
    return e != nullptr ? e->numOfInputChannels() : 0;
}

unsigned Lumora_iOS_AudioUnit::numOfOutputChannels() const {
    Lumora::iAudioEngine* e = engine();
    return e != nullptr ? e->numOfOutputChannels() : 0;
}

void Lumora_iOS_AudioUnit::audioIOWillBeDestroyed() {
    // Locking waits until a render call that entered the guard returns, so no call still uses the
    // engine once the pointer is null.
    std::lock_guard guard(renderGuard_);
    audioIO_.store(nullptr, std::memory_order_release);
}

// ---- render resources

bool Lumora_iOS_AudioUnit::allocateRenderResources(Platform::Error* error) {
    // If the bus buffer fails, the base allocation below is undone so the unit is never left half
    // allocated.
    if (!Platform::AudioUnit::allocateRenderResources(error))
        return false;
    std::lock_guard guard(renderGuard_);
    if (!bufferedBus().allocateRenderResources(maximumFramesToRender())) {
        if (error != nullptr)
            *error = Platform::Error(Platform::CocoaErrorDomain, Platform::AudioUnitStatus::FormatNotSupported,
                                     "The bus buffer could not be made.");
        Platform::AudioUnit::deallocateRenderResources();
        return false;
    }
    hostMusicalContextInfo_->resetWithBlock(musicalContextBlock());
    hostTransportStateInfo_->resetWithBlock(transportStateBlock());
    // This forces the first render call to poll even a host that polls only on request; otherwise
    // callSync_ would keep its previous answers until that host asks.
    hostSyncPollRequested_ = true;
    hostTime_.store(0, std::memory_order_relaxed);
    // The rate and channel count are fixed while resources exist; render refuses any output list
    // whose buffer count differs from outputChannels_.
    sampleRate_ = static_cast<float>(outputBus_->bus()->format().sampleRate);
    outputChannels_ = outputBus_->bus()->format().channelCount;
    scratch_.reserve(inputBus_ != nullptr ? inputBus_->channelCount() : 0, outputBus_->bus()->format().channelCount);
    if (Lumora::iAudioEngine* e = engine()) {
        // The render block hands the engine cycles of at most this many frames.
        e->setMaximumFramesToRender(std::min(maximumFramesToRender(), kMaximumFramesPerEngineCycle));
        e->allocateRenderResources(sampleRate_);
    }
    return true;
}

void Lumora_iOS_AudioUnit::deallocateRenderResources() {
    {
        // The engine and bus buffers are released under the guard, so a render call cannot be
        // using them. The base deallocation runs after the guard is let go.
        std::lock_guard guard(renderGuard_);
        if (Lumora::iAudioEngine* e = engine())
            e->deallocateRenderResources();
        bufferedBus().deallocateRenderResources();
    }
    Platform::AudioUnit::deallocateRenderResources();
}

void Lumora_iOS_AudioUnit::reset() {
    Platform::AudioUnit::reset();
    // Only the engine's reset is done under the guard; the base reset runs before it, outside the
    // guard.
    std::lock_guard guard(renderGuard_);
    if (Lumora::iAudioEngine* e = engine())
        e->reset();
}

// ---- parameters

std::shared_ptr<Platform::ParameterTree> Lumora_iOS_AudioUnit::createParameterTree() {
    std::vector<std::shared_ptr<Platform::AudioUnitParameter>> children;
    // Without an engine the tree has no children, and every callback below finds no parameter.
    if (Lumora::iAudioEngine* e = engine()) {
        // A copy, so that the host's tree does not depend on later changes of the engine's map.
        Lumora::ParameterManager::ParameterMap const parameters = e->parameterManager().getParameterMap();
        for (auto const& [id, parameter] : parameters) {
            // Negative ids are skipped because they would wrap to huge unsigned addresses. Hidden
            // parameters are also skipped, so parameterAt can still reach a hidden id only if a
            // host sends its address.
            if (parameter == nullptr || id < 0 || parameter->hasOption(Lumora::Parameter::Options::HiddenFromHost))
                continue;
            Platform::AudioUnitParameter::Description d;
            d.identifier = parameter->serializedName();
            d.name = parameter->displayName();
            d.address = static_cast<Platform::ParameterAddress>(id);
            // The host sees only normalized values; all three callbacks below exchange normalized
            // values with the parameter.
            d.minValue = parameter->normalizedMinValue();
            d.maxValue = parameter->normalizedMaxValue();
            d.unit = 0;
            d.flags = kHostParameterFlags;
            auto hostParameter = std::make_shared<Platform::AudioUnitParameter>(std::move(d));
            Platform::ParameterTree::setInitialValue(*hostParameter, parameter->normalizedValue());
            children.push_back(std::move(hostParameter));
        }
    }
    auto tree = Platform::ParameterTree::createTreeWithChildren(std::move(children));

    // The host wrote a value: token Host keeps it from being echoed back.
    tree->setImplementorValueObserver([this](Platform::AudioUnitParameter& hostParameter, float value) {
        // A write to an address with no engine parameter (the engine gone, or the id unknown) is
        // dropped.
        if (Lumora::Parameter* p = parameterAt(hostParameter.address()))
            p->setNormalizedValue(value, Lumora::ParameterObserver::Token::Host, AutomationEventType::None);
    });
    tree->setImplementorValueProvider([this](Platform::AudioUnitParameter const& hostParameter) {
        Lumora::Parameter const* p = parameterAt(hostParameter.address());
        // Without a parameter the host reads 0.
        return p != nullptr ? p->normalizedValue() : 0.0f;
    });
    tree->setImplementorStringFromValueCallback(
        [this](Platform::AudioUnitParameter const& hostParameter, float const* valuePointer) -> std::string {
            // A null pointer means the host asks for the text of the parameter's current value.
            float const value = valuePointer != nullptr ? *valuePointer : hostParameter.value();
            if (Lumora::Parameter const* p = parameterAt(hostParameter.address())) {
                // The host holds normalized values; the parameter's text is of its concrete value.
                return p->displayValue_from(Lumora::Parameter::normalizedToConcreteValue(p->type(), value));
            }
            char text[64];
            // The fallback has zero decimals, so a normalized 0.6 is shown as "1".
            std::snprintf(text, sizeof text, "%.f", static_cast<double>(value));
            return text;
        });
    return tree;
}

void Lumora_iOS_AudioUnit::setParam(Lumora::Parameter const* param, AutomationEventType eventType) {
    auto const& tree = parameterTree();
    // A null parameter, a missing tree, a negative id or an id without a host parameter is ignored
    // without any effect.
    if (param == nullptr || tree == nullptr || param->id() < 0)
        return;
    Platform::AudioUnitParameter* hostParameter =
        tree->parameterWithAddress(static_cast<Platform::ParameterAddress>(param->id()));
    if (hostParameter == nullptr)
        return;
    float const v = param->normalizedValue();
    // The event time is the host time of the last render call, stored by pollHostSync.
    std::uint64_t const time = hostTime();
    // None is a plain set without an automation event. EndGesture sends Release and then sets the
    // value plainly. SetValue sends a Touch and Release pair at the same time, so a single change
    // is recorded as a complete gesture.
    switch (eventType) {
    case AutomationEventType::None:
        hostParameter->setValue(v);
        break;
    case AutomationEventType::BeginGesture:
        hostParameter->setValue(v, 0, time, ParameterAutomationEventType::Touch);
        break;
    case AutomationEventType::UpdateGesture:
        hostParameter->setValue(v, 0, time, ParameterAutomationEventType::Value);
        break;
    case AutomationEventType::EndGesture:
        hostParameter->setValue(v, 0, time, ParameterAutomationEventType::Release);
        hostParameter->setValue(v);
        break;
    case AutomationEventType::SetValue:
        hostParameter->setValue(v, 0, time, ParameterAutomationEventType::Touch);
        hostParameter->setValue(v, 0, time, ParameterAutomationEventType::Release);
        break;
    default:
        break;
    }
}

Lumora_iOS_AudioUnit::ParameterBlocksHold Lumora_iOS_AudioUnit::holdParameterBlocks() const {
    auto controller = auVwCtrlr();
    std::shared_ptr<Lumora_Core> core = controller ? controller->core() : nullptr;
    // Without a view controller or core, the lock owns nothing and the hold guards nothing.
    // Otherwise the lock is held until the caller's hold is destroyed.
    auto lock = core ? core->lockParameterBlocks() : std::unique_lock<std::mutex>();
    return ParameterBlocksHold{std::move(core), std::move(lock)};
}

void Lumora_iOS_AudioUnit::echoParam(int parameterId, AutomationEventType eventType) {
    // A request for a new unit may be making the parameter blocks anew on a host thread: the
    // parameter found here must stay alive until the host was told.
    ParameterBlocksHold const blocks = holdParameterBlocks();
    // The engine is looked up only after the hold is taken, so the audio I/O cannot be freed in
    // between.
    Lumora::iAudioEngine* e = engine();
    if (e == nullptr)
        return;
    // getParameter may return null for an id the engine no longer has; setParam ignores that.
    setParam(e->parameterManager().getParameter(parameterId), eventType);
}

std::vector<Platform::ParameterAddress> Lumora_iOS_AudioUnit::parametersForOverviewWithCount(std::int64_t count) {
    Lumora::iAudioEngine* e = engine();
    // Without an engine or any important parameters, the base decides the overview.
    if (e == nullptr || e->parameterManager().importantParameters().empty())
        return Platform::AudioUnit::parametersForOverviewWithCount(count);
    std::vector<int> const& ids = e->parameterManager().importantParameters();
    // A negative count gives 0 addresses. With 5 important ids, a count of 3 gives the first 3 and
    // a count of 10 gives all 5.
    std::size_t const n = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), ids.size());
    std::vector<Platform::ParameterAddress> addresses;
    for (std::size_t i = 0; i < n; ++i)
        addresses.push_back(static_cast<Platform::ParameterAddress>(ids[i]));
    return addresses;
}

// ---- editor views

std::vector<std::size_t> Lumora_iOS_AudioUnit::supportedViewConfigurations(
    std::vector<Platform::AudioUnitViewConfiguration> const& available) {
    // The view controller is held weakly, so it may already be gone here.
    if (auto controller = auVwCtrlr())
        return controller->supportedViewConfigurations(available);
    return Platform::AudioUnit::supportedViewConfigurations(available);
}

void Lumora_iOS_AudioUnit::selectViewConfiguration(Platform::AudioUnitViewConfiguration const& configuration) {
    if (auto controller = auVwCtrlr())
        controller->selectViewConfiguration(configuration);
}

// ---- state

Platform::Dictionary Lumora_iOS_AudioUnit::fullState() {
    Platform::Dictionary state;
    if (Lumora::iAudioEngine* e = engine())
        state[kStateKey] = Platform::Value(e->serialize(Lumora::SerializeWhat::FullState, Lumora::SerializeWhere::PluginHostState));
    // emplace does not overwrite, so a base entry under kStateKey cannot replace the engine's
    // state.
    for (auto& [key, value] : Platform::AudioUnit::fullState())
        state.emplace(key, std::move(value));
    return state;
}

void Lumora_iOS_AudioUnit::setFullState(Platform::Dictionary const* state) {
    if (state != nullptr) {
        // When the key is present, the base restore is skipped even if restoreState fails.
        if (auto found = state->find(kStateKey); found != state->end()) {
            restoreState(found->second);
            return;
        }
    }
    Platform::AudioUnit::setFullState(state);
}

bool Lumora_iOS_AudioUnit::restoreState(Platform::Value const& value) {
    // A value that is neither string nor data has size 0, leaves text empty, and fails with the
    // log line below.
    std::size_t const size = value.string() != nullptr ? value.string()->size()
                             : value.data() != nullptr  ? value.data()->size()
                                                        : 0;
    // The size is checked before anything is copied, so an oversized value is never duplicated
    // into text.
    if (size > kMaximumStateBytes) {
        Platform::log("ERROR: setFullState (LumoraData of " + std::to_string(size) + " bytes, more than " +
                      std::to_string(kMaximumStateBytes) + ")");
        return false;
    }
    std::string text;
    if (value.string() != nullptr) {
        text = *value.string();
    } else if (value.data() != nullptr) {
        text.assign(value.data()->begin(), value.data()->end());
    }
    bool restored = false;
    if (Lumora::iAudioEngine* e = engine(); e != nullptr && !text.empty()) {
        // The whole restore happens between two render calls, never under one.
        std::lock_guard guard(renderGuard_);
        // A deserialize that throws counts as unreadable; the guard is released as the scope ends
        // either way.
        try {
            restored = e->deserialize(Lumora::SerializeWhat::FullState, text, Lumora::SerializeWhere::PluginHostState);
        } catch (std::exception const&) {
            restored = false;
        }
    }
    if (!restored)
        Platform::log("ERROR: setFullState (LumoraData is not a readable state)");
    return restored;
}

// ---- presets

std::vector<Platform::AudioUnitPreset> Lumora_iOS_AudioUnit::factoryPresets() {
    std::vector<Platform::AudioUnitPreset> presets;
    Lumora::iAudioEngine* e = engine();
    Lumora::PresetDocFileManager* manager = e != nullptr ? e->soundPresetFileManager() : nullptr;
    if (manager == nullptr)
        return presets;
    std::vector<Lumora::PresetDocFileManager::Item> const items = manager->factoryPrisetListForAUHost();
    // A preset's number is its index in the host list and its name is the item's stem;
    // loadFactoryPreset depends on both.
    for (std::size_t i = 0; i < items.size(); ++i)
        presets.push_back(Platform::AudioUnitPreset{static_cast<std::int64_t>(i), items[i].stem()});
    return presets;
}

void Lumora_iOS_AudioUnit::setCurrentPreset(std::optional<Platform::AudioUnitPreset> const& preset) {
    if (preset)
        loadFactoryPreset(*preset);
}

bool Lumora_iOS_AudioUnit::loadFactoryPreset(Platform::AudioUnitPreset const& preset) {
    Lumora::iAudioEngine* e = engine();
    Lumora::PresetDocFileManager* manager = e != nullptr ? e->soundPresetFileManager() : nullptr;
    if (manager == nullptr)
        return false;
    std::vector<Lumora::PresetDocFileManager::Item> const items = manager->factoryPrisetListForAUHost();
    // Number and name must both match the current list, so a preset read before the list changed
    // is refused. For example, number 2 whose stem is now different returns false.
    if (preset.number < 0 || preset.number >= static_cast<std::int64_t>(items.size()) ||
        items[static_cast<std::size_t>(preset.number)].stem() != preset.name) {
        return false;
    }
    bool loaded = false;
    {
        std::lock_guard guard(renderGuard_);
        // Render calls output silence while the preset loads.
        loaded = manager->loadFactoryPrisetForAUHost(static_cast<unsigned>(preset.number));
    }
    // A host that reads the preset back sees the one it chose.
    if (loaded)
        Platform::AudioUnit::setCurrentPreset(preset);
    return loaded;
}

void Lumora_iOS_AudioUnit::takeRenderThreadWork() {
    // The tick may fire while a host thread replaces this unit's audio I/O.
    ParameterBlocksHold const blocks = holdParameterBlocks();
    // Parameter changes are reported before the program loads, and both happen under the same
    // hold.
    if (Lumora::iAudioEngine* e = engine())
        e->parameterManager().reportRenderThreadChanges();
    loadReceivedProgram();
}

bool Lumora_iOS_AudioUnit::programChangeWaiting() const {
    Lumora::iAudioEngine* e = engine();
    // Without an engine, nothing counts as waiting.
    return e != nullptr && e->isProgramChangeReceived();
}

void Lumora_iOS_AudioUnit::loadReceivedProgram() {
    Lumora::iAudioEngine* e = engine();
    // Asked every tick: the render guard is taken only for a program that is waiting.
    if (e == nullptr || !e->isProgramChangeReceived())
        return;
    // The guard is taken only after a program is seen waiting; render calls output silence until
    // loadrecievedProgram returns.
    std::lock_guard guard(renderGuard_);
    e->loadrecievedProgram();
}
