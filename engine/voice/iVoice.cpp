/*
 * Implements the note life cycle of a voice. noteOn starts the gate and the glide and picks the
 * voicing for onNoteOn. keyUp, holdPedal and forceRelease decide when a release reaches onNoteOff,
 * and kill returns the voice to idle. Channel buffers change size only through
 * fitChannels/growChannels or reserveFrames, and each of these ends in trackChannels, so the
 * pointers handed to the subclass and the shortest size stay current. Fades scale the channels in
 * place and pick up from fadeDone_ in the next block.
 */
#include "engine/voice/iVoice.h"

#include <algorithm>
#include <cmath>

#include "engine/instrument/iInstrument.h"
#include "engine/math/SmoothStep.h"
#include "engine/voice/ReserveExactly.h"
#include "platform/vdsp/Vdsp.h"

namespace Lumora {

iVoice::iVoice(const iSynthAudioEngine* engine, unsigned numInputs, unsigned numOutputs)
    : engine_(engine),
      channels_(numOutputs),
      channelPointers_(numOutputs, nullptr),
      numInputs_(numInputs),
      numOutputs_(numOutputs),
      glide_(std::make_unique<Portamentor>()) {
    // With no output channels channelFrames_ stays at the maximum, so fitChannels never asks to
    // grow; otherwise the empty channels give 0.
    trackChannels();
}

iVoice::~iVoice() = default;

void iVoice::onAllocateRenderResources(iInstrument*, float) {}
void iVoice::onDeallocateRenderResources(iInstrument*) {}
void iVoice::onReset(iInstrument*) {}

void iVoice::noteOn(iInstrument* instrument, bool retrigger, bool overlap, int fromNote, int note,
                    int velocity, int pressure) {
    keyDown_ = true;
    setState(StateNoteOn);
    note_.note = note;
    note_.velocity = velocity;
    note_.pressure = pressure;
    // The note changed, so a landing recorded at the same stamp must not let the next block skip
    // working out the new target.
    forgetLanding();

    // In legato glide mode only a note that overlaps a sounding one glides.
    if (instrument->portamentoMode() == iInstrument::PORTAMENTO_LEGATO && !overlap) {
        glide_->disable();
    } else {
        // The glide starts at fromNote's frequency and moves towards the new note's target block
        // by block.
        glide_->start(Portamentor::coefficientFor(instrument->portamento()),
                      instrument->noteNumberToHz(fromNote));
    }

    VoicingType voicing = VoicingType::NewNote;
    // Not retriggered gives NewNote. Retriggered gives Legato only when it overlaps a sounding
    // note in MonoLegato mode, and Retrigger otherwise.
    if (retrigger) {
        voicing = overlap && instrument->monoMode() == iInstrument::monoMode_t::MonoLegato
                      ? VoicingType::Legato
                      : VoicingType::Retrigger;
    }
    onNoteOn(instrument, voicing, fromNote, note, velocity, pressure);
}

void iVoice::release(iInstrument* instrument, int note, int velocity, int pressure) {
    setState(StateNoteOff);
    onNoteOff(instrument, note, velocity, pressure);
}

bool iVoice::keyUp(iInstrument* instrument, int note, int velocity, int pressure) {
    keyDown_ = false;
    // A key that goes up while the pedal is down is remembered, so that holdPedal can release the
    // voice when the pedal lifts.
    releasePending_ = pedal_;
    if (pedal_) {
        return false;
    }
    release(instrument, note, velocity, pressure);
    return true;
}

void iVoice::forceRelease(iInstrument* instrument) {
    keyDown_ = false;
    // The note -1 tells onNoteOff that this release belongs to no key. The pedal state is cleared
    // only after the release.
    release(instrument, -1, 0, 0);
    pedal_ = false;
    releasePending_ = false;
}

void iVoice::holdPedal(iInstrument* instrument, bool down) {
    pedal_ = down;
    // Pedal down, or pedal up with nothing pending, changes nothing more.
    if (down || !releasePending_) {
        return;
    }
    releasePending_ = false;
    // A key pressed again while the pedal was held keeps the voice sounding when the pedal lifts.
    if (!keyDown_) {
        release(instrument, note_.note, 0, note_.pressure);
    }
}

// Besides the note, kill also forgets the glide's landing, the pedal, any pending release and any
// fade in progress.
void iVoice::kill() {
    note_.note = -1;
    note_.velocity = 0;
    note_.frequency = 0.0f;
    note_.pressure = 0;
    forgetLanding();
    keyDown_ = false;
    pedal_ = false;
    releasePending_ = false;
    fadeLength_ = 0;
    fadeDone_ = 0;
    setState(StateOff);
    onKill();
}

void iVoice::trackPitch() {
    pitchFrequency_ = note_.frequency;
    // Turns a frequency into a MIDI note number: 440 Hz gives 69 and 880 Hz gives 81.
    // pitchFrequency_ lets followGlide skip this log2 while the frequency stays the same.
    note_.pitch = 69.0f + 12.0f * std::log2(note_.frequency / 440.0f);
}

void iVoice::renderSilence(unsigned frames) {
    // Clears each channel's whole buffer, not just frames samples, so nothing stale lies past the
    // block either.
    fitChannels(frames);
    for (auto& channel : channels_) {
        Platform::Vdsp::clear(channel.data(), channel.size());
    }
}

// The fade of one block, begun and ended in it.
void iVoice::fadeout(unsigned frames) {
    // A fade of exactly this block's length. It is reset afterwards, so isFading is false again.
    beginFade(frames);
    continueFade(frames);
    fadeLength_ = 0;
    fadeDone_ = 0;
}

void iVoice::beginFade(unsigned frames, FadeShape shape) {
    fadeLength_ = frames;
    fadeDone_ = 0;
    fadeShape_ = shape;
}

namespace {

// Sample k of an S-curve fade of length samples has the gain S(1 - k / length), as sample k of a
// straight one has 1 - k / length; x holds the fade's samples from done on.
void sCurveMultiply(float* x, unsigned n, unsigned done, unsigned length) {
    // Example: with length 4, done 1 and n 2, the gains are smoothStep(0.75) and smoothStep(0.5).
    const float scale = 1.0f / static_cast<float>(length);
    for (unsigned i = 0; i < n; ++i) {
        x[i] *= Math::smoothStep(1.0f - static_cast<float>(done + i) * scale);
    }
}

} // namespace

bool iVoice::continueFade(unsigned frames) {
    // Clamped at 0 once the fade is done, or when none was begun, so ramped is then 0 and the
    // whole block is silenced.
    const unsigned left = fadeLength_ > fadeDone_ ? fadeLength_ - fadeDone_ : 0u;
    const unsigned ramped = std::min(frames, left);
    // The ramp of the whole fade, taken up where the last block left it: from 1 at its first
    // sample down by 1/length per sample.
    const float step = -1.0f / static_cast<float>(fadeLength_ > 1 ? fadeLength_ : 1u);
    const float start = 1.0f + static_cast<float>(fadeDone_) * step;
    // Grows the channels before they are touched, so every channel holds frames samples even when
    // it was shorter.
    fitChannels(frames);
    for (auto& channel : channels_) {
        if (fadeLength_ <= 1) {
            std::fill_n(channel.data(), ramped, 0.0f);
        } else if (fadeShape_ == FadeShape::SCurve) {
            sCurveMultiply(channel.data(), ramped, fadeDone_, fadeLength_);
        } else {
            Platform::Vdsp::rampMultiply(channel.data(), start, step, channel.data(), ramped);
        }
        // Samples past the fade's end become silence, in this block and in every later one.
        std::fill(channel.begin() + ramped, channel.begin() + frames, 0.0f);
    }
    fadeDone_ += ramped;
    // With length 0 this is true at once.
    return fadeDone_ >= fadeLength_;
}

void iVoice::reserveFrames(unsigned frames) {
    for (auto& channel : channels_) {
        reserveExactly(channel, frames);
    }
    // Reserving can move a buffer, so the pointers handed to the subclass are taken again.
    trackChannels();
}

void iVoice::growChannels(unsigned frames) {
    for (auto& channel : channels_) {
        if (channel.size() < frames) {
            // Buffers only grow here and never shrink, so a shorter block keeps its longer buffer.
            channel.resize(frames);
        }
    }
    trackChannels();
}

void iVoice::trackChannels() {
    // Starts at the maximum so that the minimum over the channels works; with no channels it stays
    // there.
    channelFrames_ = std::numeric_limits<size_t>::max();
    for (size_t c = 0; c < channels_.size(); ++c) {
        channelPointers_[c] = channels_[c].data();
        channelFrames_ = std::min(channelFrames_, channels_[c].size());
    }
}

} // namespace Lumora
