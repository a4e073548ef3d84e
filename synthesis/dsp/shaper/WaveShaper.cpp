#include "synthesis/dsp/shaper/WaveShaper.h"

#include <bit>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/vdsp/Vdsp.h"

namespace Lumora::DSP {

namespace {

void fillIdentity(float* table, unsigned size, float)
{
    for (unsigned i = 0; i < size; ++i)
        table[i] = float(i) * (2.0f / float(size)) - 1.0f;
}

// A table has at least its two ends.
unsigned tableLength(unsigned N)
{
    return N < 2 ? 2 : N;
}

// The process's tables, one per curve, kept until it ends: a shaper reads its table for as long as
// it lives, which may be as long as the process does. Shapers are made while instruments are, never
// in a render call, so the lock is never waited on there.
const float* sharedTable(void (*fill)(float*, unsigned, float), float k, unsigned size)
{
    using Key = std::tuple<std::uintptr_t, std::uint32_t, unsigned>;
    static std::mutex lock;
    static auto* tables = new std::map<Key, std::vector<float>>;
    const Key key{reinterpret_cast<std::uintptr_t>(fill), std::bit_cast<std::uint32_t>(k), size};
    const std::lock_guard<std::mutex> held(lock);
    auto [at, added] = tables->try_emplace(key);
    if (added) {
        at->second.resize(size);
        fill(at->second.data(), size, k);
    }
    return at->second.data();
}

} // namespace

WaveShaper::WaveShaper(unsigned N) : WaveShaper(fillIdentity, 0.0f, N) {}

WaveShaper::WaveShaper(Fill fill, float k, unsigned N)
    : table_(sharedTable(fill, k, tableLength(N))), length_(tableLength(N)),
      wideFactors_(length_ - 1, halfLength(), halfLength())
{
}

void WaveShaper::process(float* out, const float* in, unsigned n)
{
    const float half = halfLength();
    Platform::Vdsp::tableLookup(in, half, half, table_, length_, out, n);
}

} // namespace Lumora::DSP
