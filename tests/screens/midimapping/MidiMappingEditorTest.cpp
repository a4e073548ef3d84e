// The MIDI-mapping element editor: active flag, message kind and number, and the response curve
// with its three handles, written to the engine's mapper and read back.

#include "controls/base/Lumora_Control.h"
#include "controls/midilearn/Lumora_MidiMappingEditorService.h"
#include "controls/painter/Lumora_Painter.h"
#include "controls/viewcontroller/Lumora_ViewController.h"
#include "engine/audio/iAudioEngine.h"
#include "engine/parameter/ParameterManager.h"
#include "engine/parameter/TypedParameters.h"
#include "model/support/ModelTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "screens/midimapping/Lumora_MidiMapperElmntVwCtrlr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

using Platform::Rect;
using Key = Lumora::MidiParamMapper::MidiKey;
using Token = Lumora::ParameterObserver::Token;

namespace {

// Drives the MIDI-mapping element editor through EditorRig, which attaches a test model, adds a
// parameter of its own and shows the editor for one parameter ID as a window's root. Each test
// maps or leaves unmapped a parameter directly in the engine's mapper, works the editor's switch,
// slider, stepper, segments or curve touches, and then reads the mapper element's MIDI key and
// curve back, along with the parameter IDs the editor reported to its delegate. Touches go through
// the window on a clock the rig advances by 0.05 per event, so they arrive in order. ShaperTheme
// replaces the shared painter's implementation to record what the curve view asks to draw, and the
// test that installs it puts the previous one back.
constexpr int kVolume = 1100;      // UFloat 0..1
constexpr int kTranspose = 2110;   // SInt -12..12
constexpr int kArpeggiator = 3000; // Bool
// With range 0.2..1.0 the straight line over the parameter's range runs from 0.2 to 1.0 with its
// middle at (0.2 + 1.0) / 2 = 0.6, the values the tests expect.
constexpr int kNarrow = 900;       // UFloat 0.2..1.0, made by the test
// Only passed on to the test parameter's constructor.
constexpr auto kSound = static_cast<Lumora::SerializeWhat>(0x10100);

// Keeps every parameter ID the editor reports after it changes or removes a mapping, in call order
// and with repeats, so a test can compare the whole vector and see a report as well as its
// absence.
struct DelegateLog : Lumora_MidiMapperElmntVwCtrlr_delegate {
    void midiMapperElementViewController_didChangeMidiSourceWithParameterID(Lumora_MidiMapperElmntVwCtrlr*,
                                                                            int32_t id) override
    {
        ids.push_back(id);
    }
    std::vector<int32_t> ids;
};

// What the curve editor asks the theme to draw.
class ShaperTheme : public Lumora_PainterImplementation {
public:
    // One record per draw request: for the float curve a, b and c hold lo, mid and hi and d is 0;
    // for the integer curve a and b hold lo and hi, and c and d hold the parameter's normalized
    // min and max.
    struct Call {
        bool isInt;
        Rect frame;
        bool disabled;
        double a, b, c, d;
    };
    void drawShaperWithFrame(Rect const& frame, bool disabled, double lo, double mid, double hi) override
    {
        calls.push_back({false, frame, disabled, lo, mid, hi, 0});
    }
    void drawIntShaperWithFrame(Rect const& frame, bool disabled, double lo, double hi, double min, double max) override
    {
        calls.push_back({true, frame, disabled, lo, hi, min, max});
    }
    std::vector<Call> calls;
};

// Members are built in declaration order, so model exists before the constructor emplaces narrow.
// The destructor clears the window's root and drops the editor and then the parameter while the
// model is still alive; model, declared first, is destroyed last.
struct EditorRig {
    EditorRig()
    {
        // The model is attached and given one timer tick before the parameter is emplaced, because
        // the parameter's constructor reaches the engine's parameter manager through model.core.
        model.attachApp();
        model.core->onTimer(nullptr);
        // Registers kNarrow with default 0.5 and range 0.2..1.0; holding it in an optional lets
        // the destructor destroy it before the model goes.
        narrow.emplace(&engine().parameterManager(), kNarrow, "Narrow", "NARROW", 0.5f, 0.2f, 1.0f,
                       Lumora::Parameter::Options::None, kSound, 0u);
    }
    ~EditorRig()
    {
        window->setRootViewController(nullptr);
        editor.reset();
        narrow.reset();
        ::unsetenv("CORVANE_UI_IDIOM");
    }

    Lumora::iAudioEngine& engine() { return *model.core->audioEngine(); }
    Lumora::MidiParamMapper& mapper() { return engine().midiParamMapper(); }
    // Looks up the mapping for the open editor's parameter, so open() must come first; it gives
    // null when the parameter has no mapping, which the removal checks rely on.
    Lumora::MidiParamMapper::Element* element() { return mapper().findElement(editor->paramIndex()); }

    // Opens the editor for a parameter, shown in the window.
    Lumora_MidiMapperElmntVwCtrlr& open(int id)
    {
        // Replaces any previous editor. Delegate, engine and parameter are set before the editor
        // becomes the window's root and is laid out, so the first layout already sees them.
        editor = Platform::newObject<Lumora_MidiMapperElmntVwCtrlr>();
        editor->setDelegate(&log);
        editor->setAudioEngine(&engine());
        editor->setParamIndex(id);
        window->setRootViewController(editor);
        window->layoutIfNeeded();
        return *editor;
    }
    // Writes a mapping straight into the mapper, bypassing the editor; an omitted curve is a
    // default-built Shaper1bp.
    void map(int id, Key key, Lumora::Math::Shaper1bp curve = {}) { mapper().newElement(id, key, curve); }

    Lumora_MidiMapper_ParamShaperView& curveView()
    {
        // The shaper button's action toggles between the basic and curve panels, so it is sent
        // only while the curve panel is hidden; calling curveView again keeps the curve panel up.
        if (editor->viewParamShaper()->isHidden())
            editor->actionShaper(editor->btnParamShaper());
        window->layoutIfNeeded();
        return *editor->viewParamShaper();
    }
    // A point of the curve editor at fractions of its width and height, in the window.
    Platform::Point at(double fx, double fy)
    {
        auto& v = curveView();
        // Fractions run from the view's top-left corner, so at(0.1, 0.9) is near the left edge and
        // the bottom; the point is converted because touches are given to the window.
        return v.convertPointToWindow({v.bounds().size.width * fx, v.bounds().size.height * fy});
    }
    // Drags from a point by a number of view heights upwards, in several moves.
    void dragUp(Platform::Point from, double heights, double dx = 0, int steps = 4)
    {
        // The height is read once so every step uses the same scale; a negative heights value
        // drags downwards.
        double const h = curveView().bounds().size.height;
        Platform::Touch* t = window->beginTouch(from, time += 0.05);
        // Step i sits at i/steps of the total: with h = 100, heights 0.5 and 4 steps the touch
        // rises by 12.5, 25, 37.5 and ends 50 points up, with dx spread the same way.
        for (int i = 1; i <= steps; ++i)
            window->moveTouch(t, {from.x + dx * i / steps, from.y - heights * h * i / steps}, time += 0.05);
        window->endTouch(t, {from.x + dx, from.y - heights * h}, time += 0.05);
    }
    // Fires the control's ValueChanged actions; tests set a value first and then call this to run
    // the editor's handler for it.
    void sendValueChanged(Platform::Control* c) { c->sendActionsForControlEvents(Platform::ControlEvents::ValueChanged); }

    ModelTest::CoreRig model;
    std::optional<Lumora::Parameter_UFloat> narrow;
    DelegateLog log;
    std::shared_ptr<Platform::Window> window = std::make_shared<Platform::Window>(Rect(0, 0, 600, 500));
    std::shared_ptr<Lumora_MidiMapperElmntVwCtrlr> editor;
    // Shared event clock starting at 1; every touch, move or tap adds 0.05, so event times keep
    // rising within a test.
    double time = 1;
};

// Checks a mapping's left y, centre y and right y, with the breakpoint x always expected at 0.5.
// The ASSERT on a null element returns from this helper only, so the calling test goes on.
void expectCurve(Lumora::MidiParamMapper::Element const* e, float lo, float mid, float hi)
{
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->shaper().yL(), lo, 1e-6);
    EXPECT_NEAR(e->shaper().xC(), 0.5f, 1e-6);
    EXPECT_NEAR(e->shaper().yC(), mid, 1e-6);
    EXPECT_NEAR(e->shaper().yR(), hi, 1e-6);
}

// Checks a mapping's MIDI source; channel -1 is how these tests write the any-channel key. As in
// expectCurve, a null element ends only this helper.
void expectKey(Lumora::MidiParamMapper::Element const* e, int channel, int status, int number)
{
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->midiSource().channel(), channel);
    EXPECT_EQ(e->midiSource().status(), status);
    EXPECT_EQ(e->midiSource().number(), number);
}

} // namespace

TEST(MidiMappingEditorTest, TheInterfaceFileSuppliesEveryOutletAndTheViewStartsOnTheBasicSettings)
{
    EditorRig rig;
    auto& e = rig.open(kVolume);
    // The editor's layout comes from a registered interface file; all outlets must be connected
    // before the later checks dereference them.
    ASSERT_TRUE(Platform::Nib::isRegistered("MidiMapElmntVwCtrlr"));
    ASSERT_TRUE(e.ctrlActive() && e.ctrlMidiStatus() && e.ctrlMidiNumber() && e.ctrlStepperMidiNumber() &&
                e.labelMidiNumber() && e.labelTitleMidiNumber() && e.viewParamShaper() && e.viewBasic() &&
                e.btnParamShaper());
    // Two kinds are offered: segment 0 is control change (0xB0) and segment 1 channel pressure
    // (0xD0), as the status checks in later tests show.
    EXPECT_EQ(e.ctrlMidiStatus()->numberOfSegments(), 2u);
    EXPECT_FALSE(e.viewBasic()->isHidden());
    EXPECT_TRUE(e.viewParamShaper()->isHidden());
    EXPECT_FALSE(e.btnParamShaper()->isHidden());
    EXPECT_EQ(e.viewParamShaper()->audioEngine(), &rig.engine());
    EXPECT_EQ(e.viewParamShaper()->paramIndex(), kVolume);
    EXPECT_EQ(e.view()->tintColor(), *Lumora_Painter::sharedInstance()->tintColor());

    // An on/off parameter has no curve.
    rig.open(kArpeggiator);
    EXPECT_TRUE(rig.editor->btnParamShaper()->isHidden());
    EXPECT_EQ(rig.editor->viewParamShaper()->audioEngine(), nullptr);
    EXPECT_EQ(rig.editor->viewParamShaper()->paramIndex(), kArpeggiator);
}

TEST(MidiMappingEditorTest, TheBasicSettingsShowTheMappersState)
{
    // The alpha is set from a float 0.2, so the expected value is that float widened to double; a
    // double literal 0.2 would not compare equal under EXPECT_EQ.
    double const dim = static_cast<double>(0.2f);
    struct Case {
        char const* name;
        std::optional<Key> key;
        bool on;
        int segment;
        bool kindEnabled;
        float number, maximum;
        bool numberEnabled;
        std::string label;
        bool curveEnabled;
    };
    // The control-change row's number range stops at 119 while the other rows keep 127; channel
    // pressure shows number 0 with the number controls and label off, and unmapped also disables
    // the kind segments and the curve button.
    for (Case const& c : {Case{"unmapped", std::nullopt, false, -1, false, 0, 127, false, "", false},
                          Case{"control change", Key(-1, 0xB0, 74), true, 0, true, 74, 119, true, "74", true},
                          Case{"channel pressure", Key(4, 0xD0, 0), true, 1, true, 0, 127, false, "", true}}) {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        if (c.key)
            rig.map(kVolume, *c.key);
        auto& e = rig.open(kVolume);
        EXPECT_EQ(e.ctrlActive()->isOn(), c.on);
        EXPECT_EQ(e.ctrlMidiStatus()->selectedSegmentIndex(), c.segment);
        EXPECT_EQ(e.ctrlMidiStatus()->isEnabled(), c.kindEnabled);
        EXPECT_EQ(e.ctrlMidiNumber()->value(), c.number);
        EXPECT_EQ(e.ctrlMidiNumber()->maximumValue(), c.maximum);
        EXPECT_EQ(e.ctrlMidiNumber()->isEnabled(), c.numberEnabled);
        EXPECT_EQ(e.ctrlStepperMidiNumber()->value(), c.number);
        EXPECT_EQ(e.ctrlStepperMidiNumber()->maximumValue(), c.maximum);
        EXPECT_EQ(e.ctrlStepperMidiNumber()->isEnabled(), c.numberEnabled);
        EXPECT_EQ(e.ctrlStepperMidiNumber()->alpha(), c.numberEnabled ? 1.0 : dim);
        EXPECT_EQ(e.labelTitleMidiNumber()->alpha(), c.numberEnabled ? 1.0 : dim);
        EXPECT_EQ(e.labelMidiNumber()->text(), c.label);
        EXPECT_EQ(e.btnParamShaper()->isEnabled(), c.curveEnabled);
    }
}

TEST(MidiMappingEditorTest, TheActiveSwitchMapsControllerZeroOnAnyChannelOrRemovesTheMapping)
{
    EditorRig rig;
    auto& e = rig.open(kNarrow);
    // Switching on with no prior mapping creates control change 0 on any channel, with the
    // straight line over kNarrow's own range: 0.2 to 1.0, middle 0.6.
    e.ctrlActive()->setOn(true);
    rig.sendValueChanged(e.ctrlActive());
    expectKey(rig.element(), -1, 0xB0, 0);
    // The straight line over the parameter's own range.
    expectCurve(rig.element(), 0.2f, 0.6f, 1.0f);
    EXPECT_EQ(rig.log.ids, std::vector<int32_t>{kNarrow});
    EXPECT_EQ(e.labelMidiNumber()->text(), "0");
    EXPECT_TRUE(e.ctrlMidiNumber()->isEnabled());

    // Switching off removes the mapping, reports the parameter a second time and clears the kind
    // selection to -1.
    e.ctrlActive()->setOn(false);
    rig.sendValueChanged(e.ctrlActive());
    EXPECT_EQ(rig.element(), nullptr);
    EXPECT_EQ(rig.log.ids, (std::vector<int32_t>{kNarrow, kNarrow}));
    EXPECT_EQ(e.ctrlMidiStatus()->selectedSegmentIndex(), -1);
}

TEST(MidiMappingEditorTest, ChangingKindOrNumberMakesAnAnyChannelKeyWithTheDefaultCurve)
{
    EditorRig rig;
    // Learned on channel 3, curve edited.
    rig.map(kVolume, Key(3, 0xB0, 10), Lumora::Math::Shaper1bp(0.3f, 0.5f, 0.9f, 0.4f));
    auto& e = rig.open(kVolume);

    // Moving the slider shows the number; the key changes only when it is let go.
    e.ctrlMidiNumber()->setValue(42.7f);
    rig.sendValueChanged(e.ctrlMidiNumber());
    EXPECT_EQ(e.labelMidiNumber()->text(), "42");
    expectKey(rig.element(), 3, 0xB0, 10);
    EXPECT_TRUE(rig.log.ids.empty());
    // Letting go writes the number, drops the learned channel to -1 and resets the edited curve to
    // 0, 0.5, 1.
    e.ctrlMidiNumber()->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside);
    expectKey(rig.element(), -1, 0xB0, 42);
    expectCurve(rig.element(), 0, 0.5f, 1);
    EXPECT_EQ(rig.log.ids, std::vector<int32_t>{kVolume});

    // The stepper writes at once; the same number changes nothing.
    e.ctrlStepperMidiNumber()->setValue(43);
    rig.sendValueChanged(e.ctrlStepperMidiNumber());
    expectKey(rig.element(), -1, 0xB0, 43);
    EXPECT_EQ(e.ctrlMidiNumber()->value(), 43);
    // The log is cleared so the resend of an unchanged 43 can be seen to report nothing.
    rig.log.ids.clear();
    rig.sendValueChanged(e.ctrlStepperMidiNumber());
    EXPECT_TRUE(rig.log.ids.empty());
    // Channel-mode controllers are out of reach.
    e.updateMidiNumber(125);
    expectKey(rig.element(), -1, 0xB0, 119);
    e.updateMidiNumber(-4);
    expectKey(rig.element(), -1, 0xB0, 0);

    // Channel pressure: number 0, number controls off; back to control change at number 0.
    rig.element()->shaper().setYC(0.1f);
    // Segment 1 switches to channel pressure on any channel with number 0 and the default curve,
    // and disables the number slider.
    e.ctrlMidiStatus()->setSelectedSegmentIndex(1);
    rig.sendValueChanged(e.ctrlMidiStatus());
    expectKey(rig.element(), -1, 0xD0, 0);
    expectCurve(rig.element(), 0, 0.5f, 1);
    EXPECT_FALSE(e.ctrlMidiNumber()->isEnabled());
    // Under channel pressure the number stays 0 whatever is asked.
    e.updateMidiNumber(20);
    expectKey(rig.element(), -1, 0xD0, 0);
    e.ctrlMidiStatus()->setSelectedSegmentIndex(0);
    rig.sendValueChanged(e.ctrlMidiStatus());
    expectKey(rig.element(), -1, 0xB0, 0);

    // Without a mapping the number changes nothing.
    rig.mapper().removeElementByParamID(kVolume);
    rig.log.ids.clear();
    e.updateMidiNumber(5);
    EXPECT_EQ(rig.element(), nullptr);
    EXPECT_TRUE(rig.log.ids.empty());
}

TEST(MidiMappingEditorTest, AFloatCurveMovesInHundredthsAndATouchKeepsItsHandle)
{
    EditorRig rig;
    rig.map(kVolume, Key(-1, 0xB0, 1));
    rig.open(kVolume);
    auto& v = rig.curveView();
    // Opening the curve panel hides the basic one: the first check rules out both being hidden,
    // the second that basic is still shown.
    EXPECT_FALSE(rig.editor->viewBasic()->isHidden() && v.isHidden());
    EXPECT_TRUE(rig.editor->viewBasic()->isHidden());

    // From the left third, a quarter of the range up, ending in the right third: still lo.
    rig.dragUp(rig.at(0.1, 0.9), 0.75 + 0.0123, v.bounds().size.width * 0.8);
    EXPECT_EQ(v.operatingPos(), 0u);
    float const lo = rig.element()->shaper().yL();
    EXPECT_NEAR(lo, 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(std::round(lo * 100) / 100, lo);
    EXPECT_FLOAT_EQ(rig.element()->shaper().yC(), 0.5f);
    EXPECT_FLOAT_EQ(rig.element()->shaper().yR(), 1.0f);

    // Mid moves alone; dragging down past the end clamps at 0.
    rig.dragUp(rig.at(0.5, 0.1), -2.5);
    EXPECT_EQ(v.operatingPos(), 1u);
    EXPECT_FLOAT_EQ(rig.element()->shaper().yC(), 0.0f);
    EXPECT_NEAR(rig.element()->shaper().yL(), 0.25f, 1e-6);
}

TEST(MidiMappingEditorTest, AnIntegerCurveStaysStraightInStepsOf127)
{
    EditorRig rig;
    rig.map(kTranspose, Key(-1, 0xB0, 2), Lumora::Math::Shaper1bp(0, 0.5f, 0.5f, 1));
    rig.open(kTranspose);
    auto& v = rig.curveView();

    // The middle third moves nothing.
    rig.dragUp(rig.at(0.5, 0.9), 0.5);
    EXPECT_FLOAT_EQ(rig.element()->shaper().yC(), 0.5f);

    // 0.2 / 3 is about 0.0667; times 127 that is about 8.47, so lo lands on 8/127, about 0.063,
    // inside the half-step tolerance.
    rig.dragUp(rig.at(0.1, 0.9), 0.2);   // lo up by about 0.0667
    float const lo = rig.element()->shaper().yL();
    EXPECT_FLOAT_EQ(lo, std::round(lo * 127) / 127);
    EXPECT_NEAR(lo, 0.2f / 3, 0.5 / 127);
    // The centre is recomputed to keep the line straight: halfway between lo and the unchanged hi
    // of 1.
    EXPECT_FLOAT_EQ(rig.element()->shaper().yC(), (1 - lo) * 0.5f + lo);

    rig.dragUp(rig.at(0.9, 0.1), -0.6);  // hi down by 0.2
    // 0.8 times 127 is 101.6, so hi lands on 102/127, about 0.803; the centre again sits halfway
    // between lo and hi.
    float const hi = rig.element()->shaper().yR();
    EXPECT_FLOAT_EQ(hi, std::round(hi * 127) / 127);
    EXPECT_NEAR(hi, 0.8f, 0.5 / 127);
    EXPECT_FLOAT_EQ(rig.element()->shaper().yC(), (hi + lo) / 2);
    (void)v;
}

TEST(MidiMappingEditorTest, ADoubleTapSpansTheParametersRangeAgain)
{
    EditorRig rig;
    // An edited curve that falls from 0.9 and ignores the parameter's 0.2..1.0 range.
    rig.map(kNarrow, Key(-1, 0xB0, 3), Lumora::Math::Shaper1bp(0.9f, 0.5f, 0.1f, 0.3f));
    rig.open(kNarrow);
    auto const p = rig.at(0.5, 0.5);
    // Two taps at one point with tap counts 1 and 2 make the double tap, which resets the curve to
    // 0.2, 0.6, 1.0 for kNarrow.
    rig.window->tap(p, rig.time += 0.05, 1);
    rig.window->tap(p, rig.time += 0.05, 2);
    expectCurve(rig.element(), 0.2f, 0.6f, 1.0f);
}

TEST(MidiMappingEditorTest, WithoutMappingTheCurveEditorDrawsDisabledAndIgnoresTouches)
{
    auto theme = std::make_shared<ShaperTheme>();
    // The previous implementation is kept and put back after the rig's block, by which time the
    // rig and its views are gone; every draw in between goes to theme.
    auto previous = Lumora_Painter::sharedInstance()->impl();
    Lumora_Painter::setImplimatation(theme);
    {
        EditorRig rig;
        rig.open(kVolume);
        auto& v = rig.curveView();
        // Without a mapping neither the drag nor the double tap creates one, and no handle value
        // is picked up.
        rig.dragUp(rig.at(0.1, 0.9), 0.5);
        rig.window->tap(rig.at(0.5, 0.5), rig.time += 0.05, 1);
        rig.window->tap(rig.at(0.5, 0.5), rig.time += 0.05, 2);
        EXPECT_EQ(rig.element(), nullptr);
        EXPECT_EQ(v.operatingPosValue(), 0.0f);

        Rect const r(0, 0, 200, 100);
        // Drawing into 200 by 100 gives the theme a frame inset by 5 on every side, 190 by 90,
        // marked disabled and with the default 0, 0.5, 1.
        v.drawRect(r);
        ASSERT_EQ(theme->calls.size(), 1u);
        auto c = theme->calls.back();
        EXPECT_FALSE(c.isInt);
        EXPECT_TRUE(c.disabled);
        EXPECT_EQ(c.frame, Rect(5, 5, 190, 90));
        EXPECT_EQ(std::make_tuple(c.a, c.b, c.c), std::make_tuple(0.0, 0.5, 1.0));

        // Mapped: a float parameter shows its three values, an integer one its ends and range.
        rig.map(kVolume, Key(-1, 0xB0, 4), Lumora::Math::Shaper1bp(0.25f, 0.5f, 0.75f, 0.5f));
        v.drawRect(r);
        c = theme->calls.back();
        EXPECT_FALSE(c.isInt);
        EXPECT_FALSE(c.disabled);
        EXPECT_EQ(std::make_tuple(c.a, c.b, c.c), std::make_tuple(0.25, 0.75, 0.5));

        rig.map(kTranspose, Key(-1, 0xB0, 5), Lumora::Math::Shaper1bp(0.25f, 0.5f, 0.5f, 0.75f));
        rig.open(kTranspose);
        // Cleared after reopening so only the explicit draw of the integer curve is counted.
        theme->calls.clear();
        rig.curveView().drawRect(r);
        ASSERT_EQ(theme->calls.size(), 1u);
        c = theme->calls.back();
        auto const& transpose = *rig.engine().parameterManager().getParameter(kTranspose);
        EXPECT_TRUE(c.isInt);
        EXPECT_FALSE(c.disabled);
        EXPECT_EQ(std::make_tuple(c.a, c.b), std::make_tuple(0.25, 0.75));
        // c and d carry the parameter's normalized min and max in place of a centre value.
        EXPECT_FLOAT_EQ(c.c, transpose.normalizedMinValue());
        EXPECT_FLOAT_EQ(c.d, transpose.normalizedMaxValue());
    }
    Lumora_Painter::setImplimatation(previous);
}

TEST(MidiMappingEditorTest, TheButtonsSwapThePanelsAndClose)
{
    EditorRig rig;
    // The editor is presented as a popover from a host controller so that actionClose has
    // something to dismiss.
    auto host = Lumora_ViewController::newWithCore(rig.model.core);
    rig.window->setRootViewController(host);
    auto editor = Platform::newObject<Lumora_MidiMapperElmntVwCtrlr>();
    editor->setAudioEngine(&rig.engine());
    editor->setParamIndex(kVolume);
    host->popoverViewController(editor, editor->view()->frame().size, host->view(), {}, 15,
                                Platform::Color::whiteColor());
    ASSERT_EQ(host->presentedViewController(), editor.get());
    EXPECT_EQ(editor->preferredContentSize(), Platform::Size(256, 266));
    rig.window->layoutIfNeeded();

    auto* shaperButton = editor->btnParamShaper();
    // (15, 15) in the button's own coordinates, converted to the window, where taps are delivered.
    Platform::Point p = shaperButton->convertPointToWindow({15, 15});
    // Disabled while the parameter has no mapping.
    rig.window->tap(p, rig.time += 0.05);
    // The tap on the disabled button leaves the basic panel shown.
    EXPECT_FALSE(editor->viewBasic()->isHidden());
    rig.map(kVolume, Key(-1, 0xB0, 9));
    // The mapping was written straight into the mapper, so updateUI is called to enable the button
    // before the next tap.
    editor->updateUI();
    rig.window->tap(p, rig.time += 0.05);
    EXPECT_TRUE(editor->viewBasic()->isHidden());
    EXPECT_FALSE(editor->viewParamShaper()->isHidden());
    rig.window->tap(p, rig.time += 0.05);
    EXPECT_FALSE(editor->viewBasic()->isHidden());
    EXPECT_TRUE(editor->viewParamShaper()->isHidden());

    editor->actionClose(nullptr);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST(MidiMappingEditorTest, ALongPressOnAnOverlayOpensThisEditorAndItsChangesRedrawTheOverlay)
{
    // A screen with one control whose tag is kVolume; the editor opened by the long press is
    // expected to carry that ID.
    struct Screen : Lumora_ViewController {
        void loadView() override
        {
            auto root = std::make_shared<Platform::View>(Rect(0, 0, 600, 500));
            knob = std::make_shared<Lumora_Control>(Rect(100, 100, 40, 40));
            knob->setTag(kVolume);
            root->addSubview(knob);
            setView(root);
        }
        std::shared_ptr<Lumora_Control> knob;
    };
    EditorRig rig;
    // Installs this editor as the mapping-editor service's factory; the test sets an empty factory
    // at the end so later tests do not open it.
    Lumora_MidiMapperElmntVwCtrlr::registerAsMappingEditor();
    auto screen = Lumora_ViewController::newWithCore<Screen>(rig.model.core);
    rig.window->setRootViewController(screen);
    // Turns on the status overlays; exactly one, for the single control, is expected.
    screen->setShowControlStatusView(true);
    rig.window->layoutIfNeeded();
    ASSERT_EQ(screen->setControlStatusViews().size(), 1u);
    auto overlay = screen->setControlStatusViews().front();

    // Press inside the control at (120, 120), hold for 0.7 while the window's time advances, then
    // lift: a long press.
    Platform::Touch* t = rig.window->beginTouch({120, 120}, rig.time += 0.05);
    rig.window->advanceTime(rig.time += 0.7);
    rig.window->endTouch(t, {120, 120}, rig.time += 0.05);
    auto* editor = dynamic_cast<Lumora_MidiMapperElmntVwCtrlr*>(screen->presentedViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->paramIndex(), kVolume);
    EXPECT_EQ(editor->audioEngine(), &rig.engine());
    // The screen becomes the editor's delegate, so reports of mapping changes reach it.
    EXPECT_EQ(editor->delegate(), static_cast<Lumora_MidiMapperElmntVwCtrlr_delegate*>(screen.get()));
    EXPECT_EQ(editor->modalPresentationStyle(), Platform::ModalPresentationStyle::Popover);
    EXPECT_EQ(editor->preferredContentSize(), Platform::Size(256, 266));

    // Switching the mapping on through the editor must make the overlay request a redraw, counted
    // by displayRequestCount.
    auto const before = overlay->displayRequestCount();
    editor->ctrlActive()->setOn(true);
    editor->ctrlActive()->sendActionsForControlEvents(Platform::ControlEvents::ValueChanged);
    EXPECT_GT(overlay->displayRequestCount(), before);
    expectKey(rig.mapper().findElement(kVolume), -1, 0xB0, 0);
    rig.window->setRootViewController(nullptr);
    Lumora_MidiMappingEditorService::setFactory({});
}

TEST(MidiMappingEditorTest, TheEditorRendersBothPanels)
{
    EditorRig rig;
    rig.map(kVolume, Key(-1, 0xB0, 74), Lumora::Math::Shaper1bp(0.1f, 0.5f, 0.7f, 0.9f));
    auto& e = rig.open(kVolume);
    e.view()->setFrame(Rect(0, 0, 300, 250));
    Platform::Image basic = Platform::renderViewToImage(*e.view(), 2);
    // Switches to the curve panel for the second image.
    e.actionShaper(nullptr);
    Platform::Image curve = Platform::renderViewToImage(*e.view(), 2);
    // kTranspose has no mapping in this rig, which gives the unmapped look.
    auto& unmappedEditor = rig.open(kTranspose);
    unmappedEditor.view()->setFrame(Rect(0, 0, 300, 250));
    Platform::Image unmapped = Platform::renderViewToImage(*unmappedEditor.view(), 2);
    EXPECT_EQ(basic.size(), Platform::Size(300, 250));
    EXPECT_EQ(curve.size(), Platform::Size(300, 250));
    // Set CORVANE_RENDER_DIR to look at them.
    if (char const* dir = std::getenv("CORVANE_RENDER_DIR")) {
        EXPECT_TRUE(basic.writePNG(std::string(dir) + "/midimapping-basic.png"));
        EXPECT_TRUE(curve.writePNG(std::string(dir) + "/midimapping-curve.png"));
        EXPECT_TRUE(unmapped.writePNG(std::string(dir) + "/midimapping-unmapped.png"));
    }
}
