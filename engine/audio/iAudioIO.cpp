/*
 * Passes an audio shell's lifecycle and render cycles on to its engine. Construction registers for
 * parameter changes, didConstructSubClass then attaches the finished object, and detachFromEngine
 * undoes both before destruction. Every step first checks the engine pointer, which the engine
 * clears when it is destroyed, so a late call does nothing or answers an empty block.
 */
#include "engine/audio/iAudioIO.h"

#include "engine/audio/iAudioEngine.h"
#include "engine/parameter/ParameterManager.h"

namespace Lumora {

namespace {
// Answered by a render call that comes after the engine is gone.
const MidiBlock kNoMidi(0);
} // namespace

iAudioIO::iAudioIO(iAudioEngine* e) : engine(e) {
    if (engine != nullptr) {
        engine->parameterManager().addObserver(this);
    }
}

iAudioIO::~iAudioIO() { detachFromEngine(); }

// Removing the parameter observer before announcing the destruction keeps parameter changes from
// arriving once the engine has let go of this object.
void iAudioIO::detachFromEngine() {
    if (engine != nullptr) {
        engine->parameterManager().removeObserver(this);
        engine->audioIOWillBeDestroyed(this);
    }
}

void iAudioIO::didConstructSubClass(iAudioIO* self) {
    if (engine != nullptr) {
        engine->initialize_callFrom_AudioIO(self);
    }
}

const MidiBlock& iAudioIO::renderBlock(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                                       unsigned frames, float sampleRate, const MidiBlock& midi,
                                       const SyncInformation& sync) {
    // kNoMidi is static, so the returned reference stays valid after the engine is gone.
    if (engine == nullptr) {
        return kNoMidi;
    }
    return engine->renderBlock_callFrom_AudioIO(inputs, outputs, frames, sampleRate, midi, sync);
}

const MidiBlock& iAudioIO::renderBlock(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                                       unsigned frames, float sampleRate, const MidiMessageRing& midi,
                                       const SyncInformation& sync) {
    if (engine == nullptr) {
        return kNoMidi;
    }
    return engine->renderBlock_callFrom_AudioIO(inputs, outputs, frames, sampleRate, midi, sync);
}

} // namespace Lumora
