#include "synthesis/voice/effects/Reverb.h"

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "synthesis/dsp/common/PathCrossfade.h"
#include "synthesis/voice/effects/CompactReverb.h"
#include "synthesis/voice/effects/EffectCommon.h"
#include "synthesis/voice/effects/StereoReverb.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

struct Reverb::Implementation {
    int lastType = 0;
    CompactReverb compact;
    StereoReverb stereo;
    // The state of the engine in use.
    SendRest rest;
    // From the compact engine (A) to the stereo one (B) or back: for the glide time after a change
    // of type the engine left runs on, fading out, while the engine taken fades in from silence.
    DSP::PathCrossfade typeFade;
    // The type's value the last block took. A block whose value is the same and whose type is not
    // fading has nothing to select: the type in use is that value's, and aiming the fade at the
    // path it stands on moves nothing. A reset forgets it, as the fade's next aim is then taken at
    // once.
    SettingsKey<1> typeKey;
    // When a block after a rest last looked for a value stored.
    ParameterReads reads;
    // When the last block looked for a value stored, and whether it ran the stereo engine on an open
    // send with the type settled: a block that follows with no value stored since takes the same
    // path, with nothing to select, no rest to look for, and the engine's own settings where they were.
    ParameterReads blockReads;
    bool stereoRunning = false;
    // The output of the engine left, and the fade's weights, while the fade runs.
    std::vector<float> leavingL;
    std::vector<float> leavingR;
    std::vector<float> weights;

    // Runs or rests the engine in use (compact or stereo) for one block. Inlined into the module's
    // run: a call of nine arguments every block is a good part of what it does.
    template <class Engine>
    [[gnu::always_inline]] inline void process(Engine& engine, float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                 float sampleRate, const Parameters::Reverb& parameters, bool silentAndEmpty);
    // The engine in use for this block's settings. On a change of type the engine taken starts
    // from silence; over silent input (silentAndEmpty) the change is taken at once, both cleared.
    void selectType(const Parameters::Reverb& parameters, float sampleRate, bool silentAndEmpty);
    // A block with no value stored since the last read, after one that rested: rests as that one
    // did, if the engine in use holds its rest. Answers whether it did.
    bool restHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                  bool inputsPlusZero);
    // A block while the type's fade runs: both engines on the input, their outputs crossfaded.
    void processBoth(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                     float sampleRate, const Parameters::Reverb& parameters);
};

// A closed send whose ramp has ended feeds exact zeros; once the engine holds nothing (cleared,
// or its wet signal quiet for longer than its lines can hold a sound) its output stays silence.
template <class Engine>
void Reverb::Implementation::process(Engine& engine, float* outL, float* outR, const float* inL, const float* inR,
                                     unsigned frames, float sampleRate, const Parameters::Reverb& p,
                                     bool silentAndEmpty)
{
    const float s = unit(p.send);
    rest.resting = rest.may(!(s * std::fabs(s) != 0.0f) && engine.sendClosed());
    if (rest.resting) {
        // Clear what is left far below hearing, once. The other engine is cleared on a change of type.
        if (!rest.cleared) {
            engine.reset();
            rest.clear();
        }
        engine.rest(outL, outR, inL, inR, frames, sampleRate, p);
        return;
    }
    if (silentAndEmpty) {
        engine.idle(outL, outR, inL, inR, frames, sampleRate, p);
        rest.ran(engine.sendClosed(), frames);
        return;
    }
    engine.process(outL, outR, inL, inR, frames, sampleRate, p);
    rest.ran(engine.sendClosed() && engine.wetQuiet(frames), frames);
    // (The send ending open, gain above 0, it was set above 0: no rest on the same setting.)
    stereoRunning = std::is_same_v<Engine, StereoReverb> && !typeFade.fading() && !engine.sendClosed();
}

Reverb::Reverb() : impl_(std::make_unique<Implementation>()) {}

Reverb::~Reverb() = default;

void Reverb::prepare(float sampleRate, unsigned maxFrames)
{
    sampleRate_ = sampleRate;
    impl_->compact.reserve(maxFrames);
    impl_->stereo.reserve(maxFrames, sampleRate);
    for (std::vector<float>* v : {&impl_->leavingL, &impl_->leavingR, &impl_->weights})
        grow(*v, maxFrames);
}

void Reverb::reset()
{
    impl_->compact.reset();
    impl_->stereo.reset();
    impl_->rest.clear();
    impl_->rest.resting = false;
    impl_->stereoRunning = false;
    // Nothing is left to fade from.
    impl_->typeFade.snapNext();
    impl_->typeKey.forget();
}

bool Reverb::resting() const
{
    return impl_->rest.resting;
}

int Reverb::lastType() const
{
    return impl_->lastType;
}

const CompactReverb& Reverb::compact() const
{
    return impl_->compact;
}

const StereoReverb& Reverb::stereo() const
{
    return impl_->stereo;
}

void Reverb::Implementation::selectType(const Parameters::Reverb& p, float sampleRate, bool silentAndEmpty)
{
    const int type = static_cast<int>(choice(p.type));
    // Every type but 0 is the stereo engine.
    if ((type != 0) != (lastType != 0)) {
        rest.clear();
        rest.resting = false;
        if (silentAndEmpty) {
            compact.reset();
            stereo.reset();
            typeFade.snapNext();
        } else if (!typeFade.fading()) {
            // An old tail is never replayed: the engine taken was cleared when its last fade out
            // ended, or starts cleared now. Taken back while it still fades out, it goes on.
            if (type == 0)
                compact.reset();
            else
                stereo.reset();
        }
    }
    const bool wasFading = typeFade.fading();
    typeFade.aim(type != 0, glideFrames(sampleRate));
    lastType = type;
    // A fade that starts fades the taken engine's input in as well: from silence, a tone entering
    // its lines at once would come out of them as a step.
    if (typeFade.fading() && !wasFading) {
        if (type == 0)
            compact.closeSend();
        else
            stereo.closeSend();
    }
}

// The send (read as the last block read it) closed and the type not fading:
// the block finds the rest as the last one left it (cleared once when it began), and only the
// engine's rest is left to move.
// The output is the input plus +0; where the input already is such a sum, in place, adding +0
// again would change no bit.
bool Reverb::Implementation::restHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                                      bool inputsPlusZero)
{
    if (typeFade.fading())
        return false;
    if (!(lastType == 0 ? compact.holdRest() : stereo.holdRest()))
        return false;
    if (inputsPlusZero && outL == inL && outR == inR)
        return true;
    addSilence(outL, inL, frames);
    addSilence(outR, inR, frames);
    return true;
}

void Reverb::Implementation::processBoth(float* outL, float* outR, const float* inL, const float* inR,
                                         unsigned frames, float sampleRate, const Parameters::Reverb& p)
{
    // The engine left reads the input before the engine taken may overwrite it in place.
    float* l = grow(leavingL, frames);
    float* r = grow(leavingR, frames);
    if (lastType == 0) {
        stereo.process(l, r, inL, inR, frames, sampleRate, p);
        process(compact, outL, outR, inL, inR, frames, sampleRate, p, false);
    } else {
        compact.process(l, r, inL, inR, frames, sampleRate, p);
        process(stereo, outL, outR, inL, inR, frames, sampleRate, p, false);
    }
    float* w = grow(weights, frames);
    typeFade.weights(w, frames);
    // w is the stereo engine's share.
    const bool toStereo = lastType != 0;
    for (auto [out, leaving] : {std::pair{outL, l}, std::pair{outR, r}}) {
        for (unsigned i = 0; i < frames; ++i) {
            const float share = toStereo ? w[i] : 1.0f - w[i];
            if (share != 1.0f)
                out[i] = leaving[i] + (out[i] - leaving[i]) * share;
        }
    }
    // Faded out, the engine left is cleared, so that taking it again replays nothing.
    if (!typeFade.fading()) {
        if (toStereo)
            compact.reset();
        else
            stereo.reset();
    }
}

void Reverb::process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                     const Parameters::Reverb& p, bool inputsPlusZero)
{
    run(outL, outR, inL, inR, frames, sampleRate_, p, false, inputsPlusZero);
}

void Reverb::idle(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                  const Parameters::Reverb& p)
{
    run(outL, outR, inL, inR, frames, sampleRate_, p, true, false);
}

void Reverb::run(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate,
                 const Parameters::Reverb& p, bool silentAndEmpty, bool inputsPlusZero)
{
    if (!p.enabled || !isUsableSampleRate(sampleRate)) {
        impl_->stereoRunning = false;
        passThrough(outL, outR, inL, inR, frames);
        return;
    }
    Implementation& m = *impl_;
    // (A block after a rest, which sent nothing, looks for no value: the block that wakes takes what
    // it finds, and the block after it then finds the generation looked at before the rest.)
    const bool unread = !m.rest.resting && !m.blockReads.due(&p, sampleRate);
    if (m.stereoRunning && unread && !silentAndEmpty &&
        m.stereo.continueBlock(outL, outR, inL, inR, frames, sampleRate)) {
        m.rest.ran(false, frames);
        return;
    }
    m.stereoRunning = false;
    // Only a block after one that rested looks for a store (no store since the last look means none
    // since the values that block read).
    const bool held = m.rest.resting && !m.reads.due(&p, sampleRate) &&
                      m.restHeld(outL, outR, inL, inR, frames, inputsPlusZero);
    if (!held) {
        if (m.typeKey.changed({p.type.normalizedValue()}) || m.typeFade.fading())
            m.selectType(p, sampleRate, silentAndEmpty);
        if (m.typeFade.fading()) {
            m.processBoth(outL, outR, inL, inR, frames, sampleRate, p);
            return;
        }
        if (m.lastType == 0)
            m.process(m.compact, outL, outR, inL, inR, frames, sampleRate, p, silentAndEmpty);
        else
            m.process(m.stereo, outL, outR, inL, inR, frames, sampleRate, p, silentAndEmpty);
    }
    if (silentAndEmpty) {
        m.compact.takeNextSendAtOnce();
        m.stereo.takeNextSendAtOnce();
    }
}

} // namespace Lumora::Corvane::Module
