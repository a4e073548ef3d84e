// A modulation envelope read once per control span: over short blocks it stands still and catches
// up at the next span's start, taking exactly the steps one block of the whole span takes, with
// the times that were set for the frames gone by; a gate change catches up first.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ModuleFixture.h"
#include "synthesis/voice/modules/ControlEnvelope.h"

namespace {

using Lumora::VoicingType;
using Lumora::Corvane::Module::ControlEnvelope;

constexpr float kRate = 48000.0f;

void setTimes(ControlEnvelope& e, float attack)
{
    e.adsr().setADSR(attack, 0.02f, 0.5f, 0.03f);
}

TEST(ModuleControlEnvelope, ShortBlocksCatchUpToWholeSpansBitForBit)
{
    // Through attack and decay into the sustain, with the times changed between spans, both
    // envelopes stand at the same level at every span's start.
    ControlEnvelope whole(true);
    whole.prepare(kRate, 128);
    ControlEnvelope shared(true);
    shared.prepare(kRate, 128);
    whole.gateOn(VoicingType::NewNote);
    shared.gateOn(VoicingType::NewNote);
    for (int span = 0; span < 40; ++span) {
        const float attack = span < 10 ? 0.01f : 0.004f;
        setTimes(whole, attack);
        whole.runBlock(128);
        const float level = shared.openSpan();
        setTimes(shared, attack);
        EXPECT_EQ(level, whole.adsr().level()) << span;
        for (int block = 0; block < 4; ++block)
            shared.owe(32);
    }
    EXPECT_EQ(shared.openSpan(), whole.adsr().currentLevel());
    EXPECT_FLOAT_EQ(whole.adsr().currentLevel(), 0.25f); // the sustain, squared
}

TEST(ModuleControlEnvelope, AGateChangeMeetsTheEnvelopeWhereTheElapsedTimePutsIt)
{
    ControlEnvelope whole(false);
    whole.prepare(kRate, 128);
    ControlEnvelope shared(false);
    shared.prepare(kRate, 128);
    for (ControlEnvelope* e : {&whole, &shared}) {
        setTimes(*e, 0.01f);
        e->gateOn(VoicingType::NewNote);
    }
    whole.runBlock(64);
    whole.gateOff();
    whole.runBlock(64);

    shared.openSpan();
    shared.owe(64);
    shared.gateOff();
    shared.owe(64);
    EXPECT_EQ(shared.openSpan(), whole.adsr().currentLevel());
    EXPECT_GT(shared.openSpan(), 0.0f);
}

TEST(ModuleControlEnvelope, AttackDecayTimesFollowEveryStoredValue)
{
    // Taken again only after a store, the times stand as an envelope given them at every span
    // has them, a held decay (1) and values outside [0, 1] among them.
    ModuleTest::Table t;
    auto& times = t.params.osc.env;
    ControlEnvelope taken(true);
    taken.prepare(kRate, 128);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float stores[][2] = {{0.2f, 0.5f}, {0.2f, 0.5f}, {0.0f, 1.0f}, {0.7f, 1.0f},
                               {0.7f, 0.3f}, {nan, 2.0f},  {0.1f, -1.0f}, {0.1f, 0.9f}};
    for (const auto& [attack, decay] : stores) {
        ModuleTest::set(times.attack, attack);
        ModuleTest::set(times.decay, decay);
        Lumora::DSP::ENV::ADSR given;
        Lumora::Corvane::Module::setAttackDecay(given, times);
        for (int span = 0; span < 2; ++span) {
            taken.takeAttackDecay(times);
            for (unsigned k = 0; k < given.pointCount(); ++k) {
                EXPECT_EQ(taken.adsr().point(k).seconds, given.point(k).seconds) << attack << " " << decay;
                EXPECT_EQ(taken.adsr().point(k).level, given.point(k).level) << attack << " " << decay;
            }
        }
    }
}

} // namespace
