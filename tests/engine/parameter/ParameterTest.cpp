/*
 * Checks the typed parameters and their manager: how each type clamps and quantizes normalized and
 * concrete values and formats them for display, when a change reaches observers and how reports
 * are throttled, how changes made inside a render call are stored without locks and reported later
 * from the main thread, and how the manager looks parameters up and lives apart from them. Most
 * tests use ParameterFixture, whose RecordingObserver collects every report in call order. Integer
 * types are written here as fractions of 127, the scale their normalized values use.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>

#include <gtest/gtest.h>

#include "engine/parameter/ParamTestSupport.h"
#include "engine/parameter/ParameterManager.h"
#include "engine/parameter/ParameterReads.h"
#include "engine/parameter/TypedParameters.h"
#include "platform/foundation/RenderThread.h"

using namespace Lumora;
using Token = ParameterObserver::Token;
using Ev = AutomationEventType;
using Opt = Parameter::Options;
using ParamTest::RecordingObserver;

namespace {

constexpr SerializeWhat kSound = static_cast<SerializeWhat>(0x10100);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One manager named Test, version 2, with no converter. The observer is attached in the
// constructor body, which runs after both members exist, so every parameter a test builds on this
// manager reports into observer.reports.
struct ParameterFixture : ::testing::Test {
    ParameterFixture() { manager.addObserver(&observer); }
    ParameterManager manager{"Test", 2, nullptr};
    RecordingObserver observer;
};

} // namespace

// ---- quantization and clamping

struct QuantCase {
    const char* name;
    // A factory rather than a ready parameter, so each case builds a fresh parameter that starts
    // from its own default.
    std::function<std::unique_ptr<Parameter>(ParameterManager*)> make;
    float input;          // normalized value handed to setNormalizedValue
    float stored;         // normalized value expected afterwards
    float concrete;       // concreteValue() expected afterwards
};

// SInt stores (value + 64) / 127 and UInt value / 127, so -12..12 spans 52/127 to 76/127. A
// normalized input is scaled, rounded and clamped: 64.4/127 gives 64/127 (concrete 0) and 64.5/127
// gives 65/127 (concrete 1). For "uint range 0..2", 0.9 * 127 = 114.3 is cut back to 2/127. SFloat
// maps 0..1 onto -1..1, so an input of 1.0 clamped to -0.5..0.5 is stored as 0.75.
TEST(ParameterQuantization, EachTypeQuantizesAndClampsToItsRange) {
    // Each factory captures its default and range by value, because the lambda it returns runs
    // after the factory call has ended.
    auto sint = [](int d, int lo, int hi) {
        return [=](ParameterManager* m) {
            return std::make_unique<Parameter_SInt>(m, 1, "S", "S", d, lo, hi, Opt::None, kSound, 0);
        };
    };
    auto uint = [](unsigned d, unsigned lo, unsigned hi) {
        return [=](ParameterManager* m) {
            return std::make_unique<Parameter_UInt>(m, 1, "U", "U", d, lo, hi, Opt::None, kSound, 0);
        };
    };
    auto sfl = [](float d, float lo, float hi) {
        return [=](ParameterManager* m) {
            return std::make_unique<Parameter_SFloat>(m, 1, "F", "F", d, lo, hi, Opt::None, kSound, 0);
        };
    };
    auto ufl = [](float d, float lo, float hi) {
        return [=](ParameterManager* m) {
            return std::make_unique<Parameter_UFloat>(m, 1, "F", "F", d, lo, hi, Opt::None, kSound, 0);
        };
    };
    auto boo = [](bool d) {
        return [=](ParameterManager* m) {
            return std::make_unique<Parameter_Bool>(m, 1, "B", "B", d, Opt::None, kSound, 0);
        };
    };
    const QuantCase cases[] = {
        {"sint top of -12..12", sint(0, -12, 12), 1.0f, 76.0f / 127, 12},
        {"sint bottom of -12..12", sint(0, -12, 12), 0.0f, 52.0f / 127, -12},
        {"sint rounds to step", sint(0, -64, 63), 64.4f / 127, 64.0f / 127, 0},
        {"sint half rounds away", sint(0, -64, 63), 64.5f / 127, 65.0f / 127, 1},
        {"sint above 1", sint(0, -64, 63), 7.0f, 1.0f, 63},
        {"uint max 200 keeps 127", uint(0, 0, 200), 5.0f, 1.0f, 127},
        {"uint below 0", uint(10, 3, 100), -1.0f, 3.0f / 127, 3},
        {"uint range 0..2", uint(1, 0, 2), 0.9f, 2.0f / 127, 2},
        {"sfloat range -0.5..0.5", sfl(0, -0.5f, 0.5f), 1.0f, 0.75f, 0.5f},
        {"sfloat below range", sfl(0, -0.5f, 0.5f), 0.0f, 0.25f, -0.5f},
        {"ufloat range 0.2..0.8", ufl(0.5f, 0.2f, 0.8f), 0.9f, 0.8f, 0.8f},
        {"ufloat negative", ufl(0.5f, 0.0f, 1.0f), -3.0f, 0.0f, 0.0f},
        {"bool positive", boo(false), 0.01f, 1.0f, 1.0f},
        {"bool zero", boo(true), 0.0f, 0.0f, 0.0f},
        // Infinities, as a host may write them, reach the nearer end.
        {"sint +inf", sint(0, -12, 12), kInf, 76.0f / 127, 12},
        {"sint -inf", sint(0, -12, 12), -kInf, 52.0f / 127, -12},
        {"uint +inf", uint(10, 3, 100), kInf, 100.0f / 127, 100},
        {"uint -inf", uint(10, 3, 100), -kInf, 3.0f / 127, 3},
        {"sfloat +inf", sfl(0, -0.5f, 0.5f), kInf, 0.75f, 0.5f},
        {"ufloat -inf", ufl(0.5f, 0.2f, 0.8f), -kInf, 0.2f, 0.2f},
        {"bool -inf", boo(true), -kInf, 0.0f, 0.0f},
    };
    for (const QuantCase& c : cases) {
        // The manager and the parameter are rebuilt on each pass, so no case sees another case's
        // value or map entry.
        ParameterManager manager("T", 1, nullptr);
        auto p = c.make(&manager);
        p->setNormalizedValue(c.input, Token::Mixed, Ev::None);
        EXPECT_FLOAT_EQ(p->normalizedValue(), c.stored) << c.name;
        EXPECT_FLOAT_EQ(p->concreteValue(), c.concrete) << c.name;
    }
}

// Out-of-range constructor arguments are clamped, not refused: SInt's default 40 drops to its
// maximum 12 (76/127), UInt's maximum 200 drops to 127, and SFloat's minimum -2 rises to -1
// (normalized 0), which also pulls the default -3 up to 0.
TEST(ParameterQuantization, ConstructionClampsRangeAndDefault) {
    Parameter_SInt s(nullptr, 1, "S", "S", 40, -12, 12, Opt::None, kSound, 0);
    EXPECT_FLOAT_EQ(s.defaultValue(), 76.0f / 127);
    EXPECT_FLOAT_EQ(s.normalizedMinValue(), 52.0f / 127);
    EXPECT_FLOAT_EQ(s.normalizedMaxValue(), 76.0f / 127);

    Parameter_UInt u(nullptr, 1, "U", "U", 300, 0, 200, Opt::None, kSound, 0);
    EXPECT_EQ(u.maxValue(), 127u);
    EXPECT_FLOAT_EQ(u.normalizedMaxValue(), 1.0f);
    EXPECT_FLOAT_EQ(u.defaultValue(), 1.0f);

    Parameter_SFloat f(nullptr, 1, "F", "F", -3.0f, -2.0f, 0.5f, Opt::None, kSound, 0);
    EXPECT_FLOAT_EQ(f.normalizedMinValue(), 0.0f);
    EXPECT_FLOAT_EQ(f.defaultValue(), 0.0f);

    Parameter_Bool b(nullptr, 1, "B", "B", true, Opt::None, kSound, 0);
    EXPECT_FLOAT_EQ(b.defaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(b.normalizedMinValue(), 0.0f);
}

// The static conversions take only a type, so they use the type's full range (SInt -64..63, UInt
// 0..127, SFloat -1..1) and not the range of any one parameter.
TEST(ParameterQuantization, StaticConversionsBothWays) {
    using T = Parameter::Type;
    struct Case { T type; float normalized; float concrete; };
    // Normalized to concrete rounds and clamps: UInt 0.5 gives 63.5, which becomes 64, and SInt
    // 2.0 is cut to 63.
    const Case toConcrete[] = {
        {T::SInt, 0.0f, -64}, {T::SInt, 1.0f, 63}, {T::SInt, 2.0f, 63},
        {T::UInt, -1.0f, 0}, {T::UInt, 1.5f, 127}, {T::UInt, 0.5f, 64},
        {T::SFloat, 0.75f, 0.5f}, {T::UFloat, 1.2f, 1.0f},
        {T::Bool, 0.0f, 0}, {T::Bool, 1e-6f, 1},
    };
    for (const Case& c : toConcrete) {
        EXPECT_FLOAT_EQ(Parameter::normalizedToConcreteValue(c.type, c.normalized), c.concrete)
            << static_cast<int>(c.type) << " " << c.normalized;
    }
    // Concrete to normalized truncates integers toward zero before clamping: SInt -4.7 becomes -4,
    // giving (-4 + 64) / 127 = 60/127, and UInt 3.99 gives 3/127.
    const Case toNormalized[] = {
        {T::SInt, 64.0f / 127, 0.9f}, {T::SInt, 1.0f, 1e9f}, {T::SInt, 60.0f / 127, -4.7f},
        {T::UInt, 0.0f, -5.0f}, {T::UInt, 1.0f, 200.0f}, {T::UInt, 3.0f / 127, 3.99f},
        {T::SFloat, 0.0f, -7.0f}, {T::SFloat, 1.0f, 7.0f}, {T::SFloat, 0.25f, -0.5f},
        {T::UFloat, 0.3f, 0.3f}, {T::Bool, 0.0f, 0.0f}, {T::Bool, 1.0f, -0.2f},
    };
    for (const Case& c : toNormalized) {
        EXPECT_FLOAT_EQ(Parameter::concreteToNormalizedValue(c.type, c.concrete), c.normalized)
            << static_cast<int>(c.type) << " " << c.concrete;
    }
    // A value no integer holds must not reach an integer conversion.
    EXPECT_TRUE(std::isnan(Parameter::concreteToNormalizedValue(T::SInt, kNaN)));
    EXPECT_FLOAT_EQ(Parameter::concreteToNormalizedValue(T::UInt, 1e30f), 1.0f);
}

// The typed setters clamp to the parameter's own range, not to the type's range: UInt 200 becomes
// 100 and UInt 0 becomes 2.
TEST(ParameterQuantization, TypedSettersClampConcreteValues) {
    Parameter_UInt u(nullptr, 1, "U", "U", 5, 2, 100, Opt::None, kSound, 0);
    u.setValue(200, Token::Mixed, Ev::None);
    EXPECT_FLOAT_EQ(u.concreteValue(), 100);
    u.setValue(0, Token::Mixed, Ev::None);
    EXPECT_FLOAT_EQ(u.concreteValue(), 2);

    Parameter_UFloat f(nullptr, 1, "F", "F", 0.5f, 0.1f, 0.9f, Opt::None, kSound, 0);
    f.setValue(0.95f, Token::Mixed, Ev::None);
    EXPECT_FLOAT_EQ(f.normalizedValue(), 0.9f);

    Parameter_Bool b(nullptr, 1, "B", "B", false, Opt::None, kSound, 0);
    b.setValue(true, Token::Mixed, Ev::None);
    EXPECT_FLOAT_EQ(b.normalizedValue(), 1.0f);

    Parameter_SInt s(nullptr, 1, "S", "S", 0, -12, 12, Opt::None, kSound, 0);
    // setConcreteValue truncates, so 5.9 is stored as 5, unlike the rounding on the normalized
    // path.
    s.setConcreteValue(5.9f, Token::Mixed);
    EXPECT_FLOAT_EQ(s.concreteValue(), 5);
}

// NaN must leave the value, changeCount and reports untouched on every path. That includes
// BeginGesture and EndGesture, which otherwise report even an unchanged value.
TEST_F(ParameterFixture, NaNIsDroppedByEverySetterBeforeQuantizing) {
    Parameter_SInt s(&manager, 1, "S", "S", 3, -64, 63, Opt::None, kSound, 0);
    Parameter_UInt u(&manager, 2, "U", "U", 3, 0, 127, Opt::None, kSound, 0);
    Parameter_SFloat sf(&manager, 3, "SF", "SF", 0.2f, -1, 1, Opt::None, kSound, 0);
    Parameter_UFloat uf(&manager, 4, "UF", "UF", 0.2f, 0, 1, Opt::None, kSound, 0);
    Parameter_Bool b(&manager, 5, "B", "B", true, Opt::None, kSound, 0);
    for (Parameter* p : {static_cast<Parameter*>(&s), static_cast<Parameter*>(&u),
                         static_cast<Parameter*>(&sf), static_cast<Parameter*>(&uf),
                         static_cast<Parameter*>(&b)}) {
        const float before = p->normalizedValue();
        for (Ev ev : {Ev::None, Ev::BeginGesture, Ev::EndGesture}) {
            p->setNormalizedValue(kNaN, Token::Host, ev);
            p->setConcreteValue(kNaN, Token::Host);
        }
        EXPECT_EQ(p->normalizedValue(), before) << p->displayName();
        // A count of 0 also shows that construction itself counts no change.
        EXPECT_EQ(p->changeCount(), 0u) << p->displayName();
    }
    uf.setValue(kNaN, Token::Host, Ev::None);
    EXPECT_FLOAT_EQ(uf.normalizedValue(), 0.2f);
    EXPECT_TRUE(observer.reports.empty());
}

// ---- display texts

TEST(ParameterDisplay, TextPerType) {
    Parameter_SInt s(nullptr, 1, "S", "S", 0, -64, 63, Opt::None, kSound, 0);
    Parameter_UInt u(nullptr, 2, "U", "U", 0, 0, 127, Opt::None, kSound, 0);
    Parameter_SFloat sf(nullptr, 3, "SF", "SF", 0, -1, 1, Opt::None, kSound, 0);
    Parameter_UFloat uf(nullptr, 4, "UF", "UF", 0, 0, 1, Opt::None, kSound, 0);
    Parameter_Bool b(nullptr, 5, "B", "B", false, Opt::None, kSound, 0);
    struct Case { const Parameter* p; float concrete; const char* text; };
    // displayValue_from formats the value it is given without clamping it to the parameter's
    // range. Integers truncate toward zero and stop at the int maximum, so 1e20 shows 2147483647
    // and not 63. Floats print six decimals, rounded, so 0.1234567 shows 0.123457. Bool shows ON
    // for 0.5 and OFF for 0 and for -3.7.
    const Case cases[] = {
        {&s, -3.7f, "-3"}, {&s, 12.9f, "12"}, {&s, 1e20f, "2147483647"},
        {&u, 3.99f, "3"}, {&u, 127.0f, "127"},
        {&sf, 0.75f, "0.750000"}, {&sf, -0.5f, "-0.500000"}, {&uf, 0.1234567f, "0.123457"},
        {&b, -3.7f, "OFF"}, {&b, 0.0f, "OFF"}, {&b, 0.5f, "ON"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.p->displayValue_from(c.concrete), c.text) << c.p->displayName();
    }
}

// ---- reports

TEST_F(ParameterFixture, TokensAndEventTypesReachObservers) {
    // Each report carries the parameter, the token and event passed to the setter, and the value
    // stored.
    Parameter_UFloat p(&manager, 7, "P", "P", 0.0f, 0, 1, Opt::None, kSound, 0);
    p.setNormalizedValue(0.1f, Token::Host, Ev::SetValue);
    p.setNormalizedValue(0.2f, Token::MidiMapper, Ev::UpdateGesture);
    // A token outside the named ones is expected to be reported as Token::ViewController.
    p.setNormalizedValue(0.3f, static_cast<Token>(10), Ev::None);
    ASSERT_EQ(observer.reports.size(), 3u);
    EXPECT_EQ(observer.reports[0].param, &p);
    EXPECT_EQ(observer.reports[0].token, Token::Host);
    EXPECT_EQ(observer.reports[0].event, Ev::SetValue);
    EXPECT_FLOAT_EQ(observer.reports[0].value, 0.1f);
    EXPECT_EQ(observer.reports[1].token, Token::MidiMapper);
    EXPECT_EQ(observer.reports[1].event, Ev::UpdateGesture);
    EXPECT_EQ(observer.reports[2].token, Token::ViewController);
    EXPECT_EQ(observer.reports[2].event, Ev::None);
}

// A change made inside a render call waits for no lock, not even while another thread holds the
// parameter's and the observers' locks: the value is stored at once, and the change is reported
// from the main thread, once per parameter however often it changed, with the value then held.
TEST_F(ParameterFixture, AChangeInsideARenderCallIsStoredAtOnceAndReportedFromTheMainThread) {
    Parameter_UFloat p(&manager, 7, "P", "P", 0.0f, 0, 1, Opt::None, kSound, 0);
    Parameter_UFloat q(&manager, 8, "Q", "Q", 0.0f, 0, 1, Opt::None, kSound, 0);
    // A change on another thread holds the parameter's and the observers' locks while it reports;
    // this observer makes that report last.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Slow blocks only in its first report: exchange returns false once, so that call sets held
    // and spins until release, and every later report returns at once.
    struct Slow : ParameterObserver {
        std::atomic<bool>* held;
        std::atomic<bool>* release;
        void didChangeParam(const Parameter*, Token, AutomationEventType) override {
            if (held->exchange(true)) return;
            while (!*release) std::this_thread::yield();
        }
    } slow;
    slow.held = &held;
    slow.release = &release;
    manager.addObserver(&slow);
    std::thread holder([&] { p.setNormalizedValue(0.125f, Token::ViewController, Ev::None); });
    while (!held) std::this_thread::yield();
    std::atomic<bool> set{false};
    // Inside RenderThread::Scope each set must store its value and return without taking those
    // locks; a set that waited would keep set false until release.
    std::thread audio([&] {
        Platform::RenderThread::Scope const rendering;
        p.setNormalizedValue(0.25f, Token::MidiMapper, Ev::None);
        p.setNormalizedValue(0.5f, Token::MidiMapper, Ev::None);
        q.setNormalizedValue(0.75f, Token::Host, Ev::None);
        q.setNormalizedValue(0.75f, Token::Host, Ev::None);
        set = true;
    });
    // A bounded wait instead of a join: if the audio thread blocks, the test fails after five
    // seconds instead of hanging, and the release below still frees it so both joins return.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!set && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(set.load());
    EXPECT_FLOAT_EQ(p.normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(q.normalizedValue(), 0.75f);
    // Released only after the values were checked, which proves they were stored while the locks
    // were still held.
    release = true;
    holder.join();
    audio.join();
    // Slow is removed before the flush, so only the RecordingObserver receives the deferred
    // reports.
    manager.removeObserver(&slow);
    // Only the other thread's change was told where it was made.
    ASSERT_EQ(observer.reports.size(), 1u);
    EXPECT_EQ(observer.reports[0].token, Token::ViewController);
    observer.reports.clear();

    // The flush reports each parameter once, with the last token used and the value held now. p,
    // changed twice, gives one report of 0.5 from MidiMapper; q, set twice to 0.75, gives one
    // report.
    manager.reportRenderThreadChanges();
    ASSERT_EQ(observer.reports.size(), 2u);
    EXPECT_EQ(observer.reports[0].param, &p);
    EXPECT_EQ(observer.reports[0].token, Token::MidiMapper);
    EXPECT_FLOAT_EQ(observer.reports[0].value, 0.5f);
    EXPECT_EQ(observer.reports[1].param, &q);
    EXPECT_EQ(observer.reports[1].token, Token::Host);
    // The flush empties the pending set, so a second call reports nothing.
    manager.reportRenderThreadChanges();
    EXPECT_EQ(observer.reports.size(), 2u);
}

TEST_F(ParameterFixture, UnchangedValueIsReportedOnlyForGestureBeginAndEnd) {
    // The same 0.5 is set again under each event type. Only BeginGesture and EndGesture report it,
    // and changeCount rises exactly when a report is made.
    Parameter_UFloat p(&manager, 7, "P", "P", 0.5f, 0, 1, Opt::None, kSound, 0);
    struct Case { Ev event; bool reported; };
    const Case cases[] = {
        {Ev::None, false}, {Ev::UpdateGesture, false}, {Ev::SetValue, false},
        {Ev::BeginGesture, true}, {Ev::EndGesture, true},
    };
    for (const Case& c : cases) {
        observer.reports.clear();
        const uint32_t before = p.changeCount();
        p.setNormalizedValue(0.5f, Token::ViewController, c.event);
        EXPECT_EQ(observer.reports.size(), c.reported ? 1u : 0u) << static_cast<int>(c.event);
        EXPECT_EQ(p.changeCount(), before + (c.reported ? 1u : 0u));
        if (c.reported) {
            EXPECT_EQ(observer.reports[0].event, c.event);
        }
    }
    // A step smaller than one integer step leaves an integer parameter as it is.
    Parameter_UInt u(&manager, 8, "U", "U", 10, 0, 127, Opt::None, kSound, 0);
    observer.reports.clear();
    // 10.3/127 scales to 10.3, which quantizes back to 10, the current value.
    u.setNormalizedValue(10.3f / 127, Token::Mixed, Ev::None);
    EXPECT_TRUE(observer.reports.empty());
    EXPECT_EQ(u.changeCount(), 0u);
}

// What a render call keys its parameter reads on: any value stored, from a screen or inside a
// render call, and any parameter made move it; a value that changes nothing does not.
TEST_F(ParameterFixture, TheValueGenerationMovesWithEveryValueStoredAndEveryParameterMade) {
    // valueGeneration is a static counter shared by all parameters. Each case therefore compares
    // it before and after its own action, and the cases must run in order: the second repeats the
    // first case's 0.25.
    Parameter_UFloat p(&manager, 7, "P", "P", 0.5f, 0, 1, Opt::None, kSound, 0);
    std::unique_ptr<Parameter> made;
    auto set = [&](float value) { p.setNormalizedValue(value, Token::ViewController, Ev::SetValue); };
    auto setInside = [&](float value) {
        // While this Scope lives, the set counts as made inside a render call.
        Platform::RenderThread::Scope inside;
        p.setNormalizedValue(value, Token::Host, Ev::SetValue);
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moves;
    };
    const Case cases[] = {
        {"a new value from a screen", [&] { set(0.25f); }, true},
        {"the same value again", [&] { set(0.25f); }, false},
        {"not a number", [&] { set(kNaN); }, false},
        {"a new value inside a render call", [&] { setInside(0.75f); }, true},
        {"the same value inside a render call", [&] { setInside(0.75f); }, false},
        {"a parameter made at its default",
         [&] { made = std::make_unique<Parameter_UFloat>(&manager, 8, "Q", "Q", 0.5f, 0, 1, Opt::None, kSound, 0); },
         true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Parameter::valueGeneration();
        c.act();
        EXPECT_EQ(Parameter::valueGeneration() != before, c.moves) << c.what;
    }
}

// A render call reads its values again after any value stored, for another set of values or at
// another sample rate (bit for bit), and after it forgot; otherwise it keeps what it read.
TEST_F(ParameterFixture, ParameterReadsAreDueOnlyWhenAValueTheSetOrTheSampleRateMoved) {
    // Each step acts first and then asks due once, so every expectation depends on the steps
    // before it. set and other serve only as two distinct addresses for the values argument.
    Parameter_UFloat p(&manager, 7, "P", "P", 0.5f, 0, 1, Opt::None, kSound, 0);
    ParameterReads reads;
    int set = 0;
    int other = 0;
    struct Step {
        const char* what;
        std::function<void()> act;
        const void* values;
        float sampleRate;
        bool due;
    };
    // Sample rates are compared bit for bit: -0 after +0 is due although the two compare equal,
    // and a NaN after the same NaN is not due although NaN != NaN.
    const Step steps[] = {
        {"the first read", [] {}, &set, 48000.0f, true},
        {"nothing moved", [] {}, &set, 48000.0f, false},
        {"a value stored", [&] { p.setNormalizedValue(0.25f, Token::ViewController, Ev::SetValue); }, &set, 48000.0f,
         true},
        {"the same value again", [&] { p.setNormalizedValue(0.25f, Token::ViewController, Ev::SetValue); }, &set,
         48000.0f, false},
        {"another sample rate", [] {}, &set, 44100.0f, true},
        {"a sample rate of +0", [] {}, &set, 0.0f, true},
        {"-0 after +0", [] {}, &set, -0.0f, true},
        {"not a number", [] {}, &set, kNaN, true},
        {"the same not-a-number", [] {}, &set, kNaN, false},
        {"another set of values", [] {}, &other, kNaN, true},
        {"forgotten", [&] { reads.forget(); }, &other, kNaN, true},
        {"nothing moved since", [] {}, &other, kNaN, false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(reads.due(s.values, s.sampleRate), s.due) << s.what;
    }
}

TEST_F(ParameterFixture, IntervalCountThrottleReportsEveryNthChangeButStoresAll) {
    // Here the last argument makes every fourth change report, counting from construction. Of 12
    // changes in steps of 0.05, the 4th, 8th and 12th report 0.20, 0.40 and 0.60, while every
    // value is still stored at once.
    Parameter_UFloat p(&manager, 7, "P", "P", 0.0f, 0, 1, Opt::None, kSound, 4);
    std::vector<float> reported;
    for (int i = 1; i <= 12; ++i) {
        p.setNormalizedValue(i * 0.05f, Token::Mixed, Ev::None);
        EXPECT_FLOAT_EQ(p.normalizedValue(), i * 0.05f);
    }
    ASSERT_EQ(observer.reports.size(), 3u);
    EXPECT_FLOAT_EQ(observer.reports[0].value, 0.20f);
    EXPECT_FLOAT_EQ(observer.reports[1].value, 0.40f);
    EXPECT_FLOAT_EQ(observer.reports[2].value, 0.60f);
}

TEST_F(ParameterFixture, ValueDifferenceThrottleMeasuresFromLastReport) {
    // Here the last argument throttles by the distance from the last reported value, not from the
    // previous store. From 0.5, 0.55 (0.05) is silent and 0.61 (0.11) reports. From 0.61, 0.52
    // (0.09) is silent and 0.45 reports. From 0.45, 0.40 and 0.36 are silent, and 0.30 reports
    // although it is only 0.06 from 0.36.
    Parameter_UFloat p(&manager, 7, "P", "P", 0.5f, 0, 1, Opt::None, kSound, 1100);
    struct Step { float value; bool reported; };
    const Step steps[] = {
        {0.55f, false}, {0.61f, true}, {0.52f, false}, {0.45f, true}, {0.40f, false},
        {0.36f, false}, {0.30f, true},
    };
    for (const Step& s : steps) {
        const size_t before = observer.reports.size();
        p.setNormalizedValue(s.value, Token::EngineReadback, Ev::None);
        EXPECT_FLOAT_EQ(p.normalizedValue(), s.value);
        EXPECT_EQ(observer.reports.size(), before + (s.reported ? 1 : 0)) << s.value;
    }
    // Intervals 0 and 1 both leave reporting unthrottled: two changes of 0.001 both report.
    for (unsigned interval : {0u, 1u}) {
        Parameter_UFloat q(&manager, 8, "Q", "Q", 0.5f, 0, 1, Opt::None, kSound, interval);
        const size_t before = observer.reports.size();
        q.setNormalizedValue(0.501f, Token::Mixed, Ev::None);
        q.setNormalizedValue(0.502f, Token::Mixed, Ev::None);
        EXPECT_EQ(observer.reports.size(), before + 2) << interval;
    }
}

// Throws from every report, to see how the setter behaves when an observer fails.
struct ThrowingObserver : ParameterObserver {
    void didChangeParam(const Parameter*, Token, AutomationEventType) override {
        throw std::runtime_error("observer failed");
    }
};

TEST_F(ParameterFixture, ObserverExceptionReachesCallerWithLocksReleased) {
    ThrowingObserver thrower;
    manager.addObserver(&thrower);
    Parameter_UFloat p(&manager, 7, "P", "P", 0.0f, 0, 1, Opt::None, kSound, 0);
    EXPECT_THROW(p.setNormalizedValue(0.3f, Token::Mixed, Ev::None), std::runtime_error);
    manager.removeObserver(&thrower);
    // Another thread can change the parameter afterwards: its lock was released.
    std::thread t([&] { p.setNormalizedValue(0.4f, Token::Mixed, Ev::None); });
    t.join();
    EXPECT_FLOAT_EQ(p.normalizedValue(), 0.4f);
}

// ---- deserialize of one value

TEST(ParameterDeserialize, LeadingNumberOrDefault) {
    struct Case { const char* text; float value; bool ok; };
    // A leading number is parsed and the rest ignored; leading spaces, a sign and an exponent are
    // accepted, and out-of-range numbers clamp (7 and 1e60 to 1, -1e60 to 0). Text with no number,
    // and nan, return false and put the default 0.3 back, which the earlier set to 0.9 makes
    // visible.
    const Case cases[] = {
        {"0.25abc", 0.25f, true}, {"  0.75", 0.75f, true}, {"+0.5", 0.5f, true},
        {"1e-1", 0.1f, true}, {"abc", 0.3f, false}, {"", 0.3f, false},
        {"nan", 0.3f, false}, {"1e60", 1.0f, true}, {"-1e60", 0.0f, true}, {"7", 1.0f, true},
    };
    for (const Case& c : cases) {
        Parameter_UFloat p(nullptr, 1, "P", "P", 0.3f, 0, 1, Opt::None, kSound, 0);
        p.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
        EXPECT_EQ(p.deserialize("P", c.text, 2, Token::Document), c.ok) << c.text;
        EXPECT_FLOAT_EQ(p.normalizedValue(), c.value) << c.text;
    }
}

// ---- manager

TEST_F(ParameterFixture, LookupsByIdAndKey) {
    Parameter_UFloat a(&manager, 5, "A", "KEY", 0, 0, 1, Opt::None, kSound, 0);
    // Both parameters share the key KEY; key lookup answers with the lower id, 3, even though id 5
    // was built first.
    Parameter_UFloat b(&manager, 3, "B", "KEY", 0, 0, 1, Opt::None, kSound, 0);
    EXPECT_EQ(manager.getParameter(5), &a);
    EXPECT_EQ(manager.getParameter(4), nullptr);
    EXPECT_EQ(manager.getParameter(std::string("KEY")), &b);  // lowest id first
    const ParameterManager& cm = manager;
    EXPECT_EQ(cm.getParameter(std::string("KEY")), &b);
    EXPECT_EQ(cm.getParameter(std::string("key")), nullptr);
    manager.setImportantParameters({5, 3});
    // Important parameters keep the order they were given in, not id order.
    EXPECT_EQ(manager.importantParameters(), (std::vector<int>{5, 3}));
}

TEST_F(ParameterFixture, LaterParameterWithSameIdTakesTheEntryAndKeepsIt) {
    auto first = std::make_unique<Parameter_UFloat>(&manager, 9, "1", "1", 0, 0, 1, Opt::None, kSound, 0);
    // The second parameter with id 9 takes over the entry, and destroying the first leaves that
    // entry alone. temp, which owns its entry, removes it when destroyed, so one entry remains.
    Parameter_UFloat second(&manager, 9, "2", "2", 0, 0, 1, Opt::None, kSound, 0);
    EXPECT_EQ(manager.getParameter(9), &second);
    first.reset();
    EXPECT_EQ(manager.getParameter(9), &second);
    {
        Parameter_UFloat temp(&manager, 10, "T", "T", 0, 0, 1, Opt::None, kSound, 0);
        EXPECT_EQ(manager.getParameter(10), &temp);
    }
    EXPECT_EQ(manager.getParameter(10), nullptr);
    EXPECT_EQ(manager.getParameterMap().size(), 1u);
}

// Destroying the manager detaches its parameters: manager() returns nullptr, sets still store, and
// nothing more reaches the observer that was on the manager.
TEST(ParameterManagerLifetime, ParametersOutliveTheirManagerAndWorkWithoutOne) {
    RecordingObserver observer;
    auto manager = std::make_unique<ParameterManager>("M", 1, nullptr);
    manager->addObserver(&observer);
    Parameter_UFloat p(manager.get(), 1, "P", "P", 0, 0, 1, Opt::None, kSound, 0);
    p.setNormalizedValue(0.2f, Token::Mixed, Ev::None);
    EXPECT_EQ(observer.reports.size(), 1u);
    manager.reset();
    EXPECT_EQ(p.manager(), nullptr);
    p.setNormalizedValue(0.4f, Token::Mixed, Ev::None);
    EXPECT_FLOAT_EQ(p.normalizedValue(), 0.4f);
    EXPECT_EQ(observer.reports.size(), 1u);

    Parameter_Bool loose(nullptr, 2, "L", "L", false, Opt::None, kSound, 0);
    loose.setValue(true, Token::Mixed, Ev::None);
    EXPECT_FLOAT_EQ(loose.normalizedValue(), 1.0f);
    EXPECT_EQ(loose.changeCount(), 1u);
}

TEST_F(ParameterFixture, RemovedObserverHearsNothingAndHookRunsFirst) {
    // Overrides the manager's didChangeParam hook to record how many reports the observer held
    // when the hook ran. Starting at 99 makes a hook that never ran fail, and 0 shows the hook
    // runs before any observer is told.
    struct HookManager : ParameterManager {
        HookManager(RecordingObserver& o) : ParameterManager("H", 1, nullptr), obs(o) {}
        void didChangeParam(const Parameter*) override { reportsSeenByHook = obs.reports.size(); }
        RecordingObserver& obs;
        size_t reportsSeenByHook = 99;
    };
    RecordingObserver o;
    HookManager hm(o);
    hm.addObserver(&o);
    Parameter_UFloat p(&hm, 1, "P", "P", 0, 0, 1, Opt::None, kSound, 0);
    p.setNormalizedValue(0.5f, Token::Mixed, Ev::None);
    EXPECT_EQ(hm.reportsSeenByHook, 0u);
    EXPECT_EQ(o.reports.size(), 1u);
    hm.removeObserver(&o);
    p.setNormalizedValue(0.6f, Token::Mixed, Ev::None);
    EXPECT_EQ(o.reports.size(), 1u);
}
