// The editor in a real X11 window played with a desktop's habits, through XTest: the wheel turns
// a knob and steps a lamp selector and scrolls the keyboard, a click steps a lamp selector, a
// name prompt offers its name selected, Ctrl+A selects, typing replaces, Escape cancels, and
// characters the keyboard's layout lacks, bound one by one to a spare key, arrive whole. Each
// runs in a top-level window (the app) and in a child of another client's window (the plug-in's
// editor inside its host), the one back-end both use.

#include "screens/main/EditorWindowSupport.h"

#include "controls/knob/Lumora_Ctrl_RotaryKnob_Base.h"
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"
#include "controls/button/Lumora_CmndButton.h"
#include "platform/ui/TextField.h"
#include "screens/keyboard/Lumora_KeyboardScrollView.h"

#include "screens/main/EditorWindowFixture.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace MainScreenTest;
using namespace EditorWindowSupport;
using XTestSupport::pumpUntil;

namespace {


enum class Embedding { TopLevel, Child };

class EditorWindowInput : public EditorInWindow, public ::testing::WithParamInterface<Embedding> {
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        bool const child = GetParam() == Embedding::Child;
        open(child ? Program::Plugin : Program::PadApp, "EditorWindowInputTest", child);
    }

    void wheelOver(Platform::View* view, unsigned button, bool shift = false)
    {
        Platform::Point const p = centre(view);
        user.moveTo(host->windowId(), p.x, p.y);
        user.wheel(button, shift);
    }
    // Keeps the key down while another is pressed.
    void chord(KeySym modifier, KeySym key)
    {
        KeyCode const m = XKeysymToKeycode(user.display(), modifier);
        XTestFakeKeyEvent(user.display(), m, True, CurrentTime);
        user.key(key);
        XTestFakeKeyEvent(user.display(), m, False, CurrentTime);
        XSync(user.display(), False);
    }

    // The browser's Save prompt, opened by clicks; its one text field.
    Platform::TextField* openSavePrompt(std::string const& name)
    {
        EXPECT_TRUE(enterUserSounds());
        EXPECT_TRUE(rig->sounds().save(name));
        rig->tick();
        browser = openBrowser();
        if (!browser)
            return nullptr;
        Platform::AlertController* prompt = openPrompt(browser, 3);  // Save
        if (!prompt || prompt->textFields().size() != 1)
            return nullptr;
        focus();
        return prompt->textFields().front().get();
    }

    Lumora_PrstDocFileBrwsVwCtrlr* browser = nullptr;
};

TEST_P(EditorWindowInput, TheWheelTurnsAKnobByAFineStepANotch)
{
    auto* knob = knobFor(rig->screen->view(), kCutoff);
    ASSERT_NE(knob, nullptr);
    // Away from the centre, where a knob holds a while as it does under a drag.
    setFromHost(rig->param(kCutoff), 0.25f);
    rig->tick();
    ASSERT_NEAR(knob->trueInternaValue(), 0.25f, 1e-6);
    wheelOver(knob, 4);  // up
    ASSERT_TRUE(pumpUntil([&] { return rig->param(kCutoff)->normalizedValue() > 0.25f; }));
    EXPECT_NEAR(rig->param(kCutoff)->normalizedValue(), 0.25f + 1.0f / 127, 1e-5);
    wheelOver(knob, 5);  // down
    wheelOver(knob, 5);
    EXPECT_TRUE(pumpUntil([&] { return std::fabs(rig->param(kCutoff)->normalizedValue() - (0.25f - 1.0f / 127)) < 1e-5f; }))
        << rig->param(kCutoff)->normalizedValue();
}

TEST_P(EditorWindowInput, TheWheelStepsALampSelectorAndTheKeyboardScrollsWithThePlainWheel)
{
    auto* selector = noiseTypeSelector(rig->screen->view());
    ASSERT_NE(selector, nullptr);
    float const before = selector->value();
    wheelOver(selector, before > 0 ? 5 : 4);
    float const expected = before > 0 ? before - 1 : before + 1;
    EXPECT_TRUE(pumpUntil([&] { return selector->value() == expected; })) << selector->value() << " from " << before;

    auto* keyboard = rig->screen->keyboardScrollVw();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(keyboard->movesOnlySideways());
    double const from = keyboard->contentOffset().x;
    bool const atRightEnd = from >= keyboard->maximumContentOffset().x;
    wheelOver(keyboard, atRightEnd ? 4 : 5);
    EXPECT_TRUE(pumpUntil([&] { return keyboard->contentOffset().x != from; }));
    EXPECT_EQ(keyboard->contentOffset().x < from, atRightEnd);
    EXPECT_DOUBLE_EQ(keyboard->contentOffset().y, 0);
}

// A click on a lamp steps the selector one lamp towards it; a click on the lit lamp steps on.
TEST_P(EditorWindowInput, AClickOnALampStepsTheSelectorTowardsIt)
{
    auto* selector = noiseTypeSelector(rig->screen->view());
    ASSERT_NE(selector, nullptr);
    auto const lamps = selector->sortedLamps();
    ASSERT_GE(lamps.size(), 3u);
    selector->setValue(static_cast<float>(lamps.front()->tag()));
    rig->tick();
    // Well apart in time and place: each click is a single click, not a double one.
    click(lamps.back());
    ASSERT_TRUE(pumpUntil([&] { return selector->value() == lamps[1]->tag(); })) << selector->value();
    EXPECT_TRUE(pumpUntil([&] { rig->tick(); return std::lround(rig->param(kNoiseType)->normalizedValue() * 127) == lamps[1]->tag(); }));
    click(lamps.back());
    ASSERT_TRUE(pumpUntil([&] { return selector->value() == lamps[2]->tag(); })) << selector->value();
    click(lamps.front());
    EXPECT_TRUE(pumpUntil([&] { return selector->value() == lamps[1]->tag(); })) << selector->value();
}

TEST_P(EditorWindowInput, TheSavePromptOffersTheNameSelectedAndCtrlATypingAndEscapeWork)
{
    Platform::TextField* field = openSavePrompt("Warm Pad");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Warm Pad");
    EXPECT_EQ(field->selectionStart(), 0u);
    EXPECT_EQ(field->selectionEnd(), field->text().size());

    // Typing replaces the offered name.
    user.key(XK_b);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "b"; })) << field->text();
    for (KeySym k : {XK_a, XK_s, XK_s})
        user.key(k);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "bass"; })) << field->text();
    chord(XK_Control_L, XK_a);
    ASSERT_TRUE(pumpUntil([&] { return field->hasSelection(); }));
    EXPECT_EQ(field->text(), "bass") << "Ctrl+A types nothing";
    user.key(XK_BackSpace);
    ASSERT_TRUE(pumpUntil([&] { return field->text().empty(); })) << field->text();
    user.key(XK_x);
    ASSERT_TRUE(pumpUntil([&] { return field->text() == "x"; })) << field->text();

    user.key(XK_Escape);
    EXPECT_TRUE(pumpUntil([&] { return browser->presentedViewController() == nullptr; }));
    EXPECT_FALSE(rig->sounds().fileExistCheckForSaving("x")) << "Escape saved nothing";
}

// A tool that types characters the layout lacks (xdotool, an on-screen keyboard) binds each to a
// spare key in turn: after each change of the map the key types the character it stands for
// now, not the one it stood for before.
TEST_P(EditorWindowInput, AKeyRemappedToOneCharacterAfterAnotherTypesEach)
{
    Platform::TextField* field = openSavePrompt("Old");
    ASSERT_NE(field, nullptr);
    Display* d = user.display();
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    ASSERT_NE(map, nullptr);
    // The first key bound to nothing, as xdotool finds its scratch key.
    int spare = 0;
    for (int code = minCode; code <= maxCode && !spare; ++code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            spare = code;
    }
    XFree(map);
    ASSERT_NE(spare, 0) << "no spare key";

    // Greek with accents, Cyrillic, Japanese and an emoji, as Unicode key symbols.
    std::vector<std::pair<KeySym, std::string>> const characters{
        {0x1000395, "Ε"}, {0x10003BB, "λ"}, {0x10003AE, "ή"}, {0x1000416, "Ж"}, {0x1003042, "あ"}, {0x101F3B9, "🎹"}};
    std::string expected;
    for (auto const& [keysym, text] : characters) {
        // Lower and upper case alike, as xdotool binds a key.
        KeySym bound[] = {keysym, keysym};
        XChangeKeyboardMapping(d, spare, 2, bound, 1);
        XSync(d, False);
        XTestFakeKeyEvent(d, static_cast<unsigned>(spare), True, CurrentTime);
        XTestFakeKeyEvent(d, static_cast<unsigned>(spare), False, CurrentTime);
        XSync(d, False);
        expected += text;
        EXPECT_TRUE(pumpUntil([&] { return field->text() == expected; })) << "typed \"" << field->text() << "\"";
    }
    KeySym nothing[] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(d, spare, 2, nothing, 1);
    XSync(d, False);
}

std::string embeddingName(::testing::TestParamInfo<Embedding> const& info)
{
    return info.param == Embedding::TopLevel ? "App" : "PluginChild";
}

INSTANTIATE_TEST_SUITE_P(Windows, EditorWindowInput, ::testing::Values(Embedding::TopLevel, Embedding::Child),
                         embeddingName);

} // namespace
