#pragma once

#include <memory>
#include <mutex>

class Lumora_iOS_AudioUnit;

namespace Lumora {

// What render calls leave for the main thread, handed over at the main thread's tick: the engine's
// parameter changes made inside render calls (a learned controller, a host's parameter event), which
// reach the host as automation, and a received program change, which is loaded. The render thread
// only leaves them in lock-free slots (RenderThreadChanges, the engine's program atomics).
class RenderThreadHandover {
public:
    // Main and host threads: the unit they are handed to.
    void setAudioUnit(std::weak_ptr<Lumora_iOS_AudioUnit> unit);
    // Main thread.
    void handOver();

private:
    std::mutex unitLock_; // never taken on the render thread
    std::weak_ptr<Lumora_iOS_AudioUnit> unit_;
};

} // namespace Lumora
