// Every host-visible parameter moves under a held note without a click: the walk takes the engine's
// parameter table itself, so that a parameter added or changed later is covered without anyone
// adding a row. Each one is jumped from where the held tone has it to its minimum, its maximum and
// a seeded random value (and back), and ramped with a new value every block at the pace of a sweep
// across its whole range in 2 s (an eighth of a second of it at each end of the range: the ramp's
// corners and steps are those of the whole sweep), under a held smooth tone (a triangle well below
// the two-stage low-pass's corner, no drift, 48 kHz), at blocks of 32 and 1024 frames, with the
// effects off and with chorus, delay and reverb at 0.5. Each change is measured as in
// EngineChangeCurvatureTest: the largest second difference from the change until a while after it
// is complete, over the steady sound's own just before it and just after it (a value that makes a
// sharper sound is so measured against the sound it makes).
//
// With the effects off every parameter starts on a note of its own, so that each first change
// meets the amplifier still in its decay, which ends just after it (a change of the sustain level
// there must reach the new level without a jump). With the effects on one note holds throughout,
// as their tails would carry a new note's start into the next parameter's measures.
//
// CORVANE_WALK_TABLE=1 prints every row, worst first; CORVANE_WALK_ONLY=id walks that parameter alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HeldTone.h"
#include "SoundIds.h"
#include "SoundLoad.h"
#include "engine/parameter/Parameter.h"

using namespace EngineTest;

namespace {

// Below the top, so that the velocity's settings are heard.
constexpr int kVelocity = 100;
// The steady windows before and after a change, and how long from a change on (from a ramp's
// last value on) is measured as its own: longer than any glide (10 ms) or crossfade. Whole blocks
// of 1024 frames, so that every block of a walk at that size is whole.
constexpr uint64_t kWindow = 1024;
constexpr uint64_t kAround = 1024;
// Windows more, at most, that a change is followed by until its sound is steady again, and how
// alike the two halves of a steady window curve.
constexpr int kMoreWindows = 8;
constexpr double kAlike = 1.5;
constexpr double kClip = 0.999;
// A new note's first frames before its parameter's walk starts (filter, DC blockers), and the
// frames after the last note's end before it (the shortest release, 10 ms).
constexpr uint64_t kNoteSettle = 2048;
constexpr uint64_t kNoteRest = 1024;
// With the effects on, the frames the one held note settles first: the effects' first echoes
// and the delay's time, which moves a share of the way to its setting each block.
constexpr uint64_t kEffectsSettle = 16384;
// The ramps' pace, a sweep across the whole range in this time, and how much of it they ramp at
// each end of the range.
constexpr double kSweepSeconds = 2.0;
constexpr double kRampShare = 1.0 / 16.0;
// The largest second difference around a change may be this many times the steady sound's.
constexpr double kLimit = 2.0;
// The amplifier's decay (towards a sustain of 1, so unheard) ends this many frames after a
// note's first change.
constexpr uint64_t kDecayEndsAfterChange = 256;

const Settings kEffects = {{ChorusWet, 0.5f}, {DelaySend, 0.5f}, {ReverbSend, 0.5f}};
constexpr int kAmpDecay = 10603;

// The decay's normalized time x (10 x^2 seconds) that ends it kDecayEndsAfterChange frames after
// a new note's first change.
float ampDecay() {
    const double seconds = static_cast<double>(kNoteSettle + kWindow + kDecayEndsAfterChange) / kToneRate;
    return static_cast<float>(std::sqrt(seconds / 10.0));
}

// Where in [from, to) the largest second difference lies.
size_t curvatureAt(const Stereo& s, size_t from, size_t to) {
    double m = -1.0;
    size_t at = from;
    for (const std::vector<float>* x : {&s.left, &s.right})
        for (size_t i = std::max<size_t>(from, 2); i < std::min(to, x->size()); ++i) {
            const double c = std::fabs(double{(*x)[i]} - 2.0 * (*x)[i - 1] + (*x)[i - 2]);
            if (c > m) {
                m = c;
                at = i;
            }
        }
    return at;
}

struct Row {
    std::string what;
    double ratio = 0.0; // curvature around the change over the steady sound's
    double steps = 0.0; // the same of the largest sample step
    long at = 0;        // frames from the change to the largest second difference
};

// The arpeggiator's switch: it plays notes, and the held key's note ends and starts again with its
// attack, which is the sound's own edge rather than a setting's move.
constexpr int kArpeggiator = 3000;

// The parameters a host sees, in the order of their ids: the engine's master and common settings
// and the sound's table. part 0 takes the engine's (ids below 10000), 1 the voice's, 2 the
// effects' (from 11000).
std::vector<const Lumora::Parameter*> hostParameters(EngineRig& rig, int part) {
    std::vector<const Lumora::Parameter*> list;
    for (const auto& [id, p] : rig.engine().parameterManager().getParameterMap()) {
        if (p == nullptr || p->hasOption(Lumora::Parameter::Options::HiddenFromHost) || id == kArpeggiator)
            continue;
        const int in = id < 10000 ? 0 : id < 11000 ? 1 : 2;
        if (in == part)
            list.push_back(p);
    }
    return list;
}

// Whether a parameter takes whole values only (its normalized values k / 127, or 0 and 1).
bool stepped(const Lumora::Parameter& p) {
    using T = Lumora::Parameter::Type;
    return p.type() == T::UInt || p.type() == T::SInt || p.type() == T::Bool;
}

class Walk {
public:
    Walk(bool effects, unsigned block) : rig_(1024, true, kToneRate), effects_(effects), block_(block) {
        smoothTone(rig_);
        rig_.set(kAmpDecay, ampDecay());
        if (effects_)
            apply(rig_, kEffects);
    }

    EngineRig& rig() { return rig_; }

    // One parameter's walk, its rows added to rows.
    void walk(const Lumora::Parameter& p, std::vector<Row>& rows) {
        id_ = p.id();
        name_ = p.serializedName();
        base_ = p.normalizedValue();
        startNote();
        played_ = rig_.render(kWindow, block_);
        std::mt19937 rng(static_cast<unsigned>(id_) * 7919u + block_ * 31u + (effects_ ? 1u : 0u));
        const float lo = p.normalizedMinValue();
        const float hi = p.normalizedMaxValue();
        if (stepped(p)) {
            const int first = static_cast<int>(std::lround(lo * 127.0f));
            const int last = static_cast<int>(std::lround(hi * 127.0f));
            const auto at = [&](int k) {
                return p.type() == Lumora::Parameter::Type::Bool ? static_cast<float>(k != 0)
                                                                 : static_cast<float>(k) / 127.0f;
            };
            const int top = p.type() == Lumora::Parameter::Type::Bool ? 1 : last;
            const int bottom = p.type() == Lumora::Parameter::Type::Bool ? 0 : first;
            const float r = at(bottom + static_cast<int>(rng() % static_cast<unsigned>(top - bottom + 1)));
            jump(at(bottom), rows);
            // Every value in turn, a new one every block.
            std::vector<float> values;
            for (int k = bottom + 1; k <= top; ++k)
                values.push_back(at(k));
            ramp(values, rows);
            jump(base_, rows);
            jump(r, rows);
            jump(base_, rows);
        } else {
            std::uniform_real_distribution<float> unit(lo, hi);
            const float r = unit(rng);
            const float share = static_cast<float>(kRampShare) * (hi - lo);
            jump(lo, rows);
            ramp(rampValues(lo, lo + share), rows);
            jump(base_, rows);
            jump(hi, rows);
            jump(hi - share, rows);
            ramp(rampValues(hi - share, hi), rows);
            jump(base_, rows);
            jump(r, rows);
            jump(base_, rows);
        }
        rig_.set(id_, base_);
    }

private:
    void startNote() {
        if (effects_) {
            if (!noteHeld_)
                rig_.render(kEffectsSettle, block_, {noteOn(rig_.now(), kToneNote, kVelocity)});
            noteHeld_ = true;
            return;
        }
        if (noteHeld_)
            rig_.render(kNoteRest, block_, {noteOff(rig_.now(), kToneNote)});
        rig_.render(kNoteSettle, block_, {noteOn(rig_.now(), kToneNote, kVelocity)});
        noteHeld_ = true;
    }

    // The values of a ramp from `from` (where the parameter stands) to `to` at the sweep's pace,
    // one a block, the last one `to`.
    std::vector<float> rampValues(float from, float to) const {
        const double frames = kRampShare * kSweepSeconds * kToneRate;
        const auto n = static_cast<unsigned>(std::max(1.0, std::ceil(frames / block_)));
        std::vector<float> values;
        for (unsigned k = 1; k <= n; ++k)
            values.push_back(k == n ? to : from + (to - from) * static_cast<float>(k) / static_cast<float>(n));
        return values;
    }

    void jump(float value, std::vector<Row>& rows) {
        if (value == rig_.parameter(id_).normalizedValue())
            return;
        ramp({value}, rows);
    }

    // Stores each value before a block of its own, then renders on past the change until the
    // sound is steady again, and measures.
    void ramp(const std::vector<float>& values, std::vector<Row>& rows) {
        if (values.empty())
            return;
        const float from = rig_.parameter(id_).normalizedValue();
        const size_t start = played_.left.size();
        for (size_t k = 0; k + 1 < values.size(); ++k) {
            rig_.set(id_, values[k]);
            append(played_, rig_.render(block_, block_));
        }
        rig_.set(id_, values.back());
        append(played_, rig_.render(kAround + kWindow, block_));
        // The sound after the change is steady where the two halves of the last window curve alike;
        // until then (a resonance that rings in, say) the window moves on and what it leaves behind
        // is measured with the change.
        for (int more = 0; more < kMoreWindows && !steady(played_.left.size()); ++more)
            append(played_, rig_.render(kWindow, block_));
        const size_t end = played_.left.size();
        const size_t after = end - kWindow;
        EXPECT_TRUE(allClean(played_.left) && allClean(played_.right)) << name_;

        const ChangeWindows windows{start - kWindow, start, after, end};
        Row row;
        char what[160];
        std::snprintf(what, sizeof what, "%s %.3f %s %.3f, blocks of %u, effects %s", name_.c_str(), from,
                      values.size() > 1 ? "ramped to" : "to", values.back(), block_, effects_ ? "on" : "off");
        row.what = what;
        row.ratio = changeRatio(curvature, played_, windows);
        row.steps = changeRatio(largestStep, played_, windows);
        row.at = static_cast<long>(curvatureAt(played_, start, after)) - static_cast<long>(start);
        rows.push_back(row);
        // Only the steady window after the change is kept: the next change's lead.
        played_ = {played_.leftSlice(after, end),
                   {played_.right.begin() + static_cast<long>(after), played_.right.end()}};
    }

    // Whether the last window's two halves, up to end, curve alike, and it stays off the output's
    // clip (where a ringing sound may well stand still a while).
    bool steady(size_t end) const {
        const size_t half = end - kWindow / 2;
        const double a = curvature(played_, end - kWindow, half);
        const double b = curvature(played_, half, end);
        const double top = std::max(peak(played_.left, end - kWindow, end), peak(played_.right, end - kWindow, end));
        return std::max(a, b) <= kAlike * std::min(a, b) && top < kClip;
    }

    EngineRig rig_;
    bool effects_;
    unsigned block_;
    bool noteHeld_ = false;
    int id_ = 0;
    std::string name_;
    float base_ = 0.0f;
    Stereo played_;
};

struct WalkCase {
    bool effects;
    unsigned block;
    int part;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << (c.part == 0 ? "engine" : c.part == 1 ? "voice" : "effects") << " parameters, blocks of " << c.block
        << ", effects " << (c.effects ? "on" : "off");
}

std::string caseName(const testing::TestParamInfo<WalkCase>& info) {
    static const char* const parts[] = {"Engine", "Voice", "Effects"};
    return std::string(parts[info.param.part]) + "Blocks" + std::to_string(info.param.block) +
           (info.param.effects ? "EffectsOn" : "EffectsOff");
}

class CorvaneParameterWalk : public testing::TestWithParam<WalkCase> {};

} // namespace

TEST_P(CorvaneParameterWalk, EveryParameterMovesUnderAHeldNoteWithinTwiceTheSteadyCurvature) {
    const WalkCase c = GetParam();
    Walk walk(c.effects, c.block);
    std::vector<Row> rows;
    const auto parameters = hostParameters(walk.rig(), c.part);
    ASSERT_FALSE(parameters.empty());
    const char* only = std::getenv("CORVANE_WALK_ONLY");
    for (const Lumora::Parameter* p : parameters)
        if (only == nullptr || std::atoi(only) == p->id())
            walk.walk(*p, rows);

    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ratio > b.ratio; });
    const char* table = std::getenv("CORVANE_WALK_TABLE");
    const size_t shown = table != nullptr && *table == '1' ? rows.size() : std::min<size_t>(rows.size(), 10);
    for (size_t i = 0; i < shown; ++i)
        std::printf("walk %8.2f %8.2f %6ld  %s\n", rows[i].ratio, rows[i].steps, rows[i].at, rows[i].what.c_str());
    for (const Row& row : rows) {
        RecordProperty(row.what, std::to_string(row.ratio));
        EXPECT_LE(row.ratio, kLimit) << row.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CorvaneParameterWalk,
                         testing::Values(WalkCase{false, 32, 0}, WalkCase{false, 32, 1}, WalkCase{false, 32, 2},
                                         WalkCase{false, 1024, 0}, WalkCase{false, 1024, 1},
                                         WalkCase{false, 1024, 2}, WalkCase{true, 32, 0}, WalkCase{true, 32, 1},
                                         WalkCase{true, 32, 2}, WalkCase{true, 1024, 0}, WalkCase{true, 1024, 1},
                                         WalkCase{true, 1024, 2}),
                         caseName);
