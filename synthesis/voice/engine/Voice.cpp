#include "synthesis/voice/engine/Voice.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/common/SameBits.h"
#include "synthesis/dsp/common/ScopedFlushDenormals.h"
#include "synthesis/voice/engine/Instrument.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane {

namespace {

// The resonator's output route: 1 sends it through the filter, any other value around it.
constexpr unsigned kRouteThroughFilter = 1;

} // namespace

Voice::Voice(const iSynthAudioEngine* engine) : iVoice(engine, 0, 1) {}

Voice::~Voice() = default;

// Every voice lays its buffers out alike for a block length: the first measures what the scratch must
// hold for it, and each then takes its places there.
void Voice::onAllocateRenderResources(iInstrument* instrument, float sampleRate) {
    prepareModules(instrument, sampleRate);
    breakSpan();
}

// The modules take the rate and their places again: the first voice's pass allocates the scratch,
// later passes (every other voice, or a block at a rate the resources were not allocated for) find it
// provided and only place the buffers where they were, allocating nothing.
void Voice::prepareModules(iInstrument* instrument, float sampleRate) {
    sampleRate_ = sampleRate;
    auto* synth = static_cast<Instrument*>(instrument);
    const unsigned frames = synth->blockFrames();
    if (!synth->voiceScratch().providedFor(frames)) {
        DSP::ScratchArena::Layout measure;
        reserveScratch(frames, measure);
        synth->voiceScratch().provide(measure, frames);
    }
    DSP::ScratchArena::Layout places(synth->voiceScratch());
    reserveScratch(frames, places);
}

void Voice::reserveScratch(unsigned frames, DSP::ScratchArena::Layout& layout) {
    for (DSP::ScratchBuffer* b : {&work_, &routeWeights_, &routedShare_})
        b->reserve(frames, &layout);
    pitch_.prepare(sampleRate_, frames);
    osc_.prepare(sampleRate_, frames, &layout);
    noise_.prepare(sampleRate_, frames, &layout);
    resonator_.prepare(sampleRate_, frames, &layout);
    filter_.prepare(sampleRate_, frames, &layout);
    amp_.prepare(sampleRate_, frames, &layout);
}

bool Voice::process(iInstrument* instrument, const NoteInformation& incoming,
                    const std::vector<const float*>&, const std::vector<float*>& outputs,
                    unsigned frames, float sampleRate, const Clock&,
                    const MidiBlock&) {
    if (!DSP::sameBits(sampleRate, sampleRate_)) [[unlikely]]
        prepareModules(instrument, sampleRate);
    if (plain_)
        return continueSpan(instrument, incoming, outputs, frames, sampleRate);
    return render(instrument, incoming, outputs, frames, sampleRate);
}

bool Voice::continueSpan(iInstrument* instrument, const NoteInformation& incoming,
                         const std::vector<float*>& outputs, unsigned frames, float sampleRate) {
    auto* synth = static_cast<Instrument*>(instrument);
    if (spans_.continues(frames, synth->engineVersion(), incoming.frequency,
                         [synth] { return synth->voiceFade().fading(); }) &&
        DSP::ScopedFlushDenormals::held()) {
        if (const float* dry = osc_.process(frames, note_, synth->parameters().osc, synth->oscLFO(),
                                            synth->engineVersion(), synth->audioQuality(), Module::Span::Plain)) {
            continuePlain(*synth, incoming, dry, outputs[0], frames);
            return true;
        }
    }
    return render(instrument, incoming, outputs, frames, sampleRate);
}

bool Voice::render(iInstrument* instrument, const NoteInformation& incoming,
                   const std::vector<float*>& outputs, unsigned frames, float sampleRate) {
    plain_ = false;
    auto* synth = static_cast<Instrument*>(instrument);
    const Parameters& params = synth->parameters();
    const unsigned version = synth->engineVersion();
    const Module::Span span =
        spans_.next(frames, version, incoming.frequency, [synth] { return synth->voiceFade().fading(); });
    // No span the voice meets is Plain: only its plain blocks hand that to the modules. Said so, the
    // modules' inline entries drop their look for it here, and render() stays as small as it was,
    // small enough to keep the noise's block inline.
    if (span == Module::Span::Plain)
        __builtin_unreachable();
    const float* dry = nullptr;
    const float* resonated = nullptr;

    if (span != Module::Span::Continues) {
        const float f = pitch_.process(frames, incoming, params.pitch, synth->pitchLFO(), version, span);
        // The later modules hear the modulated pitch, and may ask the pitch module for it at any
        // sample of the block.
        note_.note = incoming.note;
        note_.velocity = incoming.velocity;
        note_.frequency = f;
        note_.pitch = incoming.pitch;
        note_.frequencyProvider = &pitch_;
        // The gate states and the pressure as they stand where the span opens: no module reads them
        // within a span, whose blocks so copy nothing of the note.
        note_.previousState = incoming.previousState;
        note_.state = incoming.state;
        note_.pressure = incoming.pressure;
        if (routeReads_.due(&params, sampleRate_)) {
            throughFilter_ = Module::choice(params.resonator.outputRoute) == kRouteThroughFilter;
            routeFade_.aim(throughFilter_, Module::glideFrames(sampleRate));
        }
    } else {
        pitch_.process(frames, incoming, params.pitch, synth->pitchLFO(), version, Module::Span::Continues);
        dry = continueQuietSources(*synth, frames, &resonated);
    }
    const NoteInformation& note = note_;

    const float* resonator = dry;
    if (dry == nullptr) {
        const float* oscillator = osc_.process(frames, note, params.osc, synth->oscLFO(), version,
                                               synth->audioQuality(), span);
        const float* noise = noise_.process(frames, note, params.noise, version, span);
        resonator = resonator_.process(&dry, &resonated, oscillator, noise, frames, note,
                                       params.resonator, synth->resonatorLFO(), version, span);
    }

    const float* filtered = nullptr;
    if (routeFade_.fading()) {
        filtered = filterMovingRoute(dry, resonated, frames, params, *synth, version, span);
    } else if (throughFilter_) {
        filtered = filter_.process(resonator, frames, note, params.filter, synth->filterLFO(), version,
                                   span);
    } else {
        // The resonator bypasses the filter: only the dry signal is filtered.
        const float* filteredDry =
            filter_.process(dry, frames, note, params.filter, synth->filterLFO(), version, span);
        float* sum = Module::grow(work_, frames);
        Platform::Vdsp::add(filteredDry, resonated, sum, frames);
        filtered = sum;
    }

    amp_.process(outputs[0], filtered, frames, note, params.amp, span);
    if (span == Module::Span::Opens)
        plain_ = planSpan();
    return amp_.isActive();
}

bool Voice::planSpan() {
    const unsigned left = spans_.left();
    return sourcesStayQuiet(left) && !routeFade_.fading() && throughFilter_ &&
           filter_.continuesPlain(left) && amp_.continuesPlain(left);
}

// The oscillator's steady read made the dry sum (see continueQuietSources); the filter and the
// amplifier continue as they would, without a look at what the plan answered.
void Voice::continuePlain(const Instrument& synth, const NoteInformation& incoming, const float* dry, float* out,
                          unsigned frames) {
    spans_.take(frames);
    const Parameters& params = synth.parameters();
    const unsigned version = synth.engineVersion();
    pitch_.process(frames, incoming, params.pitch, synth.pitchLFO(), version, Module::Span::Plain);
    noise_.process(frames, note_, params.noise, version, Module::Span::Plain);
    resonator_.process(nullptr, nullptr, dry, nullptr, frames, note_, params.resonator, synth.resonatorLFO(), version,
                       Module::Span::Plain);
    const float* filtered = filter_.process(dry, frames, note_, params.filter, synth.filterLFO(), version,
                                            Module::Span::Plain);
    amp_.process(out, filtered, frames, note_, params.amp, Module::Span::Plain);
    // A span with no frames left makes the next block open one: it goes to render without a look here.
    plain_ = spans_.left() != 0;
}

// A block that continues a span with the noise silenced and the resonator resting: the resonator
// passes its dry sum, the oscillator's samples plus the noise's silence, which the oscillator's steady
// read makes in its own pass. Only under a thread's flush guard, under which the resonator's own
// guard, taken for its sum, would change nothing. Null where the block does not go so, nothing done.
const float* Voice::continueQuietSources(const Instrument& synth, unsigned frames, const float** resonated) {
    if (!sourcesStayQuiet(frames) || !DSP::ScopedFlushDenormals::held())
        return nullptr;
    const Parameters& params = synth.parameters();
    const unsigned version = synth.engineVersion();
    const float* dry =
        osc_.process(frames, note_, params.osc, synth.oscLFO(), version, synth.audioQuality(), Module::Span::Plain);
    if (dry == nullptr)
        return nullptr;
    noise_.process(frames, note_, params.noise, version, Module::Span::Plain);
    return resonator_.process(nullptr, resonated, dry, nullptr, frames, note_, params.resonator, synth.resonatorLFO(),
                              version, Module::Span::Plain);
}

// The filter hears the dry signal and the share w of the resonated one that goes through it; the
// rest, 1 - w, is added after it. w moves along the route's crossfade, so the resonated signal
// changes route without a step.
const float* Voice::filterMovingRoute(const float* dry, const float* resonated, unsigned frames,
                                      const Parameters& params, const Instrument& synth, unsigned version,
                                      Module::Span span) {
    float* w = Module::grow(routeWeights_, frames);
    float* share = Module::grow(routedShare_, frames);
    float* in = Module::grow(work_, frames);
    routeFade_.weights(w, frames);
    Platform::Vdsp::multiply(resonated, w, share, frames);
    Platform::Vdsp::add(dry, share, in, frames);
    const float* filtered =
        filter_.process(in, frames, note_, params.filter, synth.filterLFO(), version, span);
    float* out = Module::grow(work_, frames);
    for (unsigned i = 0; i < frames; ++i)
        out[i] = filtered[i] + (resonated[i] - share[i]);
    return out;
}

bool Voice::isActive() const { return amp_.isActive(); }

void Voice::onKill() {
    breakSpan();
    routeReads_.forget();
    routeFade_.snapNext();
    pitch_.kill();
    osc_.kill();
    noise_.kill();
    resonator_.kill();
    filter_.kill();
    amp_.kill();
}

void Voice::onNoteOn(iInstrument*, VoicingType voicing, int, int, int, int) {
    breakSpan();
    routeReads_.forget();
    // A new note starts on the route as it is.
    if (voicing == VoicingType::NewNote)
        routeFade_.snapNext();
    pitch_.gateOn(voicing);
    osc_.gateOn(voicing);
    noise_.gateOn(voicing);
    resonator_.gateOn(voicing);
    filter_.gateOn(voicing);
    amp_.gateOn(voicing);
}

void Voice::onNoteOff(iInstrument*, int, int, int) {
    breakSpan();
    pitch_.gateOff();
    osc_.gateOff();
    noise_.gateOff();
    resonator_.gateOff();
    filter_.gateOff();
    amp_.gateOff();
}

} // namespace Lumora::Corvane
