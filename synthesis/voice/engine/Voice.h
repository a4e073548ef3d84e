#pragma once

#include <cstddef>
#include <vector>

#include "engine/parameter/ParameterReads.h"
#include "engine/voice/iVoice.h"
#include "synthesis/dsp/common/PathCrossfade.h"
#include "synthesis/dsp/common/PopulatedPages.h"
#include "synthesis/voice/modules/AMP.h"
#include "synthesis/voice/modules/Filter.h"
#include "synthesis/voice/modules/Noise.h"
#include "synthesis/voice/modules/OSC.h"
#include "synthesis/voice/modules/Pitch.h"
#include "synthesis/voice/modules/ModuleCommon.h"
#include "synthesis/voice/modules/Resonator.h"
#include "synthesis/voice/engine/VoiceSpans.h"

namespace Lumora::Corvane {

class Instrument;

// One polyphonic voice: pitch, oscillator, noise, resonator, filter and amplifier in a chain,
// rendering mono into its single output channel. It lives as long as its amplifier envelope.
class Voice : public iVoice {
public:
    explicit Voice(const iSynthAudioEngine* engine);
    ~Voice() override;

    // An instrument builds all its voices as it is made, in slots of one populated mapping
    // (Instrument::createVoice). A voice made beyond its slots, or by another factory, takes pages of
    // its own, populated at once (DSP::populatedPages) rather than faulted in one by one as its
    // modules are built.
    static void* operator new(std::size_t bytes) { return DSP::populatedPages(bytes); }
    static void operator delete(void* voice, std::size_t bytes) noexcept { DSP::releasePopulatedPages(voice, bytes); }

    // Sizes every module's buffers for the instrument's largest block, so that rendering never
    // allocates. The voices render one after another, so the buffers a block uses and forgets are
    // places in the instrument's voice scratch, the same for every voice; a voice keeps only what
    // it carries from block to block.
    void onAllocateRenderResources(iInstrument* instrument, float sampleRate) override;

    bool process(iInstrument* instrument, const NoteInformation& note,
                 const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                 unsigned frames, float sampleRate, const Clock& clock,
                 const MidiBlock& midi) override;
    bool isActive() const override;
    void onKill() override;
    void onNoteOn(iInstrument* instrument, VoicingType voicing, int fromNote, int note, int velocity,
                  int pressure) override;
    void onNoteOff(iInstrument* instrument, int note, int velocity, int pressure) override;

    const Module::Pitch& pitchModule() const { return pitch_; }
    const Module::AMP& ampModule() const { return amp_; }

private:
    // process() for a block that may continue its span plainly (plain_): continuePlain where it does,
    // else render. Apart from process(), so that the other blocks go to render without a frame.
    [[gnu::noinline]] bool continueSpan(iInstrument* instrument, const NoteInformation& incoming,
                                        const std::vector<float*>& outputs, unsigned frames, float sampleRate);
    // process() for every block that does not continue its span plainly.
    [[gnu::noinline]] bool render(iInstrument* instrument, const NoteInformation& incoming,
                                  const std::vector<float*>& outputs, unsigned frames, float sampleRate);
    // Where a span opens, once its block has rendered: whether the blocks that continue it are plain,
    // their sources quiet (continueQuietSources), the route standing through the filter, and the
    // filter and the amplifier able to go Plain (their continuesPlain) for all of the span's frames
    // left. Each such block then asks only what depends on it: its length against the span's, the
    // note's frequency, the mix fade, the engine version, the thread's flush guard and the
    // oscillator's steady read.
    // Out of line: render() keeps the noise's block inline only while it stays as small as it was.
    [[gnu::noinline]] bool planSpan();
    // A plain block: every module's process() as Span::Plain, its continuing work with none of the
    // questions the opening answered.
    void continuePlain(const Instrument& synth, const NoteInformation& incoming, const float* dry, float* out,
                       unsigned frames);
    // The next short block opens a span, and decides again whether its blocks are plain.
    void breakSpan()
    {
        spans_.breakSpan();
        plain_ = false;
    }

    // The usual block of a span with the noise silenced and the resonator resting: the oscillator, the
    // noise and the resonator as Span::Plain, the dry signal (the resonator's output) made in the
    // oscillator's pass, resonated the resonator's silence; null where the block does not go so.
    const float* continueQuietSources(const Instrument& synth, unsigned frames, const float** resonated);
    // Whether the sources may go in the oscillator's one pass for the next frames of the span: the noise
    // silenced for it and the resonator resting through them.
    bool sourcesStayQuiet(unsigned frames) const
    {
        return noise_.continuesPlain(frames) && resonator_.continuesPlain(frames);
    }
    // The filter's output while the resonator's route moves between around and through it.
    const float* filterMovingRoute(const float* dry, const float* resonated, unsigned frames,
                                   const Parameters& params, const Instrument& synth, unsigned version,
                                   Module::Span span);
    [[gnu::noinline]] void prepareModules(iInstrument* instrument, float sampleRate);
    void reserveScratch(unsigned frames, DSP::ScratchArena::Layout& layout);

    // The rate the modules were prepared for: a block at another is met by preparing them again.
    float sampleRate_ = 0.0f;
    DSP::ScratchBuffer work_;
    DSP::ScratchBuffer routeWeights_;
    DSP::ScratchBuffer routedShare_;
    // The note as the modules hear it, its frequency, gate states and pressure held over a span of
    // short blocks. No module reads a note number, so its pitch is the glided note's as the voice base
    // hands it, not that of the modulated frequency, which would cost a logarithm wherever a span opens.
    NoteInformation note_;
    // The resonator's route, read where a span opens, and the crossfade from around the filter (A)
    // to through it (B) or back.
    bool throughFilter_ = true;
    // What planSpan answered for the span in force (false where none is). Beside throughFilter_, in
    // the padding before the crossfade: the modules keep their places in the voice.
    bool plain_ = false;
    DSP::PathCrossfade routeFade_;
    // When the route was last read: it is aimed again only where a parameter value or the rate
    // (prepareModules) moved, or where a note or a kill set the crossfade to snap.
    ParameterReads routeReads_;
    VoiceSpans spans_;
    Module::Pitch pitch_;
    Module::OSC osc_;
    Module::Noise noise_;
    Module::Resonator resonator_;
    Module::Filter filter_;
    Module::AMP amp_;
};

} // namespace Lumora::Corvane
