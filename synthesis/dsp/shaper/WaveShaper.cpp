#include "synthesis/dsp/shaper/WaveShaper.h"

#include "platform/vdsp/Vdsp.h"

namespace Lumora::DSP {

WaveShaper::WaveShaper(unsigned N) : table_(N < 2 ? 2 : N), wideFactors_(table_.size() - 1, halfLength(), halfLength())
{
    const unsigned size = length();
    for (unsigned i = 0; i < size; ++i)
        table_[i] = float(i) * (2.0f / float(size)) - 1.0f;
}

void WaveShaper::process(float* out, const float* in, unsigned n)
{
    const float half = halfLength();
    Platform::Vdsp::tableLookup(in, half, half, table_.data(), table_.size(), out, n);
}

} // namespace Lumora::DSP
