#include "synthesis/voice/modules/Filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/vdsp/WideLookup.h"
#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/dsp/filter/BiquadFilterWide.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/SpanDriver.h"

namespace Lumora::Corvane::Module {

namespace {
constexpr float kDcCutoffHz = 20.0f;
}

Filter::Filter()
    : lowBoostShaper_(0.8f, 200)
{
}

void Filter::prepare(float sampleRate, unsigned maxFrames, DSP::ScratchArena::Layout* layout)
{
    if (!DSP::sameBits(sampleRate, sampleRate_))
        atOnce_.decided = false;
    sampleRate_ = sampleRate;
    output_.reserve(maxFrames, layout);
    lowBoost_.reserve(maxFrames, layout);
    twoStages_.reserve(maxFrames, layout);
    driveStage_.prepare(sampleRate, maxFrames, layout);
    envelope_.prepare(sampleRate, maxFrames);
}

inline void Filter::addLowBoost(float* out, const float* work, unsigned n)
{
    if (!(stages_.boost <= 0.0f))
        lowBoostShaper_.processAdding(out, work, n);
}

inline void Filter::driveStanding(float* out, unsigned n)
{
    Stages& s = stages_;
    if (s.driveIdle)
        return;
    driveStage_.process(out, out, n, s.drive, s.saturatorType);
    s.driveIdle = driveStage_.passes(s.drive);
}

// The same samples as runStages() takes on its way through two stages with the low boost beside
// them and a standing drive.
inline void Filter::runSteadyStages(float* out, const float* in, unsigned n)
{
    float* work = grow(lowBoost_, n);
    stage1_.processThenBeside(stage2_, out, in, n, lowBoostFilter_, work, stages_.boost);
    driveStanding(out, n);
    addLowBoost(out, work, n);
}

void Filter::setHeldStages()
{
    const float x = clamp01(cutoff_.value() + held_.env * envDepth_.value() + held_.lfo * lfoDepth_.value() +
                            velocity_.value());
    setStages(held_.type, keyTracking_.value() * cutoffSweep_(x), resonance_.value(), drive_.value(),
              held_.saturatorType, low_.value());
}

const float* Filter::followSpanAndProcess(const float* in, unsigned frames, float sampleRate,
                                          const NoteInformation& note, const Parameters::Filter& params,
                                          const DSP::LFO& lfo, unsigned engineVersion, Span span)
{
    DSP::ScopedFlushDenormals noDenormals;
    float* out = grow(output_, frames);
    if (frames == 0)
        return out;
    glideFrames_ = glideFrames(sampleRate);

    // Whether a parameter value or the rate may have moved since the last read (asked with the
    // times, which a span takes first).
    bool due = true;
    followSpan(
        envelope_, span, frames, lfo, note,
        [&] {
            due = reads_.due(&params, sampleRate_);
            if (due)
                setTimes(params);
        },
        [&] {
            if (!due && readFor_.holds(note, params))
                return;
            readSettings(note, params, sampleRate);
            gliding_ = isGliding();
        },
        [&](float env, const DSP::LFO& spanLfo, float) {
            held_.env = env;
            // A depth standing at 0 adds a signed zero to the cutoff's sum, which its clamp leaves as 0.
            held_.lfo = heldLfoLevel(spanLfo, lfoDepth_.gliding() || lfoDepth_.value() != 0.0f);
        });
    if (span == Span::Whole) {
        const bool gliding = gliding_;
        forEachHeldSegment(frames, engineVersion, envelope_, lfo, note,
                           [&](unsigned offset, unsigned n, float env, float lfoLevel, auto&&) {
                               held_.env = env;
                               held_.lfo = lfoLevel;
                               renderSpan(out, in, offset, n, gliding);
                           });
    } else if (span == Span::Opens && !gliding_) {
        // The stages take the span's designs; the block then runs them as the blocks that continue
        // the span will, in the one loop where it goes (its DC blocker within).
        setHeldStages();
        if (goesAtOnce(frames) && runAtOnce(in, frames) != nullptr)
            return out;
        runStages(out, in, frames);
    } else {
        renderSpan(out, in, 0, frames, gliding_);
    }

    dcBlocker_.process(out, out, frames, sampleRate, kDcCutoffHz);
    return out;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// A drive that passes the signal untouched.
struct Undriven {
    [[gnu::target("avx2"), gnu::always_inline]] __m256 operator()(__m256 y) const { return y; }
};

// A drive that stands, as Saturator::process() makes its samples where standsAsProducts():
// y * wA + curve(y * gain) * wB, the products and the sum of its scale and scaleAddScaled passes.
// Its factors are read where decideAtOnce() laid them out.
struct StandingDrive {
    [[gnu::target("avx2"), gnu::always_inline]] __m256 operator()(__m256 y) const
    {
        return Saturator::standing(y, curve, _mm256_loadu_ps(gain), _mm256_loadu_ps(weightA),
                                   _mm256_loadu_ps(weightB));
    }

    Platform::Vdsp::StoredWideLookup<true> curve;
    const float* gain;
    const float* weightA;
    const float* weightB;
};

// What follows the stages in the usual block, eight samples at a time in their loop: the drive,
// the low boost's shaped low end added as WaveShaper::processAdding adds it, then the DC
// blocker's steps.
template <class Drive>
struct BoostThenBlockDc {
    [[gnu::target("avx2"), gnu::always_inline]] void operator()(float* y, const float* low)
    {
        const __m256 boosted = _mm256_add_ps(drive(_mm256_loadu_ps(y)), shape(_mm256_loadu_ps(low)));
        _mm_storeu_ps(y, DSP::DCBlockingFilter::step(lanes, _mm256_castps256_ps128(boosted)));
        _mm_storeu_ps(y + 4, DSP::DCBlockingFilter::step(lanes, _mm256_extractf128_ps(boosted, 1)));
    }
    // The DC blocker keeps its state only where its last output is finite, as its own pass would.
    [[gnu::target("avx2"), gnu::always_inline]] float last() const { return DSP::DCBlockingFilter::lastOutput(lanes); }
    [[gnu::target("avx2"), gnu::always_inline]] void keep() { dc.keepFinite(lanes); }

    Drive drive;
    Platform::Vdsp::StoredWideLookup<true> shape;
    DSP::DCBlockingFilter& dc;
    DSP::DCBlockingFilter::Lanes lanes;
};

// A shaper's table read as WaveShaper reads it (a shaper's table has two entries at least).
[[gnu::always_inline]] inline Platform::Vdsp::StoredWideLookup<true> lookupOf(const DSP::WaveShaper& s)
{
    return {s.table(), s.wideFactors()};
}
} // namespace

bool Filter::decideAtOnce()
{
    AtOnce& a = atOnce_;
    a.decided = false;
    if (!standSteady() || !ridesAtOnce() || !DSP::DCBlockingFilter::wideSteps() ||
        !Platform::Vdsp::wideTableLookup() || !stage1_.stepsWideThenBeside(stage2_, lowBoostFilter_))
        return false;
    a.driven = !stages_.driveIdle;
    float gain = 0.0f, weightA = 0.0f, weightB = 0.0f;
    if (a.driven && !driveStage_.standsAsProducts(stages_.drive, stages_.saturatorType, gain, weightA, weightB))
        return false;
    for (int j = 0; j < 8; ++j) {
        a.gain[j] = gain;
        a.weightA[j] = weightA;
        a.weightB[j] = weightB;
    }
    dcBlocker_.follow(sampleRate_, kDcCutoffHz);
    a.decided = true;
    return true;
}

// One call and one loop where there were three to six, each with its set-up and its pass over the
// block.
[[gnu::target("avx2")]] const float* Filter::runAtOnce(const float* in, unsigned n)
{
    DSP::ScopedFlushDenormals noDenormals;
    const AtOnce& a = atOnce_;
    float* out = grow(output_, n);
    float* work = grow(lowBoost_, n);
    bool kept = false;
    if (a.driven) {
        BoostThenBlockDc<StandingDrive> then{{lookupOf(driveStage_.asymmetricCurve()), a.gain, a.weightA, a.weightB},
                                             lookupOf(lowBoostShaper_),
                                             dcBlocker_,
                                             dcBlocker_.lanes()};
        kept = stage1_.processThenBesideWith(stage2_, out, in, n, lowBoostFilter_, work, stages_.boost, then);
    } else {
        BoostThenBlockDc<Undriven> then{{}, lookupOf(lowBoostShaper_), dcBlocker_, dcBlocker_.lanes()};
        kept = stage1_.processThenBesideWith(stage2_, out, in, n, lowBoostFilter_, work, stages_.boost, then);
    }
    if (!kept) [[unlikely]]
        return nullptr;
    return out;
}
#else
bool Filter::decideAtOnce(float)
{
    return false;
}

const float* Filter::runAtOnce(const float*, unsigned)
{
    return nullptr;
}
#endif

bool Filter::keepsAtOnce(const Stages& next) const
{
    const Stages& s = stages_;
    return atOnce_.decided && s.valid && !stagesFade_.fading() && !drive_.gliding() &&
           next.type == s.type && DSP::sameBits(next.low, s.low) && DSP::sameBits(next.drive, s.drive) &&
           next.saturatorType == s.saturatorType && next.driveIdle == s.driveIdle;
}

// The stages as the span's start left them; the envelope is only owed the frames.
const float* Filter::continueStages(const float* in, unsigned frames)
{
    DSP::ScopedFlushDenormals noDenormals;
    float* out = grow(output_, frames);
    envelope_.owe(frames);
    // The other ways may move what was decided (the drive stage's state, the DC blocker's rate).
    atOnce_.decided = false;
    if (standSteady())
        runSteadyStages(out, in, frames);
    else
        runStages(out, in, frames);
    dcBlocker_.process(out, out, frames, sampleRate_, kDcCutoffHz);
    return out;
}

// The envelope's levels are squared.
void Filter::setTimes(const Parameters::Filter& params)
{
    const float sustain = unit(params.env.sustain);
    envelope_.adsr().setADSR(envelopeSeconds(unit(params.env.attack)), envelopeSeconds(unit(params.env.decay)),
                             sustain * sustain, envelopeSeconds(unit(params.env.release)));
}

// Each parameter is read once, and the glides are aimed from those values only when one of them,
// the note or the rate moved: aimed again at the targets they hold, they would not move.
void Filter::readSettings(const NoteInformation& note, const Parameters::Filter& params, float sampleRate)
{
    const std::array<float, 13> x{params.type.normalizedValue(),     params.freq.normalizedValue(),
                                  params.envDepth.normalizedValue(), params.lfoDepth.normalizedValue(),
                                  params.reso.normalizedValue(),     params.drive.normalizedValue(),
                                  params.low.normalizedValue(),      params.velo.normalizedValue(),
                                  params.key.normalizedValue(),      std::bit_cast<float>(params.saturatorType),
                                  std::bit_cast<float>(note.velocity), std::bit_cast<float>(note.note),
                                  sampleRate};
    readFor_ = {note.velocity, note.note, params.saturatorType};
    if (!settingsKey_.changed(x))
        return;
    held_.type = choice(x[0]);
    held_.saturatorType = params.saturatorType;
    const float e = bipolar(x[2]);
    const float L = clamp01(x[3]);
    const unsigned glide = glideFrames(sampleRate);
    cutoff_.setTarget(clamp01(x[1]), glide);
    envDepth_.setTarget(e * std::fabs(e), glide);
    lfoDepth_.setTarget(L * L, glide);
    const float resonance = clamp01(x[4]);
    resonance_.setTarget(resonance,
                         resonanceGlideFrames(clamp01(x[1]), resonance_.value(), resonance, glide));
    drive_.setTarget(clamp01(x[5]), glide);
    low_.setTarget(clamp01(x[6]), glide);
    const float velo = clamp01(x[7]);
    const float velocity = static_cast<float>(note.velocity) / 127.0f;
    velocity_.setTarget(velo * velo * velocity * velocity, glide);
    const float key = clamp01(x[8]);
    // Key tracking around middle C: at full amount the cutoff doubles per octave.
    keyTracking_.setTarget(1.0f + key * key * (std::exp2(static_cast<float>(note.note - 60) / 12.0f) - 1.0f),
                           glide);
}

// n samples from offset with the modulation held; while a setting glides, in glide spans, each at
// the settings' values where it ends.
void Filter::renderSpan(float* out, const float* in, unsigned offset, unsigned n, bool gliding)
{
    const auto render = [&](unsigned at, unsigned length) {
        setHeldStages();
        runStages(out + at, in + at, length);
    };
    if (!gliding) {
        render(offset, n);
        return;
    }
    forEachGlideSpan(offset, n, [&](unsigned at, unsigned length) {
        advanceGlides(length);
        render(at, length);
    });
    gliding_ = isGliding();
}

// The drive moves sample by sample as the stages run (runStages).
void Filter::advanceGlides(unsigned n)
{
    for (DSP::LinearGlide* g : {&cutoff_, &envDepth_, &lfoDepth_, &resonance_, &velocity_, &keyTracking_})
        g->advance(n);
    low_.advance(n);
}

void Filter::setStages(unsigned filterType, float cutoff, float resonance, float drive, unsigned saturatorType,
                       float low)
{
    const bool twoStages = filterType != 0;
    // The second stage starts a fade in from rest: its old state belongs to another sound.
    if (twoStages && !stagesFade_.towardsB() && !stagesFade_.fading())
        stage2_.reset();
    stagesFade_.aim(twoStages, glideFrames_);
    stage1_.setLpfParam(cutoff, resonance);
    if (twoStages || stagesFade_.fading())
        stage2_.setLpfParam(cutoff, resonance * 0.5f);
    if (cutsLow(low)) {
        // Low cut: at 0 up to half the cutoff, nothing as low approaches 0.25.
        lowCut_.setFrequency(cutoff * 0.5f * lowCutSweep_(clamp01(1.0f - 4.0f * low)));
    } else {
        lowBoostFilter_.setLpfParam(cutoff * 0.5f, 0.0f);
    }
    // A drive stage that passes the signal untouched keeps doing so at the same drive (bit for bit:
    // it tells -0 from 0).
    const bool driveIdle = stages_.driveIdle && DSP::sameBits(drive, stages_.drive);
    const Stages next{cutoff, resonance, drive, low, lowBoost(low), filterType, saturatorType, driveIdle, true};
    // Where the low boost ramps from (runStages): the last stages' boost, none while they cut.
    const Stages& from = stages_.valid ? stages_ : next;
    boostFrom_ = cutsLow(from.low) ? 0.0f : from.boost;
    if (!keepsAtOnce(next))
        atOnce_.decided = false;
    stages_ = next;
}

// A resonant stage excited off its peak rings at its own frequency for about Q / (pi f) seconds: a
// resonance raised faster than that rings in on top of the tone it then settles at, up to twice
// as loud (and into the output's clip at a low cutoff), so it rises over twice that time. The
// stage's Q is 20 r^2 + 0.7 (BiquadFilter::design); f, as a share of half the rate, is the
// cutoff's curve, which the modulation moves about it.
unsigned Filter::resonanceGlideFrames(float x, float from, float to, unsigned glide)
{
    const float r = std::max(from, to);
    const float q = 20.0f * r * r + 0.7f;
    const float f = std::max(cutoffCurve(x), 1.0e-4f);
    const float rings = 2.0f * q / (3.14159265f * f); // frames: Q / (pi f (rate / 2)) seconds
    const float longest = 20.0f * static_cast<float>(glide); // 0.2 s
    return std::max(glide, static_cast<unsigned>(std::min(2.0f * rings, longest)));
}

// Above a low end of 0.25, the share of the input's low end added back: up to 4 at 1.
float Filter::lowBoost(float low)
{
    const float b = (low - 0.25f) / 0.75f;
    return 4.0f * b * b;
}

// The designs and the low cut's frequency are those set for stages_.
void Filter::runStages(float* out, const float* in, unsigned n)
{
    Stages& s = stages_;
    const bool lowCut = cutsLow(s.low);
    const float boost = s.boost;
    // A low boost that moved since the last segment ramps across this one (rampBoost), as a gain
    // stage follows a glide: a step every glide span would be heard as a buzz.
    const bool boostRamps = !lowCut && boostFrom_ != boost;
    // The low boost's low-pass takes the unfiltered input: where the two stages run alone, it
    // steps beside them. It runs even at no boost so that raising the boost later starts from its
    // current state.
    float* work = lowCut ? nullptr : grow(lowBoost_, n);
    bool boostFiltered = false;
    if (stagesFade_.fading()) {
        float* two = grow(twoStages_, n);
        stage1_.process(out, in, n);
        stage2_.process(two, out, n);
        stagesFade_.mix(out, out, two, n);
    } else if (s.type != 0 && !lowCut && !boostRamps) {
        stage1_.processThenBeside(stage2_, out, in, n, lowBoostFilter_, work, boost);
        boostFiltered = true;
    } else if (s.type != 0) {
        stage1_.processThen(stage2_, out, in, n);
    } else {
        stage1_.process(out, in, n);
    }
    if (drive_.gliding()) {
        // A gliding drive changes the driven copy's gain and its share at once: between the
        // points of a glide span they would step and bend. It moves sample by sample instead.
        for (unsigned i = 0; i < n; ++i)
            driveStage_.process(out + i, out + i, 1, drive_.advance(1), s.saturatorType);
        s.drive = drive_.value();
        s.driveIdle = driveStage_.passes(s.drive);
    } else {
        driveStanding(out, n);
    }
    if (lowCut) {
        if (!cutting_) {
            // The low cut comes in from rest: its state, left from when it last cut, would step the
            // signal by as much. A low cut that was just left takes up the part of its state still
            // fading out (below), where the signal stands.
            lowCut_.setState(residual_ * residualWeight());
            residualLeft_ = 0;
            cutting_ = true;
        }
        lowCut_.process(out, out, n);
        boostFrom_ = 0.0f;
        return;
    }
    if (cutting_) {
        // The low cut is left at its lowest frequency, where it holds its state: taken away at
        // once, that state would step the signal, so it fades out over the glide time.
        residual_ = lowCut_.state();
        residualLeft_ = glideFrames_;
        cutting_ = false;
        // The low boost's filter stood still while the low cut ran: it starts again from rest
        // rather than from a state of long ago, under a boost that rises from 0.
        lowBoostFilter_.reset();
    }
    // Low boost: the unfiltered input's low end, shaped, added back.
    if (boostRamps)
        rampBoost(work, in, n);
    else if (!boostFiltered)
        lowBoostFilter_.processScaled(work, in, n, boost);
    if (boostRamps && boost <= 0.0f)
        lowBoostShaper_.processAdding(out, work, n);
    else
        addLowBoost(out, work, n);
    boostFrom_ = boost;
    if (residualLeft_ > 0)
        fadeResidual(out, n);
}

// The low boost's filtered input scaled along a straight line from the last segment's boost to
// this one's, reached at the segment's last sample.
void Filter::rampBoost(float* work, const float* in, unsigned n)
{
    lowBoostFilter_.processScaled(work, in, n, 1.0f);
    const float from = boostFrom_;
    const float step = (stages_.boost - from) / static_cast<float>(n);
    for (unsigned i = 0; i < n; ++i)
        work[i] *= from + step * static_cast<float>(i + 1);
}

// How much of the left low cut's state is still taken away: 1 where it was left, 0 at the end of
// the glide time, along the S-curve.
float Filter::residualWeight() const
{
    if (residualLeft_ == 0 || glideFrames_ == 0)
        return 0.0f;
    const float t = static_cast<float>(residualLeft_) / static_cast<float>(glideFrames_);
    return t * t * (3.0f - 2.0f * t);
}

void Filter::fadeResidual(float* out, unsigned n)
{
    for (unsigned i = 0; i < n && residualLeft_ > 0; ++i) {
        out[i] -= residual_ * residualWeight();
        --residualLeft_;
    }
}

void Filter::reset()
{
    // A new note starts at the settings as they are.
    for (DSP::LinearGlide* g : {&cutoff_, &envDepth_, &lfoDepth_, &resonance_, &velocity_, &keyTracking_})
        g->snapNext();
    low_.snapNext();
    drive_.snapNext();
    // The next targets are taken at once, even where they stand as they are.
    settingsKey_.forget();
    reads_.forget();
    gliding_ = isGliding();
    stagesFade_.snapNext();
    stage1_.reset();
    stage2_.reset();
    lowBoostFilter_.reset();
    lowCut_.reset();
    cutting_ = false;
    residualLeft_ = 0;
    driveStage_.reset();
    dcBlocker_.reset();
    stages_ = {};
    atOnce_.decided = false;
}

void Filter::gateOn(VoicingType type)
{
    if (type == VoicingType::NewNote)
        reset();
    envelope_.gateOn(type);
}

void Filter::gateOff()
{
    envelope_.gateOff();
}

void Filter::kill()
{
    envelope_.kill();
    reset();
}

} // namespace Lumora::Corvane::Module
