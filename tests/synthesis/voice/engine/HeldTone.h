#pragma once

// A change under a held note, as the click tests make and measure it: a smooth tone whose every
// kink shows, the changes they make to it (a setting, a load on either thread) and how much the
// change curves or steps the sound against the steady sound before and after it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "SoundIds.h"
#include "SoundLoad.h"

namespace EngineTest {

// The held tone's rate (where a test does not keep the rig's own) and its note.
inline constexpr float kToneRate = 48000.0f;
inline constexpr int kToneNote = 48;

// A smooth tone: the triangle alone through the two-stage low pass below its second harmonic, no
// drift, no velocity on the cutoff.
inline const Settings kSmoothTone = {
    {PitchDrift, 0.0f}, {FilterVelocity, 0.0f}, {FilterFreq, 0.15f}, {WaveMix, 0.5f}};

// The smooth tone with `extra` on top.
inline void smoothTone(EngineRig& rig, const Settings& extra = {}) {
    apply(rig, kSmoothTone);
    apply(rig, extra);
}

// ---- changes

// Makes a change at the rig's current frame and renders until `frames` after it is complete:
// the output from the change on, and the frame of it at which the change is complete.
using Changed = Loaded;
using MakeChange = std::function<Changed(EngineRig&, uint64_t frames, unsigned block)>;

// Settings stored between two blocks, as a knob or a host stores them.
inline MakeChange setting(Settings after) {
    return [after = std::move(after)](EngineRig& rig, uint64_t frames, unsigned block) {
        apply(rig, after);
        return Changed{rig.render(frames, block), 0};
    };
}

// A document loaded on the thread that renders, between two blocks: no block renders while the
// load waits for the voices to fade.
inline MakeChange loadBetweenBlocks(std::string text, Lumora::SerializeWhat what) {
    return [text = std::move(text), what](EngineRig& rig, uint64_t frames, unsigned block) {
        EXPECT_TRUE(rig.engine().deserialize(what, text, Lumora::SerializeWhere::Document));
        return Changed{rig.render(frames, block), 0};
    };
}

// A document loaded on another thread while blocks render, as a screen or a host loads.
inline MakeChange loadOnAnotherThread(std::string text, Lumora::SerializeWhat what) {
    return [text = std::move(text), what](EngineRig& rig, uint64_t frames, unsigned block) {
        return loadWhileRendering(rig, text, what, frames, block);
    };
}

// ---- measures

// The largest second difference of either channel over [from, to): a step or a kink shows as a
// spike there long before it is heard.
inline double curvature(const Stereo& s, size_t from, size_t to) {
    return std::max(DspTest::maxCurvature(s.left, from, to), DspTest::maxCurvature(s.right, from, to));
}

// The largest step from one sample to the next over [from, to).
inline double largestStep(const std::vector<float>& x, size_t from, size_t to) {
    double m = 0.0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, x.size()); ++i)
        m = std::max(m, std::fabs(double{x[i]} - x[i - 1]));
    return m;
}

inline double largestStep(const Stereo& s, size_t from, size_t to) {
    return std::max(largestStep(s.left, from, to), largestStep(s.right, from, to));
}

// Where a render holds a change: the steady sound before it from `steady` on, the change from
// `change` until the sound is steady again at `settled`, and the steady sound after it until `end`.
struct ChangeWindows {
    size_t steady;
    size_t change;
    size_t settled;
    size_t end;
};

// A measure (curvature, largestStep) of the change over the steady sound's, the larger of before
// and after (a change to a sharper sound is so measured against the sound it makes); infinite
// where the sound stands still.
using Measure = double (*)(const Stereo&, size_t from, size_t to);

inline double changeRatio(Measure measure, const Stereo& s, const ChangeWindows& w) {
    const double steady = std::max(measure(s, w.steady, w.change), measure(s, w.settled, w.end));
    return steady > 0.0 ? measure(s, w.change, w.settled) / steady : INFINITY;
}

} // namespace EngineTest
