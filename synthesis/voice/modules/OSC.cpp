#include "synthesis/voice/modules/OSC.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/SpanDriver.h"

namespace Lumora::Corvane::Module {

namespace {

constexpr float kWaveCurve = 1.5f;
constexpr float kSawScale = 0.8f;
constexpr float kSquareScale = 0.6f;
// Each wave's own scale by its crossfader input; the triangle takes none (0).
constexpr float kWaveScales[3] = {kSawScale, 0.0f, kSquareScale};
constexpr float kTriangleRatioScale = 1.5f;
constexpr float kMinimumRatio = 0.01f;
constexpr float kSemitone = 1.059463094359f;
constexpr int kDetuneKey = 0;

// Sets every voice of a group for one segment. Inline: at longer blocks every segment sets one.
template <class G>
[[gnu::always_inline]] inline void configureGroup(G& group, float frequency, float ratio, float index, float mix, float detune,
                    unsigned oversampling)
{
    for (auto& voice : group.voices) {
        voice.fm.mode = oversampling;
        auto& fm = voice.fm.inner;
        fm.ratio = std::max(ratio, kMinimumRatio);
        fm.setFrequency(fm.frequency()); // the modulator takes the new ratio
        fm.index = std::max(index, 0.0f);
        voice.mix = mix;
    }
    // The key exists from construction on, so this never inserts on the render thread.
    group.shapingValues[kDetuneKey] = detune * detune;
    group.setFrequency(frequency);
}

// Whether two segments set a group's voices alike but for their frequency.
bool sameShape(const OSC::Segment& a, const OSC::Segment& b)
{
    return a.mix == b.mix && a.ratio == b.ratio && a.index == b.index && a.detune == b.detune &&
           a.oversampling == b.oversampling;
}

bool operator==(const OSC::Segment& a, const OSC::Segment& b)
{
    return a.frequency == b.frequency && a.position == b.position && sameShape(a, b);
}

} // namespace

OSC::OSC()
{
    saw_.shapingValues[kDetuneKey] = 0.0f;
    square_.shapingValues[kDetuneKey] = 0.0f;
    triangle_.shapingValues[kDetuneKey] = 0.0f;
}

void OSC::prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout)
{
    sampleRate_ = sampleRate;
    for (auto* b : {&output_, &sawBuffer_, &squareBuffer_, &triangleBuffer_, &subBuffer_})
        b->reserve(maxFrames, layout);
    envelope_.prepare(sampleRate, maxFrames);
    grownFrames_ = maxFrames;
    insideVectors_ = 0;
    const std::size_t groups = layout != nullptr ? layout->mark() : 0;
    saw_.reserve(maxFrames, layout);
    if (layout != nullptr)
        layout->rewind(groups);
    square_.reserve(maxFrames, layout);
    if (layout != nullptr)
        layout->rewind(groups);
    triangle_.reserve(maxFrames, layout);
}

// A group whose voices hold the segment's shape (all but its frequency and position) from an earlier
// segment takes the new frequency alone: everything else configureGroup writes would store the
// values the voices hold, and the modulator it sets from the old frequency is set again from the new.
template <class G>
[[gnu::always_inline]] inline void OSC::configure(G& group, unsigned bit, float frequency, float ratio,
                                                  const Segment& s)
{
    if ((shapedGroups_ & bit) != 0) {
        group.setFrequency(frequency);
        return;
    }
    configureGroup(group, frequency, ratio, s.index, s.mix, s.detune, s.oversampling);
    shapedGroups_ |= bit;
}

// Only the groups the position can hear are rendered; the others' phases stand still. A group the
// crossfader weighs above 0 is always among them. kUnchanged: the last block rendered the same
// groups for the same segment (see renderSteady).
template <bool kUnchanged>
[[gnu::always_inline]] inline void OSC::renderGroups(float* const waves[3], unsigned n, float sampleRate,
                                                     const Segment& s)
{
    const auto render = [&](auto& group, float* wave) {
        if constexpr (kUnchanged)
            group.processUnchanged(wave, n, sampleRate);
        else
            group.process(wave, n, sampleRate);
    };
    // Groups the last block rendered for this segment were configured for it then.
    const float p = s.position;
    if (p >= 0.0f && p < 0.5f) {
        if (!kUnchanged && needsConfiguring(kSawGroup))
            configure(saw_, kSawGroup, s.frequency, s.ratio, s);
        render(saw_, waves[0]);
    }
    if (p > 0.0f && p < 1.0f) {
        if (!kUnchanged && needsConfiguring(kTriangleGroup))
            configure(triangle_, kTriangleGroup, s.frequency, kTriangleRatioScale * s.ratio, s);
        render(triangle_, waves[1]);
    }
    if (p > 0.5f && p <= 1.0f) {
        // The square sits 0.2 * detune semitones above the others.
        if (!kUnchanged && needsConfiguring(kSquareGroup))
            configure(square_, kSquareGroup, s.frequency * squareShift(s.detune), s.ratio, s);
        render(square_, waves[2]);
    }
}

const float* OSC::processSpan(unsigned frames, const NoteInformation& note, const Parameters::Osc& params,
                              const DSP::LFO& lfo, unsigned engineVersion, AudioQuality quality, Span span)
{
    // The usual short block first, ahead of the set-up every other block needs.
    if (span == Span::Continues && steady_ && frames != 0 && frames <= grownFrames_) {
        envelope_.owe(frames); // as followSpan does for a block that continues a span
        renderSteady(frames, sampleRate_);
        return output_.data();
    }
    return processBlock(frames, sampleRate_, note, params, lfo, engineVersion, quality, span);
}

const float* OSC::continueSteadyPlusSilence(unsigned frames)
{
    // A decision taken (insideVectors_ > 0), whole vectors of eight and room for them, in one test:
    // rotated by three, a length with a remainder becomes a count far beyond any room.
    if (std::rotr(frames, 3) - 1u >= insideVectors_)
        return nullptr;
    envelope_.owe(frames); // as followSpan does for a block that continues a span
    return steadyWave_->processScaledPlusZeroInside(output_.data(), frames, steadyGains_);
}

const float* OSC::processBlock(unsigned frames, float sampleRate, const NoteInformation& note,
                               const Parameters::Osc& params, const DSP::LFO& lfo, unsigned engineVersion,
                               AudioQuality quality, Span span)
{
    growBuffers(frames);
    float* out = output_.data();
    if (frames == 0)
        return out;

    steady_ = false;
    steadyWave_ = nullptr;
    insideVectors_ = 0;
    followSpan(
        envelope_, span, frames, lfo, note, [&] { envelope_.takeAttackDecay(params.env); },
        [&] { readSettings(params, engineVersion, quality, sampleRate); },
        [&](float env, const DSP::LFO& spanLfo, float frequency) {
            // A depth of 0 adds a signed zero, which the sums it meets leave as they were.
            const bool heard = settings_.waveLfo != 0.0f || settings_.modLfo != 0.0f;
            hold(env, heldLfoLevel(spanLfo, heard), frequency);
        });
    if (span == Span::Whole) {
        const bool gliding = isGliding();
        levelGain_ = heldLevelGain();
        forEachHeldSegment(frames, engineVersion, envelope_, lfo, note,
                           [&](unsigned offset, unsigned n, float env, float lfoLevel, auto&& frequency) {
                               hold(env, lfoLevel, frequency());
                               renderSpan(offset, n, sampleRate, gliding);
                           });
    } else {
        renderHeldSpan(frames, sampleRate);
    }

    // A level that held was applied with the waves (see heldLevelGain).
    if (!(levelGain_ > 0.0f))
        applyGlidingLevel(level_, amplifier_, out, frames);
    return out;
}

// A block of a span, at the level and settings the span holds. A block that neither glided nor
// mixed waves leaves the next block of the span steady.
void OSC::renderHeldSpan(unsigned frames, float sampleRate)
{
    levelGain_ = heldLevelGain();
    const bool gliding = isGliding();
    renderSpan(0, frames, sampleRate, gliding);
    steady_ = !gliding && soleWave_ >= 0;
    findSteadyWave(sampleRate);
}

// A block continuing a span whose last block neither glided nor mixed waves: its segment, and so
// every group's settings and the crossfade, are those of that block. Only the groups' samples are
// new, and where the level held (levelGain_ > 0) the sub stays silent and the level stands (see
// heldLevelGain) for the rest of the span.
void OSC::renderSteady(unsigned n, float sampleRate)
{
    if (steadyWave_ != nullptr) {
        const float* g = steadyGains_;
        steadyWave_->processScaled(output_.data(), n, sampleRate, g[0], g[1], g[2]);
        return;
    }
    if (!(levelGain_ > 0.0f))
        renderSteadyWithSub(n, sampleRate);
    else
        renderSteadyWaves(n, sampleRate);
}

void OSC::renderSteadyWaves(unsigned n, float sampleRate)
{
    float* const waves[3] = {sawBuffer_.data(), triangleBuffer_.data(), squareBuffer_.data()};
    renderGroups<true>(waves, n, sampleRate, configured_);
    scaleWave(output_.data(), waves[soleWave_], n, kWaveScales[soleWave_], steadyWeight_);
}

// A steady block whose sub sounds, or whose level glides: renderHeldSpan's steps for a block that
// does not glide, but for the groups', which render unchanged. The sub's fade or the level's glide
// may end inside the span; the level's gain is looked at again every block, as renderHeldSpan does.
void OSC::renderSteadyWithSub(unsigned n, float sampleRate)
{
    levelGain_ = heldLevelGain();
    renderSteadyWaves(n, sampleRate);
    renderSub(0, n, sampleRate, held_.frequency);
    if (!(levelGain_ > 0.0f))
        applyGlidingLevel(level_, amplifier_, output_.data(), n);
}

// Where a steady block's position hears one group alone (0, 0.5 or 1), and that group's
// processUnchanged would go straight to its centre voice's plain wave, nothing on the way there
// changes while the span holds: the blocks that follow render that wave directly.
// Its reads take scaleWave's products with the level held (a steady wave is found only where the
// level holds): the wave's own scale, the weight and the level, in that order; the triangle, which
// takes no scale of its own, multiplies by 1 last instead, which changes no sample.
void OSC::findSteadyWave(float sampleRate)
{
    steadyWave_ = nullptr;
    insideVectors_ = 0;
    if (!steady_ || !(levelGain_ > 0.0f))
        return;
    const auto playsPlainAlone = [](auto& group) {
        auto* voice = group.unchangedSole();
        return voice && voice->unchangedPlain();
    };
    const auto take = [&](auto& group, float first, float second, float third) {
        steadyWave_ = &group.voices[0].plain;
        steadyGains_[0] = first;
        steadyGains_[1] = second;
        steadyGains_[2] = third;
    };
    const float p = configured_.position;
    if (p == 0.0f && playsPlainAlone(saw_))
        take(saw_, kSawScale, steadyWeight_, levelGain_);
    else if (p == 0.5f && playsPlainAlone(triangle_))
        take(triangle_, steadyWeight_, levelGain_, 1.0f);
    else if (p == 1.0f && playsPlainAlone(square_))
        take(square_, kSquareScale, steadyWeight_, levelGain_);
    if (steadyWave_ != nullptr && steadyWave_->readsPlainInside(sampleRate))
        insideVectors_ = grownFrames_ / 8;
}

// The buffers only grow, so that a block no longer than one before needs no look at their sizes.
void OSC::growBuffers(unsigned frames)
{
    if (frames <= grownFrames_)
        return;
    for (auto* b : {&output_, &sawBuffer_, &squareBuffer_, &triangleBuffer_, &subBuffer_})
        grow(*b, frames);
    grownFrames_ = frames;
}

// Each parameter is read once, and only where a value may have been stored since the last read (or
// the rate, engine version or quality moved); the settings and the glides' targets are worked out
// again only when one of the inputs moved: aimed again at the targets they hold, the glides would
// not move.
void OSC::readSettings(const Parameters::Osc& params, unsigned engineVersion, AudioQuality quality, float sampleRate)
{
    if (!reads_.due(&params, sampleRate_) && engineVersion == readVersion_ && quality == readQuality_)
        return;
    readVersion_ = engineVersion;
    readQuality_ = quality;
    const auto q = static_cast<int>(quality);
    const std::array<float, 15> x{params.waveEnv.normalizedValue(),     params.waveLfo.normalizedValue(),
                                  params.modEnvDepth.normalizedValue(), params.modLfoDepth.normalizedValue(),
                                  params.modFreq.normalizedValue(),     params.modTarget.normalizedValue(),
                                  params.modType.normalizedValue(),     params.detune.normalizedValue(),
                                  params.waveMix.normalizedValue(),     params.modDepth.normalizedValue(),
                                  params.subLevel.normalizedValue(),    params.level.normalizedValue(),
                                  std::bit_cast<float>(engineVersion),  std::bit_cast<float>(q),
                                  sampleRate};
    if (!settingsKey_.changed(x))
        return;
    Settings& k = settings_;
    k.waveEnv = bipolar(x[0]);
    k.waveLfo = clamp01(x[1]);
    k.modEnv = bipolar(x[2]);
    k.modLfo = clamp01(x[3]);
    if (!isFirstEngineVersion(engineVersion))
        k.modLfo *= k.modLfo;
    const float modFreq = clamp01(x[4]);
    k.ratio = 4.0f * modFreq * modFreq;
    if (isFirstEngineVersion(engineVersion))
        k.ratio = snapModRatio(k.ratio).first;
    k.target = choice(x[5]);
    k.index = choice(x[6]) == 0 ? 0.548f : 1.0f;
    k.detune = clamp01(x[7]);
    k.oversampling = q <= 0 ? OVERSAMPLE_NONE : q == 1 ? OVERSAMPLE_2X : OVERSAMPLE_4X;

    const unsigned glide = glideFrames(sampleRate);
    waveMix_.setTarget(bipolar(x[8]), glide);
    modDepth_.setTarget(clamp01(x[9]), glide);
    subShare_.setTarget(clamp01(x[10]), glide);
    level_.setTarget(clamp01(x[11]), glide);
}

bool OSC::isGliding() const
{
    return waveMix_.gliding() || modDepth_.gliding();
}

void OSC::hold(float env, float lfo, float frequency)
{
    held_.env = env;
    held_.lfo = 2.0f * lfo - 1.0f;
    held_.frequency = frequency;
    held_.mod = env * settings_.modEnv + settings_.modLfo * held_.lfo;
}

// The waves and the sub over n samples from offset with the modulation held; while the wave
// position or the FM mix glides, the waves go in glide spans, each at the glide's value.
void OSC::renderSpan(unsigned offset, unsigned n, float sampleRate, bool gliding)
{
    const Settings& k = settings_;
    const Held& h = held_;
    const auto render = [&](unsigned at, unsigned length) {
        Segment s;
        s.frequency = h.frequency;
        s.position = clamp01((waveMix_.value() + h.env * k.waveEnv + 0.5f * k.waveLfo * h.lfo + 1.0f) * 0.5f);
        s.mix = k.target == 0 ? modDepth_.value() + h.mod : modDepth_.value();
        s.ratio = k.target == 1 ? k.ratio + 0.4f * h.mod : k.ratio;
        s.index = k.index;
        s.detune = k.detune;
        s.oversampling = k.oversampling;
        renderSegment(at, length, sampleRate, s);
    };
    if (!gliding) {
        render(offset, n);
    } else {
        forEachGlideSpan(offset, n, [&](unsigned at, unsigned length) {
            waveMix_.advance(length);
            modDepth_.advance(length);
            render(at, length);
        });
    }
    renderSub(offset, n, sampleRate, h.frequency);
}

void OSC::renderSegment(unsigned offset, unsigned n, float sampleRate, const Segment& s)
{
    float* out = output_.data() + offset;
    float* saw = sawBuffer_.data() + offset;
    float* square = squareBuffer_.data() + offset;
    float* triangle = triangleBuffer_.data() + offset;
    const float p = s.position;
    if (!(s == configured_)) {
        if (!sameShape(s, configured_))
            shapedGroups_ = 0;
        configured_ = s;
        configuredGroups_ = 0;
    }
    float* const waves[3] = {saw, triangle, square};
    renderGroups<false>(waves, n, sampleRate, s);
    int sole = -1;
    const float weight = n > 0 ? crossfader_.steadySoleWeight(p, kWaveCurve, sole) : 0.0f;
    if (weight > 0.0f) {
        // The usual block, one wave alone at a steady weight: its scale, the weight and the level
        // in one pass, the same products in the same order as the passes below.
        scaleWave(out, waves[sole], n, kWaveScales[sole], weight);
        // A wave fading in (its last weight 0) does not take part yet, but would in a repeat of
        // this block: only a crossfade settled on the sole wave repeats as it is.
        soleWave_ = sole;
        for (int k = 0; k < 3; ++k)
            if (k != sole && crossfader_.lastWeight(k) > 0.0f)
                soleWave_ = -1;
        steadyWeight_ = weight;
        return;
    }
    soleWave_ = -1;
    if (p >= 0.0f && p < 0.5f)
        Platform::Vdsp::scale(saw, kSawScale, saw, n);
    if (p > 0.5f && p <= 1.0f)
        Platform::Vdsp::scale(square, kSquareScale, square, n);
    crossfader_.process(out, saw, triangle, square, n, p, kWaveCurve);
    if (levelGain_ > 0.0f)
        Platform::Vdsp::scale(out, levelGain_, out, n);
}

// out = wave scaled by its own factor (none at 0), by its weight and, when the level holds over
// the block, by the level.
void OSC::scaleWave(float* out, const float* wave, unsigned n, float waveScale, float weight) const
{
    namespace Vdsp = Platform::Vdsp;
    if (waveScale == 0.0f) {
        if (levelGain_ > 0.0f)
            Vdsp::scaleTwiceWide(wave, weight, levelGain_, out, n);
        else
            Vdsp::scale(wave, weight, out, n);
    } else if (levelGain_ > 0.0f) {
        Vdsp::scaleThriceWide(wave, waveScale, weight, levelGain_, out, n);
    } else {
        Vdsp::scaleTwiceWide(wave, waveScale, weight, out, n);
    }
}

// The level's gain when the waves may take it in their own pass: it holds over the block, the
// amplifier would only scale by it, and nothing is added to the waves before it (the sub is
// silent, as renderSub finds it). 0 when the level goes in a pass of its own.
float OSC::heldLevelGain() const
{
    if (level_.gliding() || subShare_.gliding() || subShare_.value() > 0.0f || subLevel_.lastGain() > 0.0f)
        return 0.0f;
    const float v = level_.value();
    return amplifier_.holds(1.0f * v * v) ? amplifier_.lastGain() : 0.0f;
}

// A group's settings are plain values that stay until set again: a group already set for the
// segment it renders is not set again, as in every short block of a held span.
bool OSC::needsConfiguring(unsigned group)
{
    const bool needed = (configuredGroups_ & group) == 0;
    configuredGroups_ |= group;
    return needed;
}

// The sub follows its level's glide on its own, so that a sub level moving leaves the waves'
// rendering as it is.
void OSC::renderSub(unsigned offset, unsigned n, float sampleRate, float frequency)
{
    forEachGlideSpanOf(subShare_, offset, n, [&](unsigned at, unsigned length, float level) {
        // A sub that was heard and is now at 0 sounds one span more, fading out, rather than
        // stopping at once with a click.
        if (!(level > 0.0f || subLevel_.lastGain() > 0.0f))
            return;
        float* sub = subBuffer_.data() + at;
        float* out = output_.data() + at;
        sub_.setFrequency(frequency * 0.5f);
        const float gain = level * level;
        if (subLevel_.holds(gain)) {
            // The amplifier would only scale by the gain it holds: the reads take it (gain * 1 is
            // gain), and its pass is skipped; so is the sum's, where the reads can add it.
            sub_.processScaledAdding(out, sub, length, sampleRate, subLevel_.lastGain(), 1.0f);
            return;
        }
        sub_.process(sub, length, sampleRate);
        subLevel_.process(sub, sub, length, gain);
        Platform::Vdsp::add(out, sub, out, length);
    });
}

// The square's factor kSemitone^(0.2 detune), kept for the detune it was worked out for.
float OSC::squareShift(float detune)
{
    if (!(detune == squareDetune_)) {
        squareDetune_ = detune;
        squareFactor_ = std::pow(kSemitone, 0.2f * detune);
    }
    return squareFactor_;
}

void OSC::restartAll()
{
    saw_.restart(0.0f);
    square_.restart(0.0f);
    triangle_.restart(0.0f);
    sub_.restart(0.0f);
    configuredGroups_ = 0;
    shapedGroups_ = 0;
    steady_ = false;
    steadyWave_ = nullptr;
    insideVectors_ = 0;
    crossfader_.reset();
    amplifier_.reset();
    subLevel_.reset();
    // A new note starts at the settings as they are: the next targets are taken at once, even where
    // they stand as they are.
    waveMix_.snapNext();
    modDepth_.snapNext();
    subShare_.snapNext();
    level_.snapNext();
    settingsKey_.forget();
    reads_.forget();
}

void OSC::gateOn(VoicingType type)
{
    if (type == VoicingType::NewNote)
        restartAll();
    envelope_.gateOn(type);
}

void OSC::gateOff()
{
    envelope_.gateOff();
}

void OSC::kill()
{
    restartAll();
    envelope_.kill();
}

std::pair<float, bool> snapModRatio(float ratio)
{
    const int c = static_cast<int>(ratio * 100.0f) % 100;
    const int whole = static_cast<int>(ratio);
    const double n = whole;
    auto snapped = [](double v) { return std::pair<float, bool>(static_cast<float>(v), true); };
    if (c >= 24 && c <= 26)
        return snapped(n + 0.25);
    if (c >= 32 && c <= 34)
        return snapped(n + 0.333333333333333);
    if (c >= 49 && c <= 51)
        return snapped(n + 0.5);
    if (c >= 74 && c <= 76)
        return snapped(n + 0.75);
    if (c >= 0 && c <= 1)
        return snapped(n);
    if (c == 99)
        return snapped(n + 1.0);
    return {ratio, false};
}

} // namespace Lumora::Corvane::Module
