#include "engine/voice/VoiceAllocator.h"

#include <algorithm>
#include <cmath>

#include "engine/instrument/iInstrument.h"
#include "engine/voice/ReserveExactly.h"
#include "engine/voice/VoiceSum.h"
#include "engine/voice/ZeroFill.h"
#include "engine/voice/iVoice.h"
#include "engine/voice/iVoiceFactory.h"

namespace Lumora {

namespace {

constexpr int32_t kNoteOff = 0x80;
constexpr int32_t kNoteOn = 0x90;
constexpr int32_t kControlChange = 0xB0;
constexpr int32_t kHoldPedal = 64;

} // namespace

VoiceAllocator::VoiceAllocator(const iSynthAudioEngine* engine, const iVoiceFactory* factory,
                               unsigned capacity)
    : engine_(engine),
      factory_(factory),
      voiceCount_(std::max(2 * capacity, 1u)),
      maxPolyphony_(capacity) {
    for (VoicePool* pool : {&active_, &released_, &fading_, &free_}) {
        pool->reserve(voiceCount_);
    }
    rendered_.resize(voiceCount_);
    summed_.resize(voiceCount_);
}

VoiceAllocator::~VoiceAllocator() = default;

void VoiceAllocator::createVoices() {
    if (!allVoices_.empty() || factory_ == nullptr) {
        return;
    }
    allVoices_.reserve(voiceCount_);
    for (unsigned i = 0; i < voiceCount_; ++i) {
        std::shared_ptr<iVoice> voice = factory_->createVoice(engine_);
        voice->reserveFrames(reservedFrames_);
        free_.pushBack(voice.get());
        allVoices_.push_back(std::move(voice));
    }
    sums_.assign(allVoices_.front()->numOfOutputs(), {});
    for (auto& sum : sums_) {
        sum.reserve(reservedFrames_);
    }
    everyVoiceSums_ = std::all_of(allVoices_.begin(), allVoices_.end(), [this](const auto& voice) {
        return voice->numOfOutputs() >= sums_.size();
    });
}

void VoiceAllocator::reserveFrames(unsigned frames) {
    reservedFrames_ = frames;
    for (auto& voice : allVoices_) {
        voice->reserveFrames(frames);
    }
    for (auto& sum : sums_) {
        reserveExactly(sum, frames);
    }
}

bool VoiceAllocator::monoHandlingApplies() const {
    return monoMode() != MonoMode::Poly || maxPolyphony() == 1;
}

void VoiceAllocator::process(iInstrument* instrument, const std::vector<const float*>& inputs,
                             unsigned frames, float sampleRate, const Clock& clock,
                             const MidiBlock& midi) {
    for (const MidiMessage& message : midi) {
        const int note = message.data1();
        switch (message.kind()) {
        case kNoteOff:
            noteOff(instrument, note, message.data2(), instrument->keyPressure(note));
            break;
        case kControlChange:
            if (note == kHoldPedal) {
                holdPedal(instrument, message.data2() != 0);
            }
            break;
        case kNoteOn:
            noteOn(instrument, note, message.data2(), instrument->keyPressure(note));
            break;
        default:
            break;
        }
    }

    renderedCount_ = 0;
    // Most blocks find no voice released or fading: their loops' calls would set up for nothing.
    renderPool(active_, instrument, inputs, frames, sampleRate, clock, midi);
    if (!released_.empty()) {
        renderPool(released_, instrument, inputs, frames, sampleRate, clock, midi);
    }
    if (!fading_.empty()) {
        renderFading(instrument, inputs, frames, sampleRate, clock, midi);
    }
    sumRenderedVoices(frames);
    publishCounts();
}

void VoiceAllocator::renderPool(VoicePool& pool, iInstrument* instrument,
                                const std::vector<const float*>& inputs, unsigned frames,
                                float sampleRate, const Clock& clock,
                                const MidiBlock& midi) {
    const iInstrument::NoteFrequencyStamp stamp = instrument->noteFrequencyStamp();
    // Kept here rather than in the members over the loop: a voice's call could, as far as the
    // compiler knows, move them, and reading them again would cost every voice of every block.
    iVoice** rendered = rendered_.data() + renderedCount_;
    size_t count = pool.size();
    size_t i = 0;
    while (i < count) {
        iVoice* voice = pool.at(i);
        const bool active = voice->process(instrument, stamp, inputs, frames, sampleRate, clock, midi);
        *rendered++ = voice;
        if (active) {
            ++i;
            continue;
        }
        // A voice that fell silent still fades over this block, so that a module reporting
        // "done" a little early cannot click.
        voice->fadeout(frames);
        pool.removeAt(i);
        freeVoice(voice);
        count = pool.size();
    }
    renderedCount_ = static_cast<std::size_t>(rendered - rendered_.data());
}

// A voice taken from its note fades out over the block that follows, but never over less than
// kMinimumFadeSeconds: a host that splits its blocks at its events can hand a block of a frame or
// two, and a voice cut off within it clicks. A fade longer than its first block goes on over the
// next blocks until it has ended. It falls along the S-curve: a straight ramp's corner where it
// leaves the voice's level clicks on a low tone unless it is far longer.
void VoiceAllocator::renderFading(iInstrument* instrument, const std::vector<const float*>& inputs,
                                  unsigned frames, float sampleRate, const Clock& clock,
                                  const MidiBlock& midi) {
    const iInstrument::NoteFrequencyStamp stamp = instrument->noteFrequencyStamp();
    size_t i = 0;
    while (i < fading_.size()) {
        iVoice* voice = fading_.at(i);
        if (!voice->isFading()) {
            voice->beginFade(std::max(frames, minimumFadeFrames(sampleRate)), iVoice::FadeShape::SCurve);
        }
        voice->process(instrument, stamp, inputs, frames, sampleRate, clock, midi);
        rendered_[renderedCount_++] = voice;
        if (!voice->continueFade(frames)) {
            ++i;
            continue;
        }
        fading_.removeAt(i);
        freeVoice(voice);
    }
}

// Whole frames, rounded up; the thousandth of a frame taken off first keeps the rounding of the
// constant from adding a frame where the product is whole: 480 frames at 48 kHz, 441 at 44.1 kHz.
unsigned VoiceAllocator::minimumFadeFrames(float sampleRate) {
    const float frames = std::ceil(sampleRate * kMinimumFadeSeconds - 1.0e-3f);
    return frames > 1.0f && frames < 65536.0f ? static_cast<unsigned>(frames) : 1u;
}

void VoiceAllocator::sumRenderedVoices(unsigned frames) {
    if (renderedCount_ == 0) {
        for (auto& sum : sums_) {
            DSP::zeroFill(sum, frames);
        }
        return;
    }
    for (size_t c = 0; c < sums_.size(); ++c) {
        auto& sum = sums_[c];
        if (sum.size() < frames) {
            sum.resize(frames);
        }
        sumChannel(static_cast<unsigned>(c), sum.data(), frames);
    }
}

// The voices are added one after another in the order they rendered, ((v0 + v1) + v2) + ...
void VoiceAllocator::sumChannel(unsigned c, float* sum, unsigned frames) {
    // A voice renders at most once a block, so summed_ (one place per voice) has room for every
    // channel, written without a growth check per voice.
    const float** channel = summed_.data();
    if (everyVoiceSums_) {
        takeEveryChannel(c);
        sumInOrder(channel, renderedCount_, sum, frames);
        return;
    }
    for (std::size_t k = 0; k < renderedCount_; ++k) {
        const iVoice* voice = rendered_[k];
        // Every rendered voice's channels hold the block: its process or fade made room.
        if (c < voice->numOfOutputs()) {
            *channel++ = voice->output(c);
        }
    }
    sumInOrder(summed_.data(), static_cast<std::size_t>(channel - summed_.data()), sum, frames);
}

void VoiceAllocator::freeVoice(iVoice* voice) {
    voice->kill();
    free_.pushBack(voice);
}

void VoiceAllocator::noteOn(iInstrument* instrument, int note, int velocity, int pressure) {
    const bool overlap = !active_.empty();
    heldKeys_.insert(note);
    if (monoHandlingApplies()) {
        monoNoteOn(instrument, overlap, note, velocity, pressure);
    } else {
        polyNoteOn(instrument, overlap, note, velocity, pressure);
    }
    lastNote_ = note;
    lastVelocity_ = velocity;
    publishCounts();
}

void VoiceAllocator::monoNoteOn(iInstrument* instrument, bool overlap, int note, int velocity,
                                int pressure) {
    iVoice* voice = nullptr;
    if (!active_.empty()) {
        // The mono voice stays where it is, at the front of the active pool.
        voice = active_.popFront();
    } else if (!free_.empty()) {
        voice = free_.popFront();
    } else {
        voice = released_.popFront();
    }
    if (voice == nullptr) {
        return;
    }
    // Every other sounding voice makes way for the one mono voice.
    while (!active_.empty()) {
        fading_.pushBack(active_.popFront());
    }
    while (!released_.empty()) {
        fading_.pushBack(released_.popFront());
    }
    startVoice(instrument, voice, true, overlap, note, velocity, pressure);
}

void VoiceAllocator::polyNoteOn(iInstrument* instrument, bool overlap, int note, int velocity,
                                int pressure) {
    const size_t sounding = active_.size() + released_.size();
    iVoice* voice = nullptr;
    if (sounding < maxPolyphony()) {
        voice = free_.popFront();
        if (voice == nullptr) {
            voice = fading_.popFront();
            if (voice != nullptr) {
                voice->kill();
            }
        }
    } else if (!free_.empty()) {
        // At the limit: the oldest released voice, else the oldest held one, fades out over the
        // next block while a free voice takes the note.
        iVoice* stolen = !released_.empty() ? released_.popFront() : active_.popFront();
        if (stolen == nullptr) {
            return;
        }
        fading_.pushBack(stolen);
        voice = free_.popFront();
    } else {
        // Nothing free: reuse the oldest released or held voice at once, without a fade.
        voice = !released_.empty() ? released_.popFront() : active_.popFront();
        if (voice != nullptr) {
            voice->kill();
        }
    }
    if (voice != nullptr) {
        startVoice(instrument, voice, false, overlap, note, velocity, pressure);
    }
}

void VoiceAllocator::startVoice(iInstrument* instrument, iVoice* voice, bool retrigger, bool overlap,
                                int note, int velocity, int pressure) {
    active_.pushBack(voice);
    // A killed voice forgot the pedal; it must hold its note like every other voice.
    if (voice->isPedalDown() != pedalDown_) {
        voice->holdPedal(instrument, pedalDown_);
    }
    voice->noteOn(instrument, retrigger, overlap, lastNote_, note, velocity, pressure);
}

void VoiceAllocator::noteOff(iInstrument* instrument, int note, int velocity, int pressure) {
    heldKeys_.erase(note);

    // Mono return: releasing the sounding key hands the voice back to the lowest key held.
    if (monoHandlingApplies() && note == lastNote_ && !heldKeys_.empty() &&
        heldKeys_.lowest() != lastNote_) {
        noteOn(instrument, heldKeys_.lowest(), lastVelocity_, pressure);
    }

    size_t i = 0;
    while (i < active_.size()) {
        iVoice* voice = active_.at(i);
        if (voice->note() == note && voice->keyUp(instrument, note, velocity, pressure)) {
            active_.removeAt(i);
            released_.pushBack(voice);
        } else {
            ++i;
        }
    }
    publishCounts();
}

void VoiceAllocator::holdPedal(iInstrument* instrument, bool down) {
    pedalDown_ = down;
    for (auto& voice : allVoices_) {
        voice->holdPedal(instrument, down);
    }
}

void VoiceAllocator::allNoteOff(iInstrument* instrument) {
    while (!active_.empty()) {
        iVoice* voice = active_.popFront();
        voice->forceRelease(instrument);
        released_.pushBack(voice);
    }
    heldKeys_.clear();
    publishCounts();
}

void VoiceAllocator::killAllVoices() {
    for (VoicePool* pool : {&active_, &released_, &fading_}) {
        while (!pool->empty()) {
            freeVoice(pool->popFront());
        }
    }
    publishCounts();
}

void VoiceAllocator::allocateRenderResources(iInstrument* instrument, float sampleRate) {
    createVoices();
    for (auto& voice : allVoices_) {
        voice->onAllocateRenderResources(instrument, sampleRate);
    }
}

void VoiceAllocator::deallocateRenderResources(iInstrument* instrument) {
    for (auto& voice : allVoices_) {
        voice->onDeallocateRenderResources(instrument);
    }
}

void VoiceAllocator::reset(iInstrument* instrument) {
    for (auto& voice : allVoices_) {
        voice->onReset(instrument);
    }
}

// Four voices at a time: the places of eight voices cost a 32-frame block more than its sum's loop.
void VoiceAllocator::takeEveryChannel(unsigned c) {
    const float** channel = summed_.data();
    iVoice* const* voices = rendered_.data();
    const std::size_t count = renderedCount_;
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        channel[k] = voices[k]->output(c);
        channel[k + 1] = voices[k + 1]->output(c);
        channel[k + 2] = voices[k + 2]->output(c);
        channel[k + 3] = voices[k + 3]->output(c);
    }
    for (; k < count; ++k) {
        channel[k] = voices[k]->output(c);
    }
}

void VoiceAllocator::publishCounts() {
    sounding_.store(static_cast<unsigned>(active_.size() + released_.size()),
                    std::memory_order_relaxed);
}

} // namespace Lumora
