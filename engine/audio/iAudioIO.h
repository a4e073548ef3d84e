#pragma once

#include <cstdint>
#include <vector>

#include <boost/noncopyable.hpp>

#include "engine/audio/SyncInformation.h"
#include "engine/midi/MidiBlock.h"
#include "engine/midi/MidiMessage.h"
#include "engine/midi/MidiMessageRing.h"
#include "engine/parameter/ParameterObserver.h"

namespace Lumora {

class iAudioEngine;

// What a shell attaches to an engine to drive its render cycle. It observes every parameter
// change of the engine and answers the model's questions about synchronisation.
class iAudioIO : public ParameterObserver, private boost::noncopyable {
public:
    // Registers this object as an observer of the engine's parameters.
    explicit iAudioIO(iAudioEngine* engine);
    // Unregisters and detaches itself, unless the engine is already gone.
    ~iAudioIO() override;

    void didChangeParam(const Parameter* param, Token token, AutomationEventType event) override = 0;
    virtual bool isPlugin() const = 0;
    virtual SyncMethod syncMethod() const = 0;
    virtual void setSyncMethod(SyncMethod method) = 0;
    virtual bool canProposeBpm() const = 0;
    virtual void proposeBpm(double bpm) = 0;

    // One render cycle of the engine; answers its processed MIDI, valid until the next call.
    const MidiBlock& renderBlock(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                                 unsigned frames, float sampleRate, const MidiBlock& midi,
                                 const SyncInformation& sync);
    // The same over a ring's messages (what a shell's render thread fills without allocating).
    const MidiBlock& renderBlock(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                                 unsigned frames, float sampleRate, const MidiMessageRing& midi,
                                 const SyncInformation& sync);

    iAudioEngine* audioEngine() const { return engine; }

protected:
    // The last step of a concrete class's constructor: attaches the complete object to the
    // engine, which then creates its master parameters.
    void didConstructSubClass(iAudioIO* self);
    // The first step of a concrete class's destructor, while the object is still whole: no
    // parameter change reaches it and the engine no longer hands it out after this returns,
    // and the calls already under way have ended. Other threads (the model's tick, a host
    // replacing its audio I/O) could otherwise call it halfway through its destruction.
    void detachFromEngine();

    iAudioEngine* engine;

private:
    friend class iAudioEngine;
    void engineWillBeDestroyed() { engine = nullptr; }
};

// The plug-in's audio I/O interface; it adds nothing.
class iAudioIO_for_Plugin : public iAudioIO {
public:
    explicit iAudioIO_for_Plugin(iAudioEngine* engine) : iAudioIO(engine) {}
};

} // namespace Lumora
