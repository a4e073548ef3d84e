/*
 * Renders a block of a wave table oscillator one sample at a time, as a plain reference. `process`
 * picks the table for the current pitch and builds each sample's position from a run start plus a
 * per-sample increment. On a hard-sync restart it zeroes the phase and starts a new run. `read`
 * wraps each position and indexes the table. Phase and sync phase persist in public fields between
 * blocks.
 */
#include "synthesis/dsp/reference/PlainWaveTableReader.h"

#include "synthesis/dsp/osc/WaveTableOsc.h"

#include <cmath>

namespace Lumora::DSP::Reference {

namespace {

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

PlainWaveTableReader::PlainWaveTableReader(const OSC::WaveTableOsc& tables, bool interpolate)
    : tables_(tables), interpolate_(interpolate)
{
}

float PlainWaveTableReader::wrapPhase(float p)
{
    if (!std::isfinite(p))
        return 0.0f;
    if (std::fabs(p) >= 1.0e9f)
        return std::copysign(0.0f, p);
    if (p >= 0.0f && p < 1.0f)
        return p;
    const float wrapped = p - std::floor(p);
    // p - floor(p) can round up to 1 for a tiny negative p, e.g. -1e-10f; mapping that to 0 keeps
    // the table index below L.
    return wrapped < 1.0f ? wrapped : 0.0f;
}

void PlainWaveTableReader::process(float* out, const float* pm, unsigned n, float sampleRate)
{
    const float frequency = finiteOrZero(frequency_);
    const float sync = finiteOrZero(syncFrequency_);
    const bool synced = sync > 0.0f && sync != frequency;
    syncPhase_ = finiteOrZero(syncPhase_);
    const float* table = tables_.waveTable(sampleRate, frequency);
    const float increment = frequency / sampleRate;
    const float syncIncrement = synced ? sync / sampleRate : increment;
    const float period = synced ? sampleRate / sync : 0.0f;
    // E.g. sync phase 0.5, rate 48000, sync 480: period 100, length 50.4, so the restart comes
    // after 50 samples (50.4 < 51).
    float length = (1.0f - syncPhase_) * period + 0.4f;
    float runStart = phase_ + finiteOrZero(phaseShift_);
    unsigned run = 0;
    for (unsigned i = 0; i < n; ++i) {
        float p = runStart + increment * float(run);
        if (pm)
            p += pm[i];
        out[i] = read(table, p);
        ++run;
        if (synced && (!(length >= 1.0f) || length < float(run) + 1.0f)) {
            phase_ = 0.0f;
            syncPhase_ = 0.0f;
            length = period + 0.4f;
            runStart = phase_ + finiteOrZero(phaseShift_);
            run = 0;
        }
    }
    // After a restart, run counts only samples since it, from phase 0; run 0 leaves both phases
    // unmoved.
    if (run > 0) {
        phase_ = wrapPhase(phase_ + increment * float(run));
        syncPhase_ += float(run) * syncIncrement;
    }
    syncPhase_ = finiteOrZero(syncPhase_);
}

float PlainWaveTableReader::read(const float* table, float position) const
{
    constexpr unsigned L = OSC::WaveTableOsc::kTableLength;
    const float x = wrapPhase(position) * float(L);
    // The wrapped position is below 1, so j stays in [0, L-1]; the modulo wraps interpolation from
    // the last entry to t[0].
    const unsigned j = static_cast<unsigned>(x);
    if (!interpolate_)
        return table[j];
    const float f = x - float(j);
    return (1.0f - f) * table[j] + f * table[(j + 1) % L];
}

} // namespace Lumora::DSP::Reference
