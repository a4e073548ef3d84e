#include "engine/instrument/iInstrument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/math/PowerOfTwo.h"
#include "engine/text/MultiPartText.h"
#include "engine/tuning/MicroTuning.h"
#include "engine/voice/iVoice.h"
#include "engine/voice/iVoiceFactory.h"
#include "platform/vdsp/Vdsp.h"
#include "platform/vdsp/WideLanes.h"

namespace Lumora {

namespace {

constexpr int32_t kKeyPressure = 0xA0;
constexpr int32_t kPitchBend = 0xE0;
const std::string kMicroTuningPart = "MicroTuning";

// The steady gain, also eight lanes wide on processors with AVX2: the same single-precision
// product per sample, so the same bits.
#if defined(__x86_64__) && defined(__GNUC__)
#define LUMORA_WIDE_VOLUME 1
const bool wideVolume = Platform::Vdsp::processorHasAvx2();

// Scales every output in place and clips it to [-1, 1]: the product and the clip are those of two
// passes (the product stored, then Vdsp::clip's comparisons), in one; the constants are set up once
// for all outputs.
[[gnu::target("avx2")]] void scaleClip(const std::vector<float*>& outputs, float gain, unsigned n) {
    const __m256 g = _mm256_set1_ps(gain);
    const __m256 lows = _mm256_set1_ps(-1.0f);
    const __m256 highs = _mm256_set1_ps(1.0f);
    for (float* out : outputs) {
        Platform::Vdsp::forEachVector(n, [&](size_t i, auto lanes) __attribute__((target("avx2"), always_inline)) {
            lanes.store(out + i, _mm256_min_ps(highs, _mm256_max_ps(lows, _mm256_mul_ps(lanes.load(out + i), g))));
        });
    }
}

#endif

bool usableGain(float gain) { return std::isfinite(gain) && gain >= 0.0f; }

} // namespace

iInstrument::iInstrument(const iSynthAudioEngine* engine, unsigned numInputs, unsigned numOutputs,
                         const iVoiceFactory* voiceFactory, unsigned voiceCapacity, unsigned maxPolyphony,
                         float volumeScale)
    : engine_(engine),
      allocator_(std::make_unique<VoiceAllocator>(engine, voiceFactory, voiceCapacity)),
      numInputs_(numInputs),
      numOutputs_(numOutputs),
      volumeScale_(volumeScale),
      volumeGain_(volume_ * volumeScale),
      microTuning_(std::make_unique<MicroTuning>()) {
    setMaxPolyphony(maxPolyphony);
}

iInstrument::~iInstrument() = default;

void iInstrument::createVoices() {
    if (allocator_->voiceFactory() == nullptr) {
        allocator_->setVoiceFactory(dynamic_cast<const iVoiceFactory*>(this));
    }
    allocator_->createVoices();
    voiceSums_.assign(allocator_->sumBuffers().size(), nullptr);
    voiceSumFrames_ = 0;
}

void iInstrument::reserveFrames(unsigned frames) {
    allocator_->reserveFrames(frames);
    // The sums may have moved.
    voiceSumFrames_ = 0;
}

void iInstrument::setMaxPolyphony(unsigned n) {
    allocator_->setMaxPolyphony(std::min(n, polyphonicCapacity()));
}

void iInstrument::setVolume(float volume) {
    volume_ = std::max(volume, 0.0f);
}

void iInstrument::setVolumeWithoutRamp(float volume) {
    setVolume(volume);
    volumeTarget_ = volume_;
    volumeGain_ = volume_ * volumeScale_;
    volumeLeft_ = 0;
}

void iInstrument::setPitchBendRange(int down, int up) {
    setPitchSetting(bendRangeDown_, static_cast<int32_t>(down));
    setPitchSetting(bendRangeUp_, static_cast<int32_t>(up));
}

// The count is read before the entry: a store counted after it is then found by the next question.
float iInstrument::workOutNoteFrequency(int note) const {
    const uint32_t tuning = microTuning_->changes();
    const auto entry = microTuning_->data(note); // the entry of the note's pitch class
    const float hz = noteNumberToHz(note, entry.offset, entry.detune);
    if (note >= 0 && note <= 127) {
        noteFrequencies_[static_cast<size_t>(note)] = {pitchSettingChanges_, tuning, hz};
    }
    return hz;
}

float iInstrument::noteNumberToHz(int note, int32_t offset, float detune) const {
    const int tuned = std::clamp(note + offset, 0, 127);
    const int range = pitchBend_ < 0.0f ? bendRangeDown_ : bendRangeUp_;
    const float bend = pitchBend_ * static_cast<float>(std::abs(range));
    // Every shift in semitones becomes a factor 2^(s / 12).
    return NoteNumberToHz(tuned) * Math::powerOfTwo(detune / 12.0f) *
           Math::powerOfTwo((tune_ + static_cast<float>(transpose_)) / 12.0f) * Math::powerOfTwo(bend / 12.0f);
}

void iInstrument::allNoteOff() {
    allocator_->allNoteOff(this);
}

void iInstrument::allocateRenderResources(float sampleRate) {
    createVoices();
    allocator_->allocateRenderResources(this, sampleRate);
    onAllocateRenderResources(sampleRate);
}

void iInstrument::deallocateRenderResources() {
    killRequested_.store(true, std::memory_order_release);
    allocator_->deallocateRenderResources(this);
    onDeallocateRenderResources();
}

void iInstrument::reset() {
    allocator_->reset(this);
    onReset();
}

void iInstrument::audioProcess(const Inputs& inputs, const Outputs& outputs, unsigned frames,
                               float sampleRate, const Clock& clock, const MidiBlock& midi) {
    if (!allocator_->hasVoices() || killRequested_.load(std::memory_order_relaxed)) {
        prepareVoices();
    }
    if (midi.empty() && voicesAndVolumeAtRest() && rested(outputs, frames, sampleRate, clock)) {
        return;
    }
    if (!midi.empty()) {
        scanControllers(midi);
    }
    preVoiceProcess(inputs, frames, sampleRate, clock, midi);
    allocator_->process(this, inputs, frames, sampleRate, clock, midi);
    if (frames > voiceSumFrames_) {
        holdVoiceSums(frames);
    }
    audioProcess(inputs, voiceSums_, outputs, frames, sampleRate, clock, midi);
    applyVolume(outputs, frames, sampleRate);
    postVolumeProcess(outputs, frames, sampleRate, clock, midi);
}

bool iInstrument::voicesAndVolumeAtRest() const {
    return allocator_->silent() && volume_ == volumeTarget_ && volumeLeft_ == 0 &&
           volumeGain_ == volumeTarget_ * volumeScale_;
}

void iInstrument::prepareVoices() {
    if (!allocator_->hasVoices()) {
        // Only when the owner never allocated render resources: the voices are made here once.
        createVoices();
    }
    if (killRequested_.load(std::memory_order_relaxed) && killRequested_.exchange(false, std::memory_order_acquire)) {
        allocator_->killAllVoices();
    }
}

// voiceSums_ has a place for every sum (createVoices). A sum's storage moves only when it grows, so the
// places stand for every block up to the length they were taken at.
void iInstrument::holdVoiceSums(unsigned frames) {
    const float** sum = voiceSums_.data();
    for (std::vector<float>& channel : allocator_->sumBuffers()) {
        if (channel.size() < frames) {
            channel.resize(frames);
        }
        *sum++ = channel.data();
    }
    voiceSumFrames_ = frames;
}

bool iInstrument::rested(const Outputs& outputs, unsigned frames, float sampleRate, const Clock& clock) {
    for (float* out : outputs) {
        Platform::Vdsp::clear(out, frames);
    }
    return restBlock(outputs, frames, sampleRate, clock);
}

void iInstrument::scanControllers(const MidiBlock& midi) {
    for (const MidiMessage& message : midi) {
        switch (message.kind()) {
        case kKeyPressure:
            keyPressures_[static_cast<size_t>(message.data1() & 127)] = message.data2();
            break;
        case kPitchBend:
            setPitchSetting(pitchBend_, message.toPitchBend());
            break;
        default:
            break;
        }
    }
}

void iInstrument::aimVolume(unsigned frames, float sampleRate) {
    if (volume_ == volumeTarget_) {
        return;
    }
    // A new course from the gain the last block ended on, so a volume set once (or several times
    // between blocks) changes along one course and never jumps.
    const float slope = volumeLeft_ > 0 ? volumeSlope() : 0.0f;
    volumeTarget_ = volume_;
    const float seconds = volumeGlideSeconds_ * sampleRate;
    volumeLeft_ = seconds > 0.0f ? std::max(1u, static_cast<unsigned>(seconds + 0.5f)) : frames;
    if (volumeLeft_ <= 1) {
        // A line of one sample or none is a jump.
        volumeLeft_ = 0;
        volumeGain_ = volumeTarget_ * volumeScale_;
        return;
    }
    volumeStep_ = (volumeTarget_ * volumeScale_ - volumeGain_) / static_cast<float>(volumeLeft_);
    volumeLength_ = volumeLeft_;
    volumeFrom_ = volumeGain_;
    volumeFromSlope_ = seconds > 0.0f ? slope : 0.0f;
}

// With a glide time the gain follows a cubic Hermite curve over it, from where it stands at the
// slope it moves with to the target at rest: a straight line's corners where it starts and stops
// would be heard as clicks on a low tone. Without one it is the straight line across the block.
float iInstrument::volumeAt(unsigned done) const {
    const float n = static_cast<float>(volumeLength_);
    const float t = static_cast<float>(done) / n;
    if (volumeGlideSeconds_ <= 0.0f) {
        return volumeTarget_ * volumeScale_ - volumeStep_ * static_cast<float>(volumeLength_ - done);
    }
    const float rise = t * t * (3.0f - 2.0f * t);
    const float lean = t * (1.0f - t) * (1.0f - t);
    return volumeFrom_ + (volumeTarget_ * volumeScale_ - volumeFrom_) * rise + volumeFromSlope_ * n * lean;
}

float iInstrument::volumeSlope() const {
    if (volumeGlideSeconds_ <= 0.0f) {
        return volumeStep_;
    }
    const float n = static_cast<float>(volumeLength_);
    const float t = static_cast<float>(volumeLength_ - volumeLeft_) / n;
    return (volumeTarget_ * volumeScale_ - volumeFrom_) * 6.0f * t * (1.0f - t) / n +
           volumeFromSlope_ * (1.0f - t) * (1.0f - 3.0f * t);
}

void iInstrument::applyVolume(const Outputs& outputs, unsigned frames, float sampleRate) {
#if defined(LUMORA_WIDE_VOLUME)
    // The gain standing at the set volume, as in almost every block: the steady scale of the line below.
    if (volume_ == volumeTarget_ && volumeLeft_ == 0 && wideVolume) {
        volumeGain_ = volumeTarget_ * volumeScale_;
        scaleClip(outputs, volumeGain_, frames);
        clipDone_ = true;
        return;
    }
#endif
    applyVolumeLine(outputs, frames, sampleRate);
}

void iInstrument::applyVolumeLine(const Outputs& outputs, unsigned frames, float sampleRate) {
    aimVolume(frames, sampleRate);
    const float target = volumeTarget_ * volumeScale_;
    const float start = volumeGain_;
    // From start, reaching the target volumeLeft_ samples on (the first sample of the next block
    // when the course spans this one), then holding it. Where the course stands depends only on
    // the samples it has run, not on how they were split into blocks.
    const unsigned ramp = std::min(frames, volumeLeft_);
    const unsigned done = volumeLength_ - volumeLeft_;
    volumeLeft_ -= ramp;
    volumeGain_ = volumeLeft_ == 0 ? target : volumeAt(volumeLength_ - volumeLeft_);
#if defined(LUMORA_WIDE_VOLUME)
    if (ramp == 0 && wideVolume) {
        // The clip rides along with the scale, and then need not pass again.
        scaleClip(outputs, target, frames);
        clipDone_ = true;
        return;
    }
#endif
    clipDone_ = unchangedByVolume(outputs, frames, start, volumeGain_);
    if (frames == 0 || clipDone_) {
        return;
    }
    for (float* out : outputs) {
        if (ramp == 0) {
            Platform::Vdsp::scale(out, target, out, frames);
            continue;
        }
        if (volumeGlideSeconds_ > 0.0f) {
            for (unsigned i = 0; i < ramp; ++i) {
                out[i] *= volumeAt(done + i);
            }
        } else {
            Platform::Vdsp::rampMultiply(out, start, volumeStep_, out, ramp);
        }
        if (ramp < frames) {
            Platform::Vdsp::scale(out + ramp, target, out + ramp, frames - ramp);
        }
    }
}

bool iInstrument::unchangedByVolume(const Outputs& outputs, unsigned frames, float start, float target) const {
    if (!usableGain(start) || !usableGain(target)) {
        return false;
    }
    for (const float* out : outputs) {
        if (!Platform::Vdsp::allZero(out, frames)) {
            return false;
        }
    }
    return true;
}

bool iInstrument::restBlock(const Outputs&, unsigned, float, const Clock&) { return false; }

bool iInstrument::sleeps() const { return false; }

// The subclass's sleep first: while anything sounds or its tails ring, it is the one that ends
// the question, at every block.
bool iInstrument::silentUntilMidi() const {
    return sleeps() && !killPending() && voicesAndVolumeAtRest();
}

void iInstrument::onAllocateRenderResources(float) {}
void iInstrument::onDeallocateRenderResources() {}
void iInstrument::onReset() {}

MidiBlock iInstrument::midiProcess(unsigned, float, const Clock&, const MidiBlock& midi) {
    return midi;
}

void iInstrument::preVoiceProcess(const Inputs&, unsigned, float, const Clock&, const MidiBlock&) {}

void iInstrument::audioProcess(const Inputs&, const Inputs& voiceSums, const Outputs& outputs,
                               unsigned frames, float, const Clock&, const MidiBlock&) {
    if (voiceSums.size() == outputs.size()) {
        for (size_t c = 0; c < outputs.size(); ++c) {
            Platform::Vdsp::copy(voiceSums[c], outputs[c], frames);
        }
    } else if (voiceSums.size() == 1 && outputs.size() > 1) {
        for (float* out : outputs) {
            Platform::Vdsp::copy(voiceSums[0], out, frames);
        }
    }
}

void iInstrument::postVolumeProcess(const Outputs& outputs, unsigned frames, float, const Clock&,
                                    const MidiBlock&) {
    if (clipDone_) {
        return;
    }
    for (float* out : outputs) {
        Platform::Vdsp::clip(out, -1.0f, 1.0f, out, frames);
    }
}

void iInstrument::serialize(SerializeWhat what, MultiPartText& text) const {
    if (sharesBit(what, SerializeWhat::MicroTuningPart)) {
        text.append(kMicroTuningPart, microTuning_->serialize());
    }
}

bool iInstrument::deserialize(SerializeWhat what, const MultiPartText& text, SerializeWhere) {
    if (!sharesBit(what, SerializeWhat::MicroTuningPart)) {
        return true;
    }
    return microTuning_->deserialize(text.partText(kMicroTuningPart));
}

void iInstrument::initialize(SerializeWhat what, SerializeWhere) {
    if (sharesBit(what, SerializeWhat::MicroTuningPart)) {
        microTuning_->reset();
    }
}

} // namespace Lumora
