#pragma once

// The DC blocker y = (x - x1) + R y1 written out sample by sample. Within a block each whole group
// of four samples (counted from the block's start) takes its outputs from the output before the
// group and the differences d inside it,
//     y[j] = d[j] + R d[j-1] + R^2 d[j-2] + R^3 d[j-3] + R^(j+1) y[-1]   (terms with m < 0 left out),
// summed left to right with R^k rounded to float from double; the samples after the last whole group
// take the recursion itself. A block whose last output is not finite is silence and clears the state.
namespace Lumora::DSP::Reference {

class PlainDCBlocker {
public:
    void process(float* out, const float* in, unsigned n, float sampleRate, float cutoff);

private:
    float x1_ = 0.0f;
    float y1_ = 0.0f;
};

} // namespace Lumora::DSP::Reference
