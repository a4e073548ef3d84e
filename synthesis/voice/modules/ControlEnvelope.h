#pragma once

#include "engine/parameter/ParameterReads.h"
#include "engine/voice/VoicingType.h"
#include "synthesis/dsp/envelope/ADSR.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane::Module {

// A modulation envelope that a module reads once per control span. Over a block that spans whole
// control spans it runs as it always ran, span by span, and is read at any sample. Over blocks
// shorter than a span it stands still while the blocks go by and catches up at the next span's
// start, over the frames gone by, with the times that were set for them: the same steps as one
// block of the whole span takes. A gate change catches up first, so it meets the envelope where
// the elapsed time puts it.
class ControlEnvelope {
public:
    explicit ControlEnvelope(bool squareOutput);

    DSP::ENV::ADSR& adsr() { return envelope_; }
    const DSP::ENV::ADSR& adsr() const { return envelope_; }

    // An attack-decay group's times (setAttackDecay), taken again only where a parameter value was
    // stored since they were last taken: the same values would set the same points.
    void takeAttackDecay(const ParameterBlocks::AttackDecay& times)
    {
        if (timesReads_.due(&times, 0.0f))
            setAttackDecay(envelope_, times);
    }

    // The rate of every block to come, and room for blocks of up to maxFrames in control spans, so
    // that runBlock never allocates. Frames still owed went by at the rate before: they run first.
    void prepare(float sampleRate, unsigned maxFrames);
    // A block of whole control spans: any frames still owed first, then the block in spans.
    void runBlock(unsigned frames);
    // The start of a span of short blocks: catches up and answers the level there.
    float openSpan();
    // A short block goes by; the envelope owes its frames.
    void owe(unsigned frames) { owed_ += frames; }
    // Whether the envelope sustains: frames it owes then run as they would have run block by block.
    bool sustains() const { return envelope_.sustains(); }
    // Runs any frames still owed, with the times set for them. Inline: most envelopes owe nothing
    // by the time a module asks again.
    void catchUp()
    {
        if (owed_ != 0)
            runOwed();
    }
    // A block rendered sample by sample (out may be null), after any frames still owed.
    void render(float* out, unsigned frames);

    void gateOn(VoicingType type);
    void gateOff();
    void kill();

private:
    void runOwed();

    DSP::ENV::ADSR envelope_;
    unsigned owed_ = 0;
    float sampleRate_ = 0.0f;
    ParameterReads timesReads_;
};

} // namespace Lumora::Corvane::Module
