#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/instrument/iInstrument.h"
#include "engine/midi/MidiBlock.h"
#include "engine/midi/MidiMessage.h"
#include "engine/voice/NoteInformation.h"
#include "engine/voice/Portamentor.h"
#include "engine/voice/VoicingType.h"

namespace Lumora {

class Clock;
class iInstrument;
class iSynthAudioEngine;

// The base of a voice: one note at a time. It keeps the note, its gate state and the pedal
// state, glides towards the note's target frequency and hands the subclass one
// NoteInformation per block. Voices live in the allocator's pools and are touched only by
// the render thread (and by the render-resource calls, which never overlap a render call).
class iVoice {
public:
    using NoteInformation = Lumora::NoteInformation;

    // Gate states.
    enum State : int32_t {
        StateOff = 0,
        StateNoteOn = 1,  // note-on in this block
        StateOn = 2,
        StateNoteOff = 3, // note-off in this block
    };

    iVoice(const iSynthAudioEngine* engine, unsigned numInputs, unsigned numOutputs);
    virtual ~iVoice();

    iVoice(const iVoice&) = delete;
    iVoice& operator=(const iVoice&) = delete;

    // Hooks of the render-resource life cycle; empty here.
    virtual void onAllocateRenderResources(iInstrument* instrument, float sampleRate);
    virtual void onDeallocateRenderResources(iInstrument* instrument);
    virtual void onReset(iInstrument* instrument);

    // Renders one block of the note into outputs (the voice's own channel buffers) and answers
    // isActive() as the block leaves it: the allocator asks that of every voice after every block,
    // and the answer from inside the render call spares a second virtual call.
    virtual bool process(iInstrument* instrument, const NoteInformation& note,
                         const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                         unsigned frames, float sampleRate, const Clock& clock,
                         const MidiBlock& midi) = 0;
    // True while the voice still sounds.
    virtual bool isActive() const = 0;
    // Stop at once and reset the modules.
    virtual void onKill() = 0;
    virtual void onNoteOn(iInstrument* instrument, VoicingType voicing, int fromNote, int note,
                          int velocity, int pressure) = 0;
    virtual void onNoteOff(iInstrument* instrument, int note, int velocity, int pressure) = 0;

    // Starts a note. retrigger: the voice is taken over by the mono modes; overlap: another
    // note was sounding when this one started; fromNote: where a glide starts.
    void noteOn(iInstrument* instrument, bool retrigger, bool overlap, int fromNote, int note,
                int velocity, int pressure);
    // The key of the note went up. Answers true when the voice was released now, false when
    // the pedal holds it.
    bool keyUp(iInstrument* instrument, int note, int velocity, int pressure);
    // All notes off: released whatever the pedal, which this voice then forgets.
    void forceRelease(iInstrument* instrument);
    void holdPedal(iInstrument* instrument, bool down);
    // Silences the voice at once and makes it idle.
    void kill();

    // One block: glide, then the subclass renders (or silence when idle); then the gate moves on.
    // Inline (below): the allocator asks it of every voice in every block, and a call of its own,
    // with its frame, cost about as much as the block's bookkeeping. stamp: the instrument's
    // noteFrequencyStamp, which the allocator takes once for the block's voices. Answers isActive()
    // after the block.
    bool process(iInstrument* instrument, const iInstrument::NoteFrequencyStamp& stamp,
                 const std::vector<const float*>& inputs, unsigned frames, float sampleRate, const Clock& clock,
                 const MidiBlock& midi);
    // Multiplies the first frames samples of every channel by a ramp falling from 1 to 1/frames.
    void fadeout(unsigned frames);
    // How a fade falls: along a straight ramp, or along the S-curve Math::smoothStep, whose ends
    // turn no corner (a voice still sounding fades that way without a click).
    enum class FadeShape { Straight, SCurve };
    // A fade of length frames that may run over several blocks: each continueFade multiplies the
    // first frames samples of every channel by the next stretch of a gain falling from 1 towards
    // 0, silences what lies past its end and answers true once the fade has ended. A straight fade
    // over one block of its own length is fadeout's. kill forgets the fade.
    void beginFade(unsigned frames, FadeShape shape = FadeShape::Straight);
    bool continueFade(unsigned frames);
    bool isFading() const { return fadeLength_ != 0; }

    // Makes every channel buffer able to hold frames samples without allocating later, and no more.
    void reserveFrames(unsigned frames);

    const iSynthAudioEngine* engine() const { return engine_; }
    unsigned numOfInputs() const { return numInputs_; }
    unsigned numOfOutputs() const { return numOutputs_; }
    const std::vector<float>& channel(unsigned i) const { return channels_[i]; }
    // The samples of channel i that the last block rendered.
    const float* output(unsigned i) const { return channelPointers_[i]; }

    int note() const { return note_.note; }
    int velocity() const { return note_.velocity; }
    float frequency() const { return note_.frequency; }
    int pressure() const { return note_.pressure; }
    int state() const { return note_.state; }
    int previousState() const { return note_.previousState; }
    bool isKeyDown() const { return keyDown_; }
    bool isPedalDown() const { return pedal_; }
    bool isReleasePending() const { return releasePending_; }
    const Portamentor& glide() const { return *glide_; }

private:
    void setState(int32_t state) {
        note_.previousState = note_.state;
        note_.state = state;
    }
    // The note number of the frequency, worked out again for a new frequency.
    void trackPitch();
    // The glide's step towards the note's target, and the note number of where it lands.
    void followGlide(float target, unsigned frames, float sampleRate) {
        note_.frequency = glide_->advance(target, frames, sampleRate);
        if (!(note_.frequency == pitchFrequency_)) {
            trackPitch();
        }
        landedOn_ = glide_->landedOn(target);
    }
    // Whether the glide has landed for good on the note's target as the stamp gives it: the same
    // note at the same stamp has the same target, so the step would keep everything as it is.
    bool landedAt(const iInstrument::NoteFrequencyStamp& stamp) const { return stamp == landedStamp_; }
    // No target landed on: no stamp is then landedAt.
    void forgetLanding() {
        landedOn_ = std::numeric_limits<float>::quiet_NaN();
        landedStamp_ = kNoLanding;
    }
    // An idle voice's block: its channels hold silence.
    void renderSilence(unsigned frames);
    void release(iInstrument* instrument, int note, int velocity, int pressure);
    // Every channel able to hold frames samples: checked once per block against the shortest.
    void fitChannels(unsigned frames) {
        if (frames > channelFrames_) {
            growChannels(frames);
        }
    }
    void growChannels(unsigned frames);
    // After any change of a channel's size: the pointers and the shortest size follow it.
    void trackChannels();

    const iSynthAudioEngine* engine_;
    std::vector<std::vector<float>> channels_;
    std::vector<float*> channelPointers_;
    // Samples the shortest channel holds.
    size_t channelFrames_ = 0;
    unsigned numInputs_;
    unsigned numOutputs_;
    // The note, its velocity, glided frequency and note number of that frequency, its pressure and
    // its gate states: kept as the record the subclass is handed, so that a block hands it as it
    // stands (its frequencyProvider stays null).
    NoteInformation note_;
    // The frequency note_.pitch was worked out for (NaN: none yet).
    float pitchFrequency_ = std::numeric_limits<float>::quiet_NaN();
    // The target the glide has landed on for good (NaN: none): while the note's target stays there,
    // each step would keep the frequency, and so its note number, exactly as they are.
    float landedOn_ = std::numeric_limits<float>::quiet_NaN();
    // The note frequencies' stamp that target was worked out at, or kNoLanding while there is none, so
    // that a block asks the stamp alone: a count of setting changes never reaches it.
    static constexpr iInstrument::NoteFrequencyStamp kNoLanding{~std::uint64_t{0}, 0};
    iInstrument::NoteFrequencyStamp landedStamp_ = kNoLanding;
    bool keyDown_ = false;
    bool pedal_ = false;
    bool releasePending_ = false;
    // The fade in progress (length 0: none) and the frames of it already rendered.
    unsigned fadeLength_ = 0;
    unsigned fadeDone_ = 0;
    FadeShape fadeShape_ = FadeShape::Straight;
    std::unique_ptr<Portamentor> glide_;
};

inline bool iVoice::process(iInstrument* instrument, const iInstrument::NoteFrequencyStamp& stamp,
                            const std::vector<const float*>& inputs, unsigned frames, float sampleRate,
                            const Clock& clock, const MidiBlock& midi) {
    bool active = false;
    if (note_.note >= 0) {
        // The glide steps once per block, by as much as the time the block covers: a host's block
        // length, or its splitting of blocks at events, does not change how long a glide takes. A
        // glide landed for good needs not even its target while the stamp stands.
        if (!landedAt(stamp)) {
            const float target = instrument->noteNumberToHz(note_.note);
            if (!(target == landedOn_)) {
                followGlide(target, frames, sampleRate);
            }
            landedStamp_ = landedOn_ == landedOn_ ? stamp : kNoLanding;
        }
        fitChannels(frames);
        active = process(instrument, note_, inputs, channelPointers_, frames, sampleRate, clock, midi);
    } else {
        renderSilence(frames);
        active = isActive();
    }

    // The gate moves on: a note-on block becomes "on", a note-off block becomes "off". The states of
    // a block with a gate change are the odd ones, each one below the state it becomes (modulo 4): the
    // usual block, which changes nothing, is then one test.
    static_assert(StateNoteOn % 2 == 1 && StateNoteOff % 2 == 1 && StateOn % 2 == 0 && StateOff % 2 == 0);
    static_assert(((StateNoteOn + 1) & 3) == StateOn && ((StateNoteOff + 1) & 3) == StateOff);
    if ((note_.state & 1) != 0) {
        setState((note_.state + 1) & 3);
    } else {
        note_.previousState = note_.state;
    }
    return active;
}

} // namespace Lumora
