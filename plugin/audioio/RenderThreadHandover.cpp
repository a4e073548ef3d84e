/*
 * Keeps a weak reference to the audio unit, and on each main-thread tick hands it the work that
 * render calls left, if the unit still exists.
 */
#include "plugin/audioio/RenderThreadHandover.h"

#include "plugin/audiounit/Lumora_iOS_AudioUnit.h"

namespace Lumora {

void RenderThreadHandover::setAudioUnit(std::weak_ptr<Lumora_iOS_AudioUnit> unit) {
    std::lock_guard lock(unitLock_);
    unit_ = std::move(unit);
}

void RenderThreadHandover::handOver() {
    std::shared_ptr<Lumora_iOS_AudioUnit> unit;
    {
        std::lock_guard lock(unitLock_);
        // Locking yields a strong reference that keeps the unit alive through the call below,
        // which runs after unitLock_ is released.
        unit = unit_.lock();
    }
    if (unit != nullptr)
        unit->takeRenderThreadWork();
}

} // namespace Lumora
