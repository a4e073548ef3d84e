/*
 * Drives the arpeggiator editor through a real window over a test core. It checks that the
 * editor's controls write the synth's arpeggiator record, and that it shows records, outside
 * parameter changes and the running step when the core's timer ticks. It also checks that the
 * editor browses documents, closes and renders. The fixture presents the editor over a plain root
 * controller, so layout and taps pass through the window. tick() delivers what the core has
 * queued, so most checks set the model, call tick() or loaded(), and then read the controls. The
 * painter theme is process-wide state that DefaultTheme resets around each fixture test.
 */
#include "screens/arpeggiator/Lumora_ArpeggiatorVwCtrlr.h"

#include "controls/knob/Lumora_Ctrl_RotaryKnob.h"
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"
#include "controls/layout/Lumora_ScalableContentView.h"
#include "controls/painter/Lumora_Painter.h"
#include "controls/painter/themes/Painter.h"
#include "controls/switch/Lumora_Ctrl_Switch.h"
#include "engine/parameter/Serializer.h"
#include "model/support/ModelTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Window.h"
#include "screens/arpeggiator/ArpVwCtrlrNib.h"
#include "screens/arpeggiator/Lumora_ArpKeyCntnrView.h"
#include "screens/arpeggiator/Lumora_ArpKeyVw.h"
#include "screens/arpeggiator/Lumora_ArpPgmCntnrVw.h"
#include "screens/arpeggiator/Lumora_ArpPgmSlider.h"
#include "screens/browser/Lumora_PrstDocFileBrwsVwCtrlr.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <set>
#include <string>

using Platform::Point;
using Platform::Rect;
using Token = Lumora::ParameterObserver::Token;

namespace {

// Parameter number of the arpeggiator's on/off switch, as passed to rig.param; recording screens
// report changes to it under this number.
constexpr int arpeggiatorSwitch = 3000;
// The float literal widened to double differs slightly from the double literal 0.2, and the exact
// EXPECT_DOUBLE_EQ checks compare alpha against this widened value.
constexpr double faded = static_cast<double>(0.2f);
// Alpha of a disabled knob, distinct from the 0.2 of step keys beyond the step length.
constexpr double dimmedKnob = static_cast<double>(0.3f);

// The painter facade is process-wide: each test starts from the default theme and leaves it so.
struct DefaultTheme {
    // Members are built in declaration order, so this runs before the rig, window and editor
    // exist.
    DefaultTheme() { Lumora_Painter::setImplimatation(std::make_shared<Lumora_PainterImplementation>()); }
    // Members are destroyed in reverse order, so this runs after the editor, window and rig are
    // gone, and a test that changed the theme leaves the default behind.
    ~DefaultTheme() { Lumora_Painter::setImplimatation(std::make_shared<Lumora_PainterImplementation>()); }
};

// The editor presented over a plain screen in a window, over the test synth's record.
class ArpeggiatorEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Attaches the core in app mode; the plug-in case is built by hand in its own test.
        rig.attachApp();
        window->setRootViewController(presenter);
        // create yields null without a core, so the assertion stops the test before any use of a
        // null editor.
        editor = Lumora_ArpeggiatorVwCtrlr::create(rig.core);
        ASSERT_TRUE(editor);
        // Presented without animation so the editor is on screen at once; layoutIfNeeded then
        // gives the key rows and faders the frames the tests read.
        presenter->presentViewController(editor, false);
        window->layoutIfNeeded();
    }

    // Live reference into the synth: tests write it directly as a document would, and read it to
    // see what a control wrote.
    Lumora::ArpeggiatorData& data() { return rig.core->synth().arpeggiatorData(); }
    Lumora::Parameter& arpSwitch() { return rig.param(arpeggiatorSwitch); }
    // Delivers what the core has queued, such as parameter changes, notifications and the running
    // step, to the editor; outside changes are not shown until this runs.
    void tick() { rig.core->onTimer(nullptr); }
    // The engine tells that a document (or a restore) replaced the parts of the mask.
    void loaded(Lumora::SerializeWhat what)
    {
        // Posts Deserialized with the mask as its value, then ticks so the editor handles it; the
        // tests show the record is reread only when ArpeggiatorPart is in the mask.
        rig.core->synth().provideNotification(Lumora::iAudioEngine::Deserialized, static_cast<int>(what));
        tick();
    }

    // The five key rows, each with 16 keys tagged 0 to 15.
    std::vector<Lumora_ArpKeyCntnrView*> keyRows() const
    {
        return {editor->stepActive(), editor->stepAccent(), editor->stepStaccato(), editor->stepPortamento(),
                editor->stepOctaveup()};
    }
    Lumora_ArpKeyVw& key(Lumora_ArpKeyCntnrView* row, int step)
    {
        // The dynamic_cast result is dereferenced unchecked, so step must be a tag the row holds.
        return *dynamic_cast<Lumora_ArpKeyVw*>(row->firstKeyWithTag(step));
    }
    // The program fader of a step, found by its tag in the program row.
    Lumora_ArpPgmSlider& fader(int step) { return *editor->stepProgram()->sliderWithTag(step); }
    void tapKey(Lumora_ArpKeyCntnrView* row, int step)
    {
        Lumora_ArpKeyVw& k = key(row, step);
        // Taps the middle of the 27 by 27 key, and each tap carries a timestamp 0.3 later than the
        // last.
        window->tap(k.convertPointToWindow({13, 13}), time += 0.3);
    }

    // Declared first so it is built first and destroyed last.
    DefaultTheme theme;
    ModelTest::CoreRig rig;
    std::shared_ptr<Platform::Window> window = std::make_shared<Platform::Window>(Rect(0, 0, 700, 800));
    std::shared_ptr<Platform::ViewController> presenter = std::make_shared<Platform::ViewController>();
    std::shared_ptr<Lumora_ArpeggiatorVwCtrlr> editor;
    // Clock for window taps; every tap in the fixture advances it by 0.3.
    double time = 1;
};

} // namespace

// Neither plain construction nor create without a core yields an editor.
TEST(ArpeggiatorEditorCreation, ExistsOnlyWithTheModel)
{
    EXPECT_EQ(Platform::newObject<Lumora_ArpeggiatorVwCtrlr>(), nullptr);
    EXPECT_EQ(Lumora_ArpeggiatorVwCtrlr::create(nullptr), nullptr);
}

TEST_F(ArpeggiatorEditor, LoadsItsFileWithEveryPartAndTheFreshRecordShown)
{
    ASSERT_TRUE(editor->isViewLoaded());
    for (void const* outlet :
         {static_cast<void const*>(editor->containerView()), static_cast<void const*>(editor->contentView()),
          static_cast<void const*>(editor->backgroundImageVw()), static_cast<void const*>(editor->selectorActive()),
          static_cast<void const*>(editor->selectorStyle()), static_cast<void const*>(editor->selectorOctave()),
          static_cast<void const*>(editor->selectorRate()), static_cast<void const*>(editor->switchKeySync()),
          static_cast<void const*>(editor->knobStepLength()), static_cast<void const*>(editor->knobPatternLength()),
          static_cast<void const*>(editor->knobSwing()), static_cast<void const*>(editor->knobAccent()),
          static_cast<void const*>(editor->knobDuration()), static_cast<void const*>(editor->knobStaccato()),
          static_cast<void const*>(editor->labelStepLength()), static_cast<void const*>(editor->labelPatternLength()),
          static_cast<void const*>(editor->stepProgram())})
        EXPECT_NE(outlet, nullptr);
    // Each row is built, toggled and reports to the editor, with its keys 33 points apart: step
    // 3's key starts at x 99 and is 27 wide.
    for (Lumora_ArpKeyCntnrView* row : keyRows()) {
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isCreatedUI());
        EXPECT_TRUE(row->toggled());
        EXPECT_EQ(row->delegate(), editor.get());
        for (int step = 0; step < 16; ++step)
            EXPECT_EQ(key(row, step).frame(), Rect(33.0 * step, 0, 27, 27));
    }
    for (int step = 0; step < 16; ++step) {
        // Seven positions per fader match the seven programs -2 to 4; at 33 points wide, 16 faders
        // fill the row.
        EXPECT_EQ(fader(step).numOfSwitches(), 7);
        EXPECT_EQ(fader(step).frame().size.width, 33);
        EXPECT_EQ(fader(step).frame().size.height, editor->stepProgram()->frame().size.height);
    }
    EXPECT_EQ(editor->containerView()->containerDelegate(), editor.get());
    // Changes the editor makes carry this token, which is how it recognises its own changes when
    // they come back.
    EXPECT_EQ(editor->parameterObserverToken(), Token::ArpeggiatorEditor);

    // The knobs return to a fresh record's values on a double tap.
    EXPECT_EQ(editor->knobStepLength()->numOfSwitches(), 15);
    // Knob values are lengths minus two: default 14 means 16 steps and 6 means a pattern of 8, as
    // the labels below show.
    EXPECT_EQ(editor->knobStepLength()->defaultValue(), 14);
    EXPECT_EQ(editor->knobPatternLength()->defaultValue(), 6);
    EXPECT_FLOAT_EQ(editor->knobSwing()->defaultValue(), 0);
    EXPECT_FLOAT_EQ(editor->knobAccent()->defaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(editor->knobDuration()->defaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(editor->knobStaccato()->defaultValue(), 0.5f);

    EXPECT_EQ(editor->knobStepLength()->value(), 14);
    EXPECT_EQ(editor->labelStepLength()->text(), "16");
    EXPECT_EQ(editor->knobPatternLength()->value(), 6);
    EXPECT_EQ(editor->labelPatternLength()->text(), "8");
    // A fresh record's rate is 2, the one rate at which swing is enabled.
    EXPECT_EQ(editor->selectorRate()->value(), 2);
    EXPECT_EQ(editor->selectorActive()->value(), 0);
    for (int step = 0; step < 16; ++step) {
        EXPECT_TRUE(editor->stepActive()->isOn(step));
        EXPECT_FALSE(editor->stepAccent()->isOn(step));
        EXPECT_TRUE(fader(step).disabled()) << "the Up order plays no programs";
    }
}

TEST_F(ArpeggiatorEditor, EachHeaderControlWritesItsFieldWhole)
{
    // Each case names a control, a value to set and a check that the record field holds what that
    // value must produce.
    struct Case {
        char const* name;
        std::function<Lumora_Control*()> control;
        float value;
        std::function<bool()> written;
    };
    auto& d = data();
    // Length knobs carry the length minus two: step length 6 writes 8 and pattern length 4 writes
    // 6.
    Case const cases[] = {
        {"key sync on", [&] { return editor->switchKeySync(); }, 1, [&] { return d.syncToKeyOn.load(); }},
        {"key sync off", [&] { return editor->switchKeySync(); }, 0, [&] { return !d.syncToKeyOn.load(); }},
        {"step length", [&] { return editor->knobStepLength(); }, 6, [&] { return d.stepLength == 8u; }},
        {"order", [&] { return editor->selectorStyle(); }, 3, [&] { return d.style == 3u; }},
        {"pattern length", [&] { return editor->knobPatternLength(); }, 4, [&] { return d.patternLength == 6u; }},
        {"swing", [&] { return editor->knobSwing(); }, 0.25f, [&] { return d.swing == 0.25f; }},
        {"octaves", [&] { return editor->selectorOctave(); }, 2, [&] { return d.octaves == 2u; }},
        {"rate", [&] { return editor->selectorRate(); }, 1, [&] { return d.rate == 1u; }},
        {"accent", [&] { return editor->knobAccent(); }, 0.75f, [&] { return d.accentAmount == 0.75f; }},
        {"duration", [&] { return editor->knobDuration(); }, 0.3f, [&] { return d.gate == 0.3f; }},
        {"staccato", [&] { return editor->knobStaccato(); }, 0.1f, [&] { return d.staccatoAmount == 0.1f; }},
    };
    for (Case const& c : cases) {
        // Each check runs right after setValue, with no tick, so the record is written during the
        // change itself.
        c.control()->setValue(c.value);
        EXPECT_TRUE(c.written()) << c.name;
    }
    // A tap on the key-sync switch toggles it.
    window->tap(editor->switchKeySync()->convertPointToWindow({20, 12}), time += 0.3);
    EXPECT_TRUE(d.syncToKeyOn);
    window->tap(editor->switchKeySync()->convertPointToWindow({20, 12}), time += 0.3);
    EXPECT_FALSE(d.syncToKeyOn);

    // A value from a control outside what the record's documents keep is held to that range.
    editor->Lumora_Control_valueChanged(editor->selectorOctave(), 3);
    EXPECT_EQ(d.octaves, 2u);
    editor->Lumora_Control_valueChanged(editor->selectorStyle(), -1);
    EXPECT_EQ(d.style, 0u);
}

TEST_F(ArpeggiatorEditor, TheOnOffSelectorSwitchesTheParameterWithTheEditorsToken)
{
    // A second screen attached to the core records each parameter change it is shown, with the
    // token that made it.
    ModelTest::RecordingScreen other;
    other.attach(*rig.core);
    editor->selectorActive()->setValue(1);
    // The parameter changes at once, but other screens hear of it only at the tick.
    EXPECT_EQ(arpSwitch().concreteValue(), 1);
    tick();
    EXPECT_EQ(other.shown, (std::vector<std::pair<int, Token>>{{arpeggiatorSwitch, Token::ArpeggiatorEditor}}));
    editor->selectorActive()->setValue(0);
    EXPECT_EQ(arpSwitch().concreteValue(), 0);
    other.detach(*rig.core);
}

TEST_F(ArpeggiatorEditor, TheSwitchFollowsChangesFromElsewhereButNotItsOwn)
{
    // A MIDI controller or the host turns it on: shown at the next tick.
    arpSwitch().setConcreteValue(1, Token::MidiMapper);
    // Still 0 before the tick, because outside changes reach the editor only when the timer runs.
    EXPECT_EQ(editor->selectorActive()->value(), 0);
    tick();
    EXPECT_EQ(editor->selectorActive()->value(), 1);
    arpSwitch().setConcreteValue(0, Token::Host);
    tick();
    EXPECT_EQ(editor->selectorActive()->value(), 0);

    // A change carrying the editor's own token is not shown again.
    arpSwitch().setConcreteValue(1, Token::ArpeggiatorEditor);
    tick();
    EXPECT_EQ(editor->selectorActive()->value(), 0);
    // Showing a change does not write the parameter back.
    ModelTest::RecordingScreen other;
    other.attach(*rig.core);
    // Two ticks: if the editor wrote the shown value back, the recording screen would get a second
    // entry carrying the editor's token.
    arpSwitch().setConcreteValue(0, Token::Document);
    tick();
    tick();
    EXPECT_EQ(other.shown, (std::vector<std::pair<int, Token>>{{arpeggiatorSwitch, Token::Document}}));
    other.detach(*rig.core);
}

TEST_F(ArpeggiatorEditor, ALoadedRecordIsShownWhenTheArpeggiatorPartWasRead)
{
    auto& d = data();
    d.syncToKeyOn = true;
    d.swing = 0.4f;
    d.style = 5;
    d.octaves = 1;
    d.rate = 0;
    d.gate = 0.9f;
    d.stepLength = 12;
    d.patternLength = 3;
    d.accentAmount = 0.2f;
    d.staccatoAmount = 0.7f;
    d.steps[3].active = false;
    d.steps[4].accent = true;
    d.steps[5].staccato = true;
    d.steps[6].portamento = true;
    d.steps[7].transpose = 7;
    d.steps[8].program = -2;

    // A sound document without the arpeggiator part leaves the editor as it was.
    loaded(Lumora::SerializeWhat::SoundParameters);
    EXPECT_EQ(editor->selectorStyle()->value(), 0);
    EXPECT_EQ(editor->labelStepLength()->text(), "16");

    loaded(Lumora::SerializeWhat::SoundParameters | Lumora::SerializeWhat::ArpeggiatorPart);
    EXPECT_EQ(editor->switchKeySync()->value(), 1);
    EXPECT_FLOAT_EQ(editor->knobSwing()->value(), 0.4f);
    EXPECT_EQ(editor->selectorStyle()->value(), 5);
    EXPECT_EQ(editor->selectorOctave()->value(), 1);
    EXPECT_EQ(editor->selectorRate()->value(), 0);
    EXPECT_FLOAT_EQ(editor->knobDuration()->value(), 0.9f);
    // Step length 12 shows as knob 10, and pattern length 3 as knob 1, each the length minus two.
    EXPECT_EQ(editor->knobStepLength()->value(), 10);
    EXPECT_EQ(editor->labelStepLength()->text(), "12");
    EXPECT_EQ(editor->knobPatternLength()->value(), 1);
    EXPECT_EQ(editor->labelPatternLength()->text(), "3");
    EXPECT_FLOAT_EQ(editor->knobAccent()->value(), 0.2f);
    EXPECT_FLOAT_EQ(editor->knobStaccato()->value(), 0.7f);
    EXPECT_FALSE(editor->stepActive()->isOn(3));
    EXPECT_TRUE(editor->stepAccent()->isOn(4));
    EXPECT_TRUE(editor->stepStaccato()->isOn(5));
    EXPECT_TRUE(editor->stepPortamento()->isOn(6));
    EXPECT_TRUE(editor->stepOctaveup()->isOn(7)) << "any transpose above 0 shows the octave key on";
    // Program -2 is fader position 5, as the conversion test below checks.
    EXPECT_EQ(fader(8).value(), 5);

    // Showing the record changed none of it.
    EXPECT_EQ(d.steps[7].transpose, 7);
    EXPECT_EQ(d.stepLength, 12u);
    EXPECT_FLOAT_EQ(d.swing, 0.4f);
}

TEST_F(ArpeggiatorEditor, TheStepLengthDisablesTheStepsBeyondIt)
{
    // Order 5 enables the program faders, so their disabled state here depends only on the step
    // length.
    data().style = 5;
    editor->knobStepLength()->setValue(6);
    EXPECT_EQ(data().stepLength, 8u);
    EXPECT_EQ(editor->labelStepLength()->text(), "8");
    for (int step = 0; step < 16; ++step) {
        // Knob 6 gives 8 steps, so steps 8 to 15 are beyond the length, and every key there is
        // disabled and faded to 0.2.
        bool const beyond = step >= 8;
        for (Lumora_ArpKeyCntnrView* row : keyRows()) {
            EXPECT_EQ(key(row, step).disabled(), beyond) << step;
            EXPECT_DOUBLE_EQ(key(row, step).alpha(), beyond ? faded : 1.0) << step;
        }
        EXPECT_EQ(fader(step).disabled(), beyond) << step;
    }
    // Knob 14 restores 16 steps, and the last step's keys return to full alpha.
    editor->knobStepLength()->setValue(14);
    for (Lumora_ArpKeyCntnrView* row : keyRows())
        EXPECT_DOUBLE_EQ(key(row, 15).alpha(), 1.0);
}

TEST_F(ArpeggiatorEditor, TheOrderAndRateEnableTheirControls)
{
    for (unsigned style = 0; style <= 5; ++style) {
        editor->selectorStyle()->setValue(static_cast<float>(style));
        // Orders 4 and 5 use no pattern length, so its knob is disabled and dimmed to 0.3.
        bool const noPattern = style == 4 || style == 5;
        EXPECT_EQ(editor->knobPatternLength()->disabled(), noPattern) << style;
        EXPECT_DOUBLE_EQ(editor->knobPatternLength()->alpha(), noPattern ? dimmedKnob : 1.0) << style;
        // Only the programmed order plays the programs, and only on steps within the length.
        EXPECT_EQ(fader(0).disabled(), style != 5) << style;
    }
    // The loop ended on order 5, which keeps the faders enabled. A direct record change shows only
    // after updateUI, and with 4 steps fader 3 is the last one enabled.
    data().stepLength = 4;
    editor->updateUI();
    EXPECT_FALSE(fader(3).disabled());
    EXPECT_TRUE(fader(4).disabled());

    for (unsigned rate = 0; rate <= 2; ++rate) {
        editor->selectorRate()->setValue(static_cast<float>(rate));
        EXPECT_EQ(data().rate, rate);
        // Swing is enabled only at rate 2; rates 0 and 1 disable its knob and dim it.
        EXPECT_EQ(editor->knobSwing()->disabled(), rate < 2) << rate;
        EXPECT_DOUBLE_EQ(editor->knobSwing()->alpha(), rate < 2 ? dimmedKnob : 1.0) << rate;
    }
}

TEST_F(ArpeggiatorEditor, TappedStepKeysWriteTheirStepsFlags)
{
    tapKey(editor->stepAccent(), 2);
    EXPECT_TRUE(data().steps[2].accent);
    tapKey(editor->stepStaccato(), 3);
    EXPECT_TRUE(data().steps[3].staccato);
    tapKey(editor->stepPortamento(), 15);
    EXPECT_TRUE(data().steps[15].portamento);
    // A second tap on the same key clears the flag.
    tapKey(editor->stepAccent(), 2);
    EXPECT_FALSE(data().steps[2].accent);

    // A step turned off dims its other keys and its fader; turned on again they come back.
    tapKey(editor->stepActive(), 5);
    EXPECT_FALSE(data().steps[5].active);
    for (Lumora_ArpKeyCntnrView* row : {editor->stepAccent(), editor->stepStaccato(), editor->stepPortamento(),
                                        editor->stepOctaveup()})
        EXPECT_DOUBLE_EQ(key(row, 5).alpha(), 0.5);
    EXPECT_DOUBLE_EQ(fader(5).alpha(), 0.5);
    EXPECT_DOUBLE_EQ(key(editor->stepActive(), 5).alpha(), 1.0);
    tapKey(editor->stepActive(), 5);
    EXPECT_TRUE(data().steps[5].active);
    EXPECT_DOUBLE_EQ(key(editor->stepAccent(), 5).alpha(), 1.0);
    EXPECT_DOUBLE_EQ(fader(5).alpha(), 1.0);

    // Only the tapped step changed.
    for (int step : {0, 1, 4, 6, 14})
        EXPECT_FALSE(data().steps[step].accent || data().steps[step].staccato || data().steps[step].portamento);
}

TEST_F(ArpeggiatorEditor, TheOctaveKeyWritesAnOctaveUp)
{
    // The key never writes transpose 7, but any transpose above 0 shows it on.
    data().steps[1].transpose = 7;
    loaded(Lumora::SerializeWhat::ArpeggiatorPart);
    EXPECT_TRUE(editor->stepOctaveup()->isOn(1));
    tapKey(editor->stepOctaveup(), 1);
    // Tapping an on key writes 0; tapping it again writes 12, one octave.
    EXPECT_EQ(data().steps[1].transpose, 0);
    tapKey(editor->stepOctaveup(), 1);
    EXPECT_EQ(data().steps[1].transpose, 12);
    // Step 9 starts at transpose 0, so a single tap writes 12.
    tapKey(editor->stepOctaveup(), 9);
    EXPECT_EQ(data().steps[9].transpose, 12);
}

TEST(ArpeggiatorProgramConversion, FaderIndicesAndProgramValues)
{
    // Fader positions 0 to 4 are programs 0 to 4, position 5 is -2 and position 6 is -1; the table
    // is checked in both directions.
    int const programOfIndex[] = {0, 1, 2, 3, 4, -2, -1};
    for (int index = 0; index < 7; ++index) {
        EXPECT_EQ(Lumora_ArpPgmCntnrVw::convToDataValueFromFaderValue(index), programOfIndex[index]);
        EXPECT_EQ(Lumora_ArpPgmCntnrVw::convToFaderValueFromDataValue(programOfIndex[index]), index);
    }
    // Indices outside 0 to 6 and programs outside -2 to 4 both convert to 0.
    for (int index : {-1, 7, 100})
        EXPECT_EQ(Lumora_ArpPgmCntnrVw::convToDataValueFromFaderValue(index), 0) << index;
    for (int program : {-3, 5, 9, -100})
        EXPECT_EQ(Lumora_ArpPgmCntnrVw::convToFaderValueFromDataValue(program), 0) << program;
}

TEST_F(ArpeggiatorEditor, ProgramFadersWriteTheirStepsProgram)
{
    // Selects order 5, the one order whose steps play programs.
    editor->selectorStyle()->setValue(5);
    struct Case {
        int step;
        float index;
        int program;
    };
    // Index 5 writes -2 and index 6 writes -1; the last case moves step 0 back to index 0, writing
    // 0.
    for (Case const& c : {Case{0, 5, -2}, Case{1, 6, -1}, Case{2, 4, 4}, Case{15, 1, 1}, Case{0, 0, 0}}) {
        fader(c.step).setValue(c.index);
        EXPECT_EQ(data().steps[static_cast<unsigned>(c.step)].program, c.program) << c.step << " " << c.index;
    }

}

TEST(ArpeggiatorProgramRow, ADraggedFaderTellsTheProgramOfEachPositionItPasses)
{
    DefaultTheme theme;
    // Logs each slider tag and program value the row reports to its delegate.
    struct Log : Lumora_ArpPgmCntnrVw_Delegate {
        void arpPgmCntnrVw_arpPgmSlider_value(Lumora_ArpPgmCntnrVw*, Lumora_ArpPgmSlider* slider, float value) override
        {
            reports.emplace_back(slider->tag(), value);
        }
        std::vector<std::pair<int, float>> reports;
    } log;
    auto window = std::make_shared<Platform::Window>(Rect(0, 0, 600, 200));
    // 528 points wide, room for 16 faders of 33 points.
    auto row = std::make_shared<Lumora_ArpPgmCntnrVw>(Rect(10, 10, 528, 130));
    row->setDelegate(&log);
    // The row builds its faders only once it is added to a window.
    EXPECT_FALSE(row->isCreatedUI());
    window->addSubview(row);
    ASSERT_TRUE(row->isCreatedUI());
    ASSERT_EQ(row->subviews().size(), 16u);

    // From the bottom to the top: 0 1 2 3 4 -2 -1, each told once, all for step 3.
    Lumora_ArpPgmSlider& fader = *row->sliderWithTag(3);
    // The touch starts near the bottom of the 130-point fader, at position 0.
    Point const from = fader.convertPointToWindow({16, 120});
    double time = 1;
    Platform::Touch* touch = window->beginTouch(from, time);
    // Thirteen moves of 10 points each carry the touch up past every position; position 0, where
    // it starts, is not in the log.
    for (int i = 1; i <= 13; ++i)
        window->moveTouch(touch, {from.x, from.y - 10.0 * i}, time += 0.05);
    window->endTouch(touch, {from.x, from.y - 130}, time += 0.05);
    EXPECT_EQ(fader.value(), 6);
    std::vector<std::pair<int, float>> const expected = {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, -2}, {3, -1}};
    // Reports carry programs rather than indices, so positions 5 and 6 arrive as -2 and -1.
    EXPECT_EQ(log.reports, expected);
}

TEST_F(ArpeggiatorEditor, AProgramTheFadersCannotShowIsKeptUntilTheUserMovesTheFader)
{
    data().style = 5;
    // Program 9 lies outside -2 to 4, so the fader shows position 0.
    data().steps[4].program = 9;
    loaded(Lumora::SerializeWhat::ArpeggiatorPart);
    EXPECT_EQ(fader(4).value(), 0);
    EXPECT_EQ(data().steps[4].program, 9) << "showing the record must not rewrite it";
    editor->knobStepLength()->setValue(10);  // any later redraw keeps it too
    EXPECT_EQ(data().steps[4].program, 9);
    // Only a move of the fader writes the step: index 2 is program 2 and replaces 9.
    fader(4).setValue(2);
    EXPECT_EQ(data().steps[4].program, 2);
}

TEST_F(ArpeggiatorEditor, TheRunningStepIsLitOnEverySixteenth)
{
    auto& engine = rig.core->synth();
    // Switches the arpeggiator on before rendering, so the engine steps through the pattern.
    arpSwitch().setConcreteValue(1, Token::Host);
    engine.allocateRenderResources(48000);
    std::vector<float> left(512), right(512);
    std::vector<float*> outputs{left.data(), right.data()};
    Lumora::SyncInformation sync;
    // A single note-on, sent only with the first block; no note-off follows, so the note is held
    // for the whole run.
    Lumora::MidiBlock notes{Lumora::MidiMessage(0x90, 0, 60, 100)};

    std::set<int> litSteps;
    // 200 blocks of 512 frames at 120 beats a minute: about 17 sixteenths.
    for (int block = 0; block < 200; ++block) {
        rig.io->renderBlock({}, outputs, 512, 48000, block == 0 ? notes : Lumora::MidiBlock{}, sync);
        // Each block lasts 512/48000, about 0.0107 seconds, and at two beats a second it adds
        // about 0.0213 beats; 200 blocks come to about 4.27 beats, or about 17 sixteenths.
        sync.beatPosition += 512.0 / 48000 * 2;
        // The light can move only on the tick after each block.
        tick();
        int const current = static_cast<int>(engine.arpeggiator().currentStepNumber());
        int lit = 0;
        for (int step = 0; step < 16; ++step)
            if (editor->stepActive()->isLighted(step)) {
                ++lit;
                // Any lit key must be the engine's current step, and the count below allows at
                // most one lit key.
                EXPECT_EQ(step, current);
                litSteps.insert(step);
            }
        EXPECT_LE(lit, 1);
    }
    // At least 12 distinct steps must light over about 17 sixteenths.
    EXPECT_GE(litSteps.size(), 12u) << "the light walks along the steps";
    engine.deallocateRenderResources();
}

TEST_F(ArpeggiatorEditor, TheFileButtonBrowsesArpeggiatorDocuments)
{
    // In app mode the browser opens as a popover with a close button, on the engine's arpeggiator
    // document manager.
    editor->actionFile(editor->knobSwing());
    auto* browser = dynamic_cast<Lumora_PrstDocFileBrwsVwCtrlr*>(editor->presentedViewController());
    ASSERT_NE(browser, nullptr);
    auto* engine = editor->instrumentAudioEngine();
    EXPECT_EQ(browser->docFileManager(), engine->arpeggiatorDocumentFileManager());
    EXPECT_TRUE(browser->closeButton());
    EXPECT_EQ(browser->modalPresentationStyle(), Platform::ModalPresentationStyle::Popover);

    // Saved through the browser, changed, then loaded back: the editor shows the document.
    data().stepLength = 5;
    data().steps[2].accent = true;
    // Saving under Five writes Five.kyv_arp in the Arp folder under the rig's root.
    browser->saveWithName("Five");
    EXPECT_TRUE(boost::filesystem::exists(rig.folders.root + "/Arp/Five.kyv_arp"));
    data().stepLength = 16;
    data().steps[2].accent = false;
    // Resets the record and calls updateUI, so 16 steps are on screen before the load.
    editor->updateUI();
    auto* manager = engine->arpeggiatorDocumentFileManager();
    Lumora::PresetDocFileManager::Item five;
    // Finds the saved item by its file stem; if nothing matches, the item stays empty and the
    // assertion fails.
    for (auto const& item : manager->itemList(false))
        if (item.stem() == "Five")
            five = item;
    ASSERT_TRUE(five);
    manager->select(five);
    ASSERT_TRUE(manager->load());
    // The loaded record reaches the screen on the tick: step length 5 shows, and step 6 lies
    // beyond it.
    tick();
    EXPECT_EQ(data().stepLength, 5u);
    EXPECT_EQ(editor->labelStepLength()->text(), "5");
    EXPECT_TRUE(editor->stepAccent()->isOn(2));
    EXPECT_TRUE(key(editor->stepAccent(), 6).disabled());
}

TEST(ArpeggiatorEditorFiles, ThePluginWithoutPopupsBrowsesInAModalScreen)
{
    DefaultTheme theme;
    ModelTest::CoreRig rig;
    rig.attachPlugin();
    // With popups off in plug-in mode the core reports sub view controller style 1, and the
    // browser is not presented as a popover.
    rig.core->settings()->setPopupInPluginMode(false);
    ASSERT_EQ(rig.core->subViewControllerStyle(), 1u);
    auto window = std::make_shared<Platform::Window>(Rect(0, 0, 700, 800));
    auto presenter = std::make_shared<Platform::ViewController>();
    window->setRootViewController(presenter);
    auto editor = Lumora_ArpeggiatorVwCtrlr::create(rig.core);
    presenter->presentViewController(editor, false);
    editor->actionFile(nullptr);
    auto* browser = dynamic_cast<Lumora_PrstDocFileBrwsVwCtrlr*>(editor->presentedViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_NE(browser->modalPresentationStyle(), Platform::ModalPresentationStyle::Popover);
    EXPECT_TRUE(browser->isPlugin());
}

TEST_F(ArpeggiatorEditor, ClosesByItsButtonOrATouchBesideItAndLeavesTheModel)
{
    // An opener that scales the content by 0.75; without a container delegate the scale is 1.
    struct Opener : Lumora_ScalableContainer_Delegate {
        float scaleOfContent() override { return 0.75f; }
    } opener;
    editor->setContainerDelegate(&opener);
    EXPECT_FLOAT_EQ(editor->scaleOfContent(), 0.75f);
    editor->setContainerDelegate(nullptr);
    EXPECT_FLOAT_EQ(editor->scaleOfContent(), 1.0f);

    // actionClose dismisses the editor; it is then presented again to check that a touch outside
    // its content dismisses it too.
    editor->actionClose(nullptr);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    presenter->presentViewController(editor, false);
    editor->touchOutsideOfContent();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // Released, it hears nothing more from the model.
    std::weak_ptr<Lumora_ArpeggiatorVwCtrlr> gone = editor;
    editor.reset();
    EXPECT_TRUE(gone.expired());
    // A parameter change, a sixteenth tick and a load notification all reach the model after the
    // editor is freed, and the test expects handling them to run without it.
    arpSwitch().setConcreteValue(1, Token::Host);
    rig.core->synth().provideNotification(Lumora::iAudioEngine::GrooveSixteenthTick, 0);
    rig.core->synth().provideNotification(Lumora::iAudioEngine::Deserialized,
                                          static_cast<int>(Lumora::SerializeWhat::ArpeggiatorPart));
    tick();
}

TEST_F(ArpeggiatorEditor, TheMainScreensHookMakesAnEditorForItsOpener)
{
    struct Opener : Lumora_ScalableContainer_Delegate {
        float scaleOfContent() override { return 2.0f; }
    } opener;
    // The hook returns an arpeggiator editor with the opener as its container delegate, and null
    // when there is no core.
    auto made = Lumora_ArpeggiatorVwCtrlr::createForOpener(rig.core, &opener);
    auto* arp = dynamic_cast<Lumora_ArpeggiatorVwCtrlr*>(made.get());
    ASSERT_NE(arp, nullptr);
    EXPECT_EQ(arp->containerDelegate(), &opener);
    EXPECT_EQ(Lumora_ArpeggiatorVwCtrlr::createForOpener(nullptr, &opener), nullptr);
}

namespace {

// Pictures go to the folder named by CORVANE_SCREENS_PNG_DIR, or to the working directory when it
// is unset.
std::string picturePath(char const* name)
{
    char const* dir = std::getenv("CORVANE_SCREENS_PNG_DIR");
    std::filesystem::path folder = dir ? std::filesystem::path(dir) : std::filesystem::current_path();
    return (folder / name).string();
}

} // namespace

TEST(ArpeggiatorEditorPicture, RendersInTheProductTheme)
{
    ModelTest::CoreRig rig;
    rig.attachApp();
    // This test has no DefaultTheme, so it installs the product painter itself and puts the
    // default painter back by hand.
    Lumora_Painter::setImplimatation(std::make_shared<Painter>(rig.core));
    {
        auto& d = rig.core->synth().arpeggiatorData();
        d.style = 5;
        d.stepLength = 12;
        d.rate = 1;
        d.steps[2].accent = true;
        d.steps[3].active = false;
        d.steps[5].staccato = true;
        d.steps[6].portamento = true;
        d.steps[8].transpose = 12;
        d.steps[1].program = 2;
        d.steps[4].program = -2;
        d.steps[7].program = 4;
        // The record sets each kind of step mark and several programs, so the picture shows every
        // look.
        rig.param(arpeggiatorSwitch).setConcreteValue(1, Token::Host);

        auto editor = Lumora_ArpeggiatorVwCtrlr::create(rig.core);
        ASSERT_TRUE(editor);
        editor->setScrollViewBackgroundColor(Lumora_Painter::sharedInstance()->arpeggiatorContainerHeaderColor());
        Platform::View* view = editor->view();
        ASSERT_FALSE(editor->backgroundImageVw()->image().isNull()) << "the theme's background picture";
        // Lights step 4 by hand, as the running step would light it.
        editor->stepActive()->toggleLighted(4);
        view->layoutIfNeeded();
        // Rendered at scale 2, so the picture is twice the content width in pixels.
        Platform::Image image = Platform::renderViewToImage(*view, 2);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelWidth(), static_cast<int>(std::round(ArpVwCtrlrNib::contentWidth() * 2)));
        ASSERT_TRUE(image.writePNG(picturePath("arpeggiator-editor.png")));
    }
    Lumora_Painter::setImplimatation(std::make_shared<Lumora_PainterImplementation>());

    // The default theme has no background picture: the editor stands on its container colour.
    auto editor = Lumora_ArpeggiatorVwCtrlr::create(rig.core);
    ASSERT_TRUE(editor);
    Platform::View* view = editor->view();
    // Under the default theme the background view has no picture, so the editor shows its
    // container colour instead.
    EXPECT_TRUE(editor->backgroundImageVw()->image().isNull());
    Platform::Image image = Platform::renderViewToImage(*view, 1);
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.writePNG(picturePath("arpeggiator-editor-default-theme.png")));
}
