#include "synthesis/voice/modules/Resonator.h"

#include <array>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/vdsp/Vdsp.h"
#include "platform/vdsp/WideLanes.h"
#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/shaper/EqualPower.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/SpanDriver.h"

namespace Lumora::Corvane::Module {

namespace {

constexpr float kSplitCurve = 1.5f;
// A tail below this level (-180 dB) is over.
constexpr float kSilence = 1.0e-9f;

// 2v / (1 + v^2): limits v to [-1, 1] smoothly.
float bend(float v)
{
    return 2.0f * v / (1.0f + v * v);
}

} // namespace

Resonator::Resonator()
    // Both neighbouring samples are weighted fully, so that a loop of a fractional number of
    // samples sounds at the note's pitch; reading the earlier sample whole would lengthen every
    // period by up to a sample and leave the resonator flat, the more so the higher the note.
    : delay_(SAMPLE_SIZE_16384, true, 1.0f)
{
}

void Resonator::prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout)
{
    sampleRate_ = sampleRate;
    for (auto* b : {&input_, &resonated_, &dry_, &output_, &oscDry_, &oscWet_, &noiseDry_, &noiseWet_})
        b->reserve(maxFrames, layout);
    silence_.reserveZeros(maxFrames, layout);
    envelope_.prepare(sampleRate, maxFrames);
}

const float* Resonator::continueResting(const float** dryOut, const float** resonatedOut, const float* oscInput,
                                        const float* noiseInput, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    float* dry = dry_.data();
    if (dryOut != nullptr)
        *dryOut = dry;
    if (resonatedOut != nullptr)
        *resonatedOut = silence_.data();
    Platform::Vdsp::add(oscInput, noiseInput, dry, frames);
    envelope_.owe(frames);
    return dry;
}

const float* Resonator::processBlock(const float** dryOut, const float** resonatedOut, const float* oscInput,
                                     const float* noiseInput, unsigned frames, float sampleRate,
                                     const NoteInformation& note, const Parameters::Resonator& params,
                                     const DSP::LFO& lfo, unsigned engineVersion, Span span)
{
    DSP::ScopedFlushDenormals noDenormals;
    float* resonated = grow(resonated_, frames);
    float* dry = grow(dry_, frames);
    if (dryOut != nullptr)
        *dryOut = dry;
    // A resting resonator's resonated signal is silence, which nobody writes.
    const float* silence = grow(silence_, frames);
    if (resonatedOut != nullptr)
        *resonatedOut = resting_ ? silence : resonated;
    if (frames == 0)
        return grow(output_, frames);

    // Whether a parameter value or the rate may have moved since the settings were last read: if
    // not, the shares' glides, the envelope's times and the settings stand as they were read.
    const bool due = span != Span::Continues && reads_.due(&params, sampleRate_);
    if (due) {
        const unsigned glide = glideFrames(sampleRate);
        wetOsc_.setTarget(unit(params.wetOsc), glide);
        wetNoise_.setTarget(unit(params.wetNoise), glide);
        settleSplits();
    }
    if (sendsNothing()) {
        // Everything stays dry: the splits would pass their inputs whole and send exact zeros.
        Platform::Vdsp::add(oscInput, noiseInput, dry, frames);
        followControl(span, due, frames, note, params, lfo);
        if (span == Span::Whole)
            followSegmentPitches(note, frames, engineVersion);
        return dry;
    }
    float* input = grow(input_, frames);
    float* out = grow(output_, frames);
    const bool silentInput = splitInputs(input, dry, oscInput, noiseInput, frames) == 0.0f;
    followControl(span, due, frames, note, params, lfo);

    if (silentInput && resting_) {
        if (span == Span::Whole)
            followSegmentPitches(note, frames, engineVersion);
        Platform::Vdsp::add(silence, dry, out, frames);
        return out;
    }
    if (resonatedOut != nullptr)
        *resonatedOut = resonated;
    if (span == Span::Whole) {
        forEachHeldSegment(frames, engineVersion, envelope_, lfo, note,
                           [&](unsigned offset, unsigned n, float env, float lfoLevel, auto&& frequency) {
                               hold(env, lfoLevel, frequency());
                               processSegment(resonated + offset, input + offset, n, sampleRate, settings_.lowPass,
                                        held_.feedback, held_.tuned);
                           });
    } else {
        holdOpened();
        processSegment(resonated, input, frames, sampleRate, settings_.lowPass, held_.feedback, held_.tuned);
    }
    followTail(saturateAdding(resonated, dry, out, frames), frames, silentInput);
    return out;
}

void Resonator::followSpanStart(Span span, bool due, unsigned frames, const NoteInformation& note,
                                const Parameters::Resonator& params, const DSP::LFO& lfo)
{
    followSpan(
        envelope_, span, frames, lfo, note,
        [&] {
            if (due)
                setAttackDecay(envelope_.adsr(), params.env);
        },
        [&] {
            if (due)
                readSettings(params);
        },
        [&](float env, const DSP::LFO& spanLfo, float frequency) {
            // Depths of 0 bend the feedback by a signed zero, which its sum leaves as it was (bend(base),
            // never -0, comes first), and raise the tuning by 2^0 = 1.
            const bool heard = settings_.lfoFeedback != 0.0f || settings_.pitchLfo != 0.0f;
            opened_ = {env, heldLfoLevel(spanLfo, heard), frequency, true};
        });
}

// Each parameter is read once, and the settings are worked out from those values only when one
// of them moved.
void Resonator::readSettings(const Parameters::Resonator& params)
{
    const std::array<float, 7> x{params.lpf.normalizedValue(),      params.feedback.normalizedValue(),
                                 params.envDepth.normalizedValue(), params.lfoDepth.normalizedValue(),
                                 params.pitch.normalizedValue(),    params.pitchEnv.normalizedValue(),
                                 params.pitchLfo.normalizedValue()};
    if (!settingsKey_.changed(x))
        return;
    Settings& k = settings_;
    k.lowPass = clamp01(x[0]);
    k.base = bipolar(x[1]);
    k.sign = k.base < 0.0f ? -1.0f : 1.0f;
    k.envFeedback = bend(bipolar(x[2]));
    k.lfoFeedback = clamp01(x[3]);
    k.tuning = std::exp2(bipolar(x[4]));
    const float pe = bipolar(x[5]);
    k.pitchEnv = pe * pe * pe;
    const float pl = clamp01(x[6]);
    k.pitchLfo = pl * pl * pl;
}

// The modulation the span opened with, held now that the span is heard (the settings stay as
// they were read there until the next span).
void Resonator::holdOpened()
{
    if (!opened_.pending)
        return;
    opened_.pending = false;
    hold(opened_.env, opened_.lfo, opened_.frequency);
}

void Resonator::hold(float env, float lfo, float frequency)
{
    const Settings& k = settings_;
    const float l = 2.0f * lfo - 1.0f;
    held_.feedback = bend(k.base) + bend(k.sign * env * k.envFeedback) + bend(l * k.lfoFeedback);
    held_.tuned = frequency * k.tuning * std::exp2(env * k.pitchEnv) * std::exp2(l * k.pitchLfo);
}

void Resonator::settleSplits()
{
    const auto settled = [](const DSP::LinearGlide& share, const DSP::Panner& panner) {
        return !share.gliding() && share.value() == 0.0f && panner.lastGain1() == 1.0f && panner.lastGain2() == 0.0f;
    };
    splitsSettled_ = settled(wetOsc_, oscSplit_) && settled(wetNoise_, noiseSplit_);
    sendsNothing_ = resting_ && splitsSettled_;
}

// A share of the input, gliding to a new setting, goes into the resonator; the rest stays dry.
// While the share glides, the two gains run in a straight line from where they stand to the gains
// of the share's target, reached as the glide ends; a standing share splits at its own gains as
// ever, so the steady sound is unchanged. Followed through the gain curve instead (sin^1.5 of the
// share, in spans ramped between its points), a share gliding to 0 under a held note left one
// sample's corner of the resonator's ringing (heard unfiltered where it bypasses the filter) at
// twice the steady sound's second difference, late in the glide: the ringing's corners, which the
// input sent in balances while it lasts, stand out as that input goes. Smoothing the curve's own
// kinks (sample by sample) barely moved it; a straight fade, which keeps more of the input near
// the end and less in the middle, brought it to 1.7 times.
void Resonator::split(DSP::Panner& panner, DSP::LinearGlide& share, float* dry, float* wet, const float* in,
                      unsigned frames)
{
    unsigned done = 0;
    if (share.gliding()) {
        const float dryTarget = DSP::EqualPower::weight(1.0f - share.target(), kSplitCurve);
        const float wetTarget = DSP::EqualPower::weight(share.target(), kSplitCurve);
        const unsigned remaining = share.remaining();
        done = frames < remaining ? frames : remaining;
        share.advance(done);
        if (done == remaining) {
            panner.rampTo(dry, wet, in, done, dryTarget, wetTarget);
        } else {
            // The same share of the way to the targets as of the glide's frames left.
            const float t = static_cast<float>(done) / static_cast<float>(remaining);
            const float dryFrom = panner.lastGain1() < 0.0f ? dryTarget : panner.lastGain1();
            const float wetFrom = panner.lastGain2() < 0.0f ? wetTarget : panner.lastGain2();
            panner.rampTo(dry, wet, in, done, dryFrom + (dryTarget - dryFrom) * t,
                          wetFrom + (wetTarget - wetFrom) * t);
        }
    }
    if (done < frames)
        panner.process(dry + done, wet + done, in + done, frames - done, 1.0f - share.value(), kSplitCurve);
}

// Where both shares stand and both splits hold their gains (the usual block), both sums are made
// from the inputs in one pass: the same products and sums as the splits and adds below.
float Resonator::splitInputs(float* input, float* dry, const float* oscInput, const float* noiseInput,
                             unsigned frames)
{
    const auto holds = [](const DSP::LinearGlide& share, const DSP::Panner& panner) {
        return !share.gliding() && panner.holds(1.0f - share.value(), kSplitCurve);
    };
    if (holds(wetOsc_, oscSplit_) && holds(wetNoise_, noiseSplit_))
        return Platform::Vdsp::scaleAddScaledTwice(oscInput, noiseInput, oscSplit_.lastGain2(), noiseSplit_.lastGain2(),
                                                   input, oscSplit_.lastGain1(), noiseSplit_.lastGain1(), dry, frames);
    float* oscDry = grow(oscDry_, frames);
    float* oscWet = grow(oscWet_, frames);
    float* noiseDry = grow(noiseDry_, frames);
    float* noiseWet = grow(noiseWet_, frames);
    split(oscSplit_, wetOsc_, oscDry, oscWet, oscInput, frames);
    split(noiseSplit_, wetNoise_, noiseDry, noiseWet, noiseInput, frames);
    settleSplits();
    Platform::Vdsp::add(oscWet, noiseWet, input, frames);
    Platform::Vdsp::add(oscDry, noiseDry, dry, frames);
    return Platform::Vdsp::maxMagnitude(input, frames);
}

// Only the line and its input low-pass (the only ones to set them) keep what they were set to: a
// block of a span after the first, or a segment at the same modulation, leaves them as they are.
void Resonator::processSegment(float* out, const float* in, unsigned n, float sampleRate, float lowPass, float feedback,
                         float frequency)
{
    if (tuning_.changed({lowPass, feedback, frequency, sampleRate})) {
        lowPass_.setFrequency(cutoffCurve(lowPass));
        delay_.setFeedback(feedback);
        // A frequency that is not a positive number leaves the longest period the line can hold.
        const float seconds = frequency > 0.0f && std::isfinite(frequency) ? 1.0f / frequency
                                                                           : static_cast<float>(delay_.bufferSize());
        delay_.setDelayTimeBySecond(seconds, sampleRate);
    }
    lowPass_.process(out, in, n);
    delay_.process(out, out, n);
}

void Resonator::saturate(float* out, const float* in, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = saturated(in[i]);
}

namespace {
// saturateAdding's step for sample i, from `largest` on.
inline float saturateAddingOne(float* resonated, const float* dry, float* out, unsigned i, float largest)
{
    const float y = Resonator::saturated(resonated[i]);
    resonated[i] = y;
    out[i] = y + dry[i];
    return Platform::Vdsp::largerMagnitude(y, largest);
}

#if defined(__x86_64__) && defined(__GNUC__)
const bool wideSaturation = Platform::Vdsp::processorHasAvx2();

// Eight samples at a time where all lie within [-1, 1], which pass the limiter as they are (so
// does no NaN): the sums and magnitudes of the plain loop, the largest kept per lane, then across
// the lanes.
[[gnu::target("avx2")]] float saturateAddingWide(float* resonated, const float* dry, float* out, unsigned n)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 largest = _mm256_setzero_ps();
    unsigned i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 y = _mm256_loadu_ps(resonated + i);
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_and_ps(y, magnitude), one, _CMP_LE_OQ)) != 0xff) {
            for (unsigned j = i; j < i + 8; ++j)
                resonated[j] = Resonator::saturated(resonated[j]);
            y = _mm256_loadu_ps(resonated + i);
        }
        _mm256_storeu_ps(out + i, _mm256_add_ps(y, _mm256_loadu_ps(dry + i)));
        largest = _mm256_max_ps(_mm256_and_ps(y, magnitude), largest);
    }
    float result = Platform::Vdsp::largestLane(largest);
    for (; i < n; ++i)
        result = saturateAddingOne(resonated, dry, out, i, result);
    return result;
}
#endif
} // namespace

// saturate() in place, out = resonated + dry as Vdsp::add makes it, and the resonated signal's
// largest magnitude (a saturated sample is never NaN), in one pass.
float Resonator::saturateAdding(float* resonated, const float* dry, float* out, unsigned n)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideSaturation)
        return saturateAddingWide(resonated, dry, out, n);
#endif
    float largest = 0.0f;
    for (unsigned i = 0; i < n; ++i)
        largest = saturateAddingOne(resonated, dry, out, i, largest);
    return largest;
}

// Most sounds send nothing into the resonator. It rests from a note's start until something is
// sent, and again once nothing is sent and its ring has stayed below hearing for longer than its
// line: everything it still held is then far below hearing too, and it is cleared. A resting
// resonator wakes from a cleared line, as at a note's start.
void Resonator::followTail(float largest, unsigned frames, bool silentInput)
{
    if (!silentInput || !(largest < kSilence)) {
        quietFrames_ = 0;
        setResting(false);
        return;
    }
    quietFrames_ += frames;
    if (quietFrames_ > delay_.bufferSize()) {
        delay_.reset();
        lowPass_.reset();
        setResting(true);
        quietFrames_ = 0;
    }
}

void Resonator::reset()
{
    delay_.reset();
    lowPass_.reset();
    oscSplit_.reset();
    noiseSplit_.reset();
    wetOsc_.snapNext();
    wetNoise_.snapNext();
    // The next span takes the shares' targets at once, even where they stand as they are.
    reads_.forget();
    settleSplits();
    setResting(true);
    quietFrames_ = 0;
}

void Resonator::gateOn(VoicingType type)
{
    if (type == VoicingType::NewNote)
        reset();
    envelope_.gateOn(type);
}

void Resonator::gateOff()
{
    envelope_.gateOff();
}

void Resonator::kill()
{
    envelope_.kill();
    reset();
}

} // namespace Lumora::Corvane::Module
