#pragma once

#include "engine/voice/NoteInformation.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/voice/modules/ControlEnvelope.h"
#include "synthesis/voice/modules/ModuleCommon.h"

// How a voice module meets the span a block belongs to (see Span), written once for the oscillator,
// the resonator, the filter and the amplifier:
// - a block that continues a span owes the module's modulation envelope its frames;
// - a block that opens one catches the envelope up to the span's start, takes the envelope's times
//   and the settings, and holds the span's modulation: the envelope's level there, the LFO's and the
//   note's frequency;
// - a whole block runs the envelope over its control segments and takes the times and settings;
//   it renders segment by segment, each at its own modulation (forEachHeldSegment).
// A module without a modulation envelope (the amplifier) only takes its settings where a span
// opens or a block stands whole.
//
// The module hands over what it does at each step: takeTimes() (the envelope's times from its
// parameters), takeSettings() (the block's settings and glide targets) and, with an envelope,
// hold(env, lfo, frequency) (a span's modulation; the LFO itself, whose level the module reads where
// it hears it, heldLfoLevel).
namespace Lumora::Corvane::Module {

// The level a module holds over a span for an LFO it does not hear there, its depths standing at 0:
// every level in [0, 1] then gives it the same settings to the bit. A shared LFO's level waits for its
// first reader, so one that no voice hears is not worked out at all.
inline constexpr float kUnheardLfo = 0.5f;

inline float heldLfoLevel(const DSP::LFO& lfo, bool heard)
{
    return heard ? lfo.level() : kUnheardLfo;
}

template <class TakeTimes, class TakeSettings, class Hold>
void followSpan(ControlEnvelope& envelope, Span span, unsigned frames, const DSP::LFO& lfo,
                const NoteInformation& note, TakeTimes&& takeTimes, TakeSettings&& takeSettings, Hold&& hold)
{
    switch (span) {
    case Span::Continues:
    case Span::Plain:
        envelope.owe(frames);
        return;
    case Span::Opens: {
        // The envelope catches up with the times of the span gone by before it takes new ones.
        const float env = envelope.openSpan();
        takeTimes();
        envelope.owe(frames);
        takeSettings();
        hold(env, lfo, note.frequency);
        return;
    }
    case Span::Whole:
        takeTimes();
        envelope.runBlock(frames);
        takeSettings();
        return;
    }
}

template <class TakeSettings>
void followSpan(Span span, TakeSettings&& takeSettings)
{
    if (span != Span::Continues)
        takeSettings();
}

// The control segments of a whole block, each with its modulation: fn(offset, length, env, lfo,
// frequency), where frequency() asks for the segment's pitch (the pitch module draws its jitter on
// every question, so a module asks only where it uses the answer).
template <class Fn>
void forEachHeldSegment(unsigned frames, unsigned engineVersion, const ControlEnvelope& envelope, const DSP::LFO& lfo,
                        const NoteInformation& note, Fn&& fn)
{
    const bool wholeBlock = isSingleSegment(frames, engineVersion);
    forEachSegment(frames, engineVersion, [&](unsigned offset, unsigned n) {
        fn(offset, n, segmentLevel(envelope.adsr(), wholeBlock, offset), segmentLevel(lfo, wholeBlock, offset),
           [&] { return segmentFrequency(note, wholeBlock, offset); });
    });
}

} // namespace Lumora::Corvane::Module
