#pragma once

#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane {

// How a voice's blocks meet the control spans. Blocks of a whole span or more, and every block of
// engine version 1, render on their own. Shorter blocks share spans: one opens where the last span
// has no room left for it, where a gate change or a kill broke it, or where the note's frequency
// moved (a portamento or a pitch bend under way is followed block by block), and holds for the
// blocks that fit in the rest. While the voice mix fades, every short block opens a span.
class VoiceSpans {
public:
    // The span the next block meets; mixFading() is asked only of a block that could continue one.
    template <class MixFading>
    Module::Span next(unsigned frames, unsigned version, float noteFrequency, MixFading&& mixFading)
    {
        // The usual short block first: what is left of a span is always shorter than a span, so a
        // block that fits in it is short too.
        if (continues(frames, version, noteFrequency, mixFading)) {
            take(frames);
            return Module::Span::Continues;
        }
        if (frames == 0 || frames >= Module::kControlBlock || Module::isFirstEngineVersion(version)) {
            left_ = 0;
            return Module::Span::Whole;
        }
        left_ = Module::kControlBlock - frames;
        frequency_ = noteFrequency;
        return Module::Span::Opens;
    }

    // Whether the next block continues the span in force (next() then answers Continues), and the
    // frames it so takes from the span.
    template <class MixFading>
    bool continues(unsigned frames, unsigned version, float noteFrequency, MixFading&& mixFading) const
    {
        return left_ >= frames && frames != 0 && noteFrequency == frequency_ && !mixFading() &&
               !Module::isFirstEngineVersion(version);
    }
    void take(unsigned frames) { left_ -= frames; }
    // The frames left in the span in force.
    unsigned left() const { return left_; }

    // The next short block opens a span.
    void breakSpan() { left_ = 0; }

private:
    // Frames left in the span in force (0 when none is), and the note frequency it opened with.
    unsigned left_ = 0;
    float frequency_ = 0.0f;
};

} // namespace Lumora::Corvane
