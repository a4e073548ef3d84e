/*
 * Keeps this engine's parameters by id and fans each reported change out to the observers.
 * Parameters register and unregister themselves through the friend functions. A change made inside
 * a render call is only marked in renderThreadChanges_, and the main thread later passes it on
 * through reportRenderThreadChanges. The subclass hook didChangeParam runs before the observers,
 * and only the observer walk holds observerLock_.
 */
#include "engine/parameter/ParameterManager.h"

namespace Lumora {

ParameterManager::ParameterManager(const std::string& name, int version,
                                   ParameterConverter* converter)
    : name_(name), version_(version), converter_(converter) {}

// Parameters outlive their manager in some tables: let them know it is gone, so that their
// destructors and later changes leave it alone.
ParameterManager::~ParameterManager() {
    for (auto& [id, param] : parameters_) {
        // This release store pairs with the acquire load in Parameter::manager(), so a parameter
        // that reads null never touches a destroyed manager.
        param->manager_.store(nullptr, std::memory_order_release);
    }
}

void ParameterManager::addObserver(ParameterObserver* observer) {
    // The same lock guards the fan-out in didChangeParam_callFrom_parameter, so the set never
    // changes while the observers are being walked.
    std::lock_guard lock(observerLock_);
    observers_.insert(observer);
}

void ParameterManager::removeObserver(ParameterObserver* observer) {
    std::lock_guard lock(observerLock_);
    observers_.erase(observer);
}

Parameter* ParameterManager::getParameter(int id) {
    auto it = parameters_.find(id);
    return it == parameters_.end() ? nullptr : it->second;
}

const Parameter* ParameterManager::getParameter(int id) const {
    auto it = parameters_.find(id);
    return it == parameters_.end() ? nullptr : it->second;
}

Parameter* ParameterManager::getParameter(const std::string& key) {
    // This is a linear walk in ascending id, so the first matching parameter wins when names are
    // shared; reading a whole text uses the sorted name index instead.
    for (auto& [id, param] : parameters_) {
        if (param->isSupportedSerializedName(key)) {
            return param;
        }
    }
    return nullptr;
}

const Parameter* ParameterManager::getParameter(const std::string& key) const {
    for (const auto& [id, param] : parameters_) {
        if (param->serializedName() == key) {
            return param;
        }
    }
    return nullptr;
}

void ParameterManager::setImportantParameters(std::initializer_list<int> ids) {
    // Replaces any earlier list and keeps the given order and any duplicates.
    importantIds_.assign(ids);
}

void ParameterManager::didChangeParam_callFrom_parameter(const Parameter* param, Token token,
                                                         AutomationEventType event) {
    // The hook runs without observerLock_; only the observer walk below takes it.
    didChangeParam(param);
    std::lock_guard lock(observerLock_);
    for (ParameterObserver* observer : observers_) {
        observer->didChangeParam(param, token, event);
    }
}

void ParameterManager::reportRenderThreadChanges() {
    renderThreadChanges_.take([this](int id, Token token, AutomationEventType event) {
        // A parameter unregistered after its change was marked no longer has an entry here, so its
        // change is dropped.
        if (Parameter* param = getParameter(id)) {
            param->reportChange(token, event);
        }
    });
}

void ParameterManager::registerParameter(Parameter* param) {
    // A later parameter with the same id replaces the earlier entry, which is why
    // unregisterParameter checks that the entry is still this one.
    parameters_[param->id()] = param;
}

// A parameter whose id was taken over by a later one leaves that one's entry in place.
void ParameterManager::unregisterParameter(Parameter* param) {
    auto it = parameters_.find(param->id());
    if (it != parameters_.end() && it->second == param) {
        parameters_.erase(it);
    }
}

} // namespace Lumora
