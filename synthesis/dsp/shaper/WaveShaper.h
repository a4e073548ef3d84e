#pragma once

#include "platform/vdsp/Vdsp.h"
#include "platform/vdsp/WideLookup.h"

namespace Lumora::DSP {

// Maps samples through a table of N entries spanning the input range [-1, 1) by linear
// interpolation; inputs beyond the range (and NaN) read the end entries. Starts as the identity.
//
// A table is never written once built, and every shaper of one curve reads the same one: it is built
// the first time the process asks for that curve (a voice's shapers are alike in every voice of every
// instance, and building them per voice cost a new instance as much as the rest of its voices' making).
class WaveShaper {
public:
    explicit WaveShaper(unsigned N);
    virtual ~WaveShaper() = default;

    // out may be in.
    virtual void process(float* out, const float* in, unsigned n);
    // out[i] += the table's sample for in[i], the sums of process() into a buffer added to out, in one
    // pass. Reads the table as it stands, whatever process() a derived shaper has. Inline: a voice's
    // filter calls it every block, and the call cost a short block more than the scale it works out.
    void processAdding(float* out, const float* in, unsigned n)
    {
        const float half = halfLength();
        Platform::Vdsp::tableLookupAdd(in, half, half, table_, length_, out, out, n);
    }

    unsigned length() const { return length_; }
    // Sample x reads the table at position (N/2) x + N/2 (limited to the table by the lookup; NaN
    // reads the first entry): this N/2 is the lookup's scale and offset.
    float halfLength() const { return float(length()) * 0.5f; }
    const float* table() const { return table_; }
    // The wide lookup's factors for this table, laid out once: its length never changes.
    const Platform::Vdsp::WideLookupFactors& wideFactors() const { return wideFactors_; }

protected:
    // Fills the N entries of a curve's table from its parameter k.
    using Fill = void (*)(float* table, unsigned N, float k);
    // A shaper of the curve that fill makes from k: the table the process holds for (fill, k, N).
    WaveShaper(Fill fill, float k, unsigned N);

private:
    const float* table_;
    unsigned length_;
    Platform::Vdsp::WideLookupFactors wideFactors_;
};

} // namespace Lumora::DSP
