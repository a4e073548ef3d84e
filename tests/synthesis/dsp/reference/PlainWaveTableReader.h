#pragma once

namespace Lumora::DSP::OSC {
class WaveTableOsc;
}

// A wave table oscillator's reads sample by sample, written from their formulas.
//
// A run of the wave starts at the block's start or at a restart; its sample k reads the position
// run start + k * increment (+ the sample's modulation) in cycles, the run start being the phase
// plus the shift (a shift that is not finite counts as 0), the increment frequency / rate.
// A position is wrapped into [0, 1): one already there (-0 included) stays; one of magnitude below
// 1e9 becomes p - floor(p), or 0 where that rounds up to 1; one of magnitude 1e9 or more, a whole
// number, becomes a zero of its sign; NaN and infinity become 0. The wrapped position times the
// table's length L (1024) is read at its whole part j, interpolated by its fraction f when asked:
// (1 - f) t[j] + f t[(j + 1) mod L].
//
// Hard sync (a finite sync frequency above 0 that is not the wave's) restarts the wave at phase 0
// after the first sample count k >= 1 with k + 1 > (1 - sync phase) * (rate / sync) + 0.4, the sync
// phase taken at the run's start (a length that is not at least 1 restarts after every sample); a
// restart also sets the sync phase to 0. Whatever of a run is left at the block's end moves the
// phase (wrapped) and the sync phase on by its samples times their increments (without sync the
// sync phase runs at the wave's); a sync phase that is not finite becomes 0.
namespace Lumora::DSP::Reference {

class PlainWaveTableReader {
public:
    // tables: the oscillator whose waveTable() gives the table for each pitch.
    PlainWaveTableReader(const OSC::WaveTableOsc& tables, bool interpolate);

    static float wrapPhase(float p);

    void restart(float phase) { phase_ = wrapPhase(phase); }
    // pm: the modulation in cycles, or null.
    void process(float* out, const float* pm, unsigned n, float sampleRate);

    float frequency_ = 0.0f, phaseShift_ = 0.0f, syncFrequency_ = 0.0f;
    float phase_ = 0.0f, syncPhase_ = 0.0f;

private:
    float read(const float* table, float position) const;

    const OSC::WaveTableOsc& tables_;
    bool interpolate_;
};

} // namespace Lumora::DSP::Reference
