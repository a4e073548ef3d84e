#pragma once

#include "synthesis/dsp/osc/Oversample.h"
#include "synthesis/dsp/osc/StagedReads.h"
#include "synthesis/dsp/osc/WaveTableOsc.h"
#include "synthesis/dsp/osc/iOsc.h"
#include "synthesis/dsp/shaper/Crossfader.h"

#include <concepts>


namespace Lumora::DSP::OSC {

// Crossfades a plain wave and an FM path (curve 1.5). Paths that cannot be heard are not rendered:
// mix <= 0 plays the plain wave only, mix >= 1 the FM path only, once the crossfade has glided there
// (a mix that jumps to an end still fades the other path out across one block). The owner writes mix
// directly.
template <class Plain, class Fm>
class tMixOsc : public iCycleOsc {
public:
    static constexpr float kCurve = 1.5f;

    tMixOsc() = default;
    ~tMixOsc() override = default;

    void reserve(unsigned maxFrames, ScratchArena::Layout* layout = nullptr)
    {
        plainBuffer.reserve(maxFrames, layout);
        fmBuffer.reserve(maxFrames, layout);
        reserveFrames(plain, maxFrames, layout);
        reserveFrames(fm, maxFrames, layout);
    }

    void process(float* out, unsigned n, float sampleRate) override
    {
        switch (path()) {
        case Path::PlainAlone:
            settleAt(0.0f);
            plain.process(out, n, sampleRate);
            return;
        case Path::FmAlone:
            settleAt(1.0f);
            fm.process(out, n, sampleRate);
            return;
        case Path::Both:
            break;
        }
        float* p = plainBuffer.grow(n);
        float* f = fmBuffer.grow(n);
        plain.process(p, n, sampleRate);
        fm.process(f, n, sampleRate);
        crossfader.process(out, p, f, n, mix, kCurve);
    }

    // process() for a block that follows one with the same mix and no restart since. Inline, for
    // the owner's short blocks: the plain wave alone, as the usual block plays, is decided here.
    [[gnu::always_inline]] void processUnchanged(float* out, unsigned n, float sampleRate)
    {
        if (unchangedPlain()) {
            plain.process(out, n, sampleRate);
            return;
        }
        process(out, n, sampleRate);
    }

    // The plain wave, where processUnchanged() would play it alone; else null.
    Plain* unchangedPlain()
    {
        const bool alone = path() == Path::PlainAlone && !(crossfader.lastWeightA() < 0.0f);
        return alone ? &plain : nullptr;
    }

    // process() in two stages where the FM path has them (tOverSampledOsc): render() does everything
    // up to the FM path's decimation and answers whether it is left to do (fm.pendingDecimation());
    // once it is done, finish() with the same arguments completes the block. Otherwise render() writes
    // out at once.
    bool render(float* out, unsigned n, float sampleRate)
        requires requires(Fm& osc, float* buffer) { osc.render(buffer, 1u, 1.0f); }
    {
        switch (path()) {
        case Path::PlainAlone:
            settleAt(0.0f);
            plain.process(out, n, sampleRate);
            return false;
        case Path::FmAlone:
            settleAt(1.0f);
            fmOnly_ = true;
            return fm.render(out, n, sampleRate);
        case Path::Both:
            break;
        }
        fmOnly_ = false;
        float* p = plainBuffer.grow(n);
        float* f = fmBuffer.grow(n);
        plain.process(p, n, sampleRate);
        if (fm.render(f, n, sampleRate))
            return true;
        crossfader.process(out, p, f, n, mix, kCurve);
        return false;
    }

    // render() for K copies, pending[k] answering for copy k. Where every one crossfades both
    // paths, the plain waves render together (WaveTableOsc::processTogether), and so do the FM
    // paths (Fm::renderTogether); else each copy renders alone. Answers whether every read went
    // together. known: they did in the copies' last block, and nothing has changed since (the same
    // mix, no restart, no setter called, the same rate), so that the paths are not looked at again.
    template <unsigned K>
    static bool renderTogether(tMixOsc* const (&copies)[K], float* const (&outs)[K], unsigned n, float sampleRate,
                               bool (&pending)[K], bool known = false)
        requires std::derived_from<Plain, WaveTableOsc> &&
                 requires(Fm* const (&fms)[K], float* const (&buffers)[K], bool (&flags)[K]) {
                     { Fm::renderTogether(fms, buffers, 1u, 1.0f, flags, true) } -> std::same_as<bool>;
                 }
    {
        if (!known && !crossfadeBoth(copies)) {
            for (unsigned k = 0; k < K; ++k)
                pending[k] = copies[k]->render(outs[k], n, sampleRate);
            return false;
        }
        WaveTableOsc* plains[K];
        Fm* fms[K];
        float* p[K];
        float* f[K];
        for (unsigned k = 0; k < K; ++k) {
            tMixOsc& copy = *copies[k];
            copy.fmOnly_ = false;
            plains[k] = &copy.plain;
            fms[k] = &copy.fm;
            p[k] = copy.plainBuffer.grow(n);
            f[k] = copy.fmBuffer.grow(n);
        }
        const bool plainsTogether = WaveTableOsc::processTogether(plains, p, n, sampleRate, known);
        const bool fmTogether = Fm::renderTogether(fms, f, n, sampleRate, pending, known);
        for (unsigned k = 0; k < K; ++k)
            if (!pending[k])
                copies[k]->crossfader.process(outs[k], p[k], f[k], n, copies[k]->mix, kCurve);
        return plainsTogether && fmTogether;
    }

    // Enters into plan the reads and decimations of the block renderTogether() just rendered with
    // every read together: the plain waves here, the FM paths through Fm::stageReads.
    template <unsigned K>
    static void stageReads(tMixOsc* const (&copies)[K], StagedReads<K>& plan)
        requires requires(Fm* const (&fms)[K], float* const (&outs)[K]) { Fm::stageReads(fms, outs, plan); }
    {
        Fm* fms[K];
        float* f[K];
        for (unsigned k = 0; k < K; ++k) {
            plan.plains[k] = &copies[k]->plain;
            plan.plainOuts[k] = copies[k]->plainBuffer.data();
            fms[k] = &copies[k]->fm;
            f[k] = copies[k]->fmBuffer.data();
        }
        Fm::stageReads(fms, f, plan);
    }

    // Whether every copy crossfades both paths (a mix at an end plays one path alone once the
    // crossfade has glided there, without a setter called).
    template <unsigned K>
    static bool crossfadeBoth(tMixOsc* const (&copies)[K])
    {
        for (const tMixOsc* copy : copies)
            if (copy->path() != Path::Both)
                return false;
        return true;
    }

    void finish(float* out, unsigned n)
    {
        if (!fmOnly_)
            crossfader.process(out, plainBuffer.data(), fmBuffer.data(), n, mix, kCurve);
    }
    // Where finish() would add both paths at weights that hold, neither 0, gives the weights: finish()
    // is then out[i] = plainPath()[i] * wA + fmPath()[i] * wB (Vdsp::scaleAddScaled).
    bool heldFinish(float& wA, float& wB) const
    {
        return !fmOnly_ && crossfader.heldWeights(mix, kCurve, wA, wB) && wA != 0.0f && wB != 0.0f;
    }
    const float* plainPath() { return plainBuffer.data(); }
    const float* fmPath() { return fmBuffer.data(); }

    void restart(float phase) override
    {
        plain.restart(phase);
        fm.restart(phase);
        crossfader.reset();
    }
    float frequency() const override { return plain.frequency(); }
    void setFrequency(float f) override
    {
        plain.setFrequency(f);
        fm.setFrequency(f);
    }
    float syncFrequency() const override { return plain.syncFrequency(); }
    void setSyncFrequency(float s) override
    {
        plain.setSyncFrequency(s);
        fm.setSyncFrequency(s);
    }
    float shiftPhase() const override { return plain.shiftPhase(); }
    void setShiftPhase(float p) override
    {
        plain.setShiftPhase(p);
        fm.setShiftPhase(p);
    }

    float mix = 0.0f;
    Plain plain;
    Fm fm;
    ScratchBuffer plainBuffer;
    ScratchBuffer fmBuffer;
    Crossfader crossfader;

private:
    enum class Path { PlainAlone, FmAlone, Both };

    // The paths a block renders: an end of the mix that the crossfade has glided to plays alone.
    Path path() const
    {
        if (!(mix > 0.0f) && !(crossfader.lastWeightB() > 0.0f)) // also NaN
            return Path::PlainAlone;
        if (mix >= 1.0f && !(crossfader.lastWeightA() > 0.0f))
            return Path::FmAlone;
        return Path::Both;
    }

    // Whether the block render() began plays the FM path alone.
    bool fmOnly_ = false;

    // An unset crossfade (after restart) takes the weights of the end being played, so that a later
    // crossfaded block glides away from what was heard.
    void settleAt(float end)
    {
        if (crossfader.lastWeightA() < 0.0f)
            crossfader.process(nullptr, nullptr, nullptr, 0, end, kCurve);
    }
};

} // namespace Lumora::DSP::OSC
