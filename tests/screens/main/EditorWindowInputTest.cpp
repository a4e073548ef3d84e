// The editor in a real X11 window played with a desktop's habits, through XTest: the wheel turns
// a knob and steps a lamp selector and scrolls the keyboard, a click steps a lamp selector, a
// name prompt offers its name selected, Ctrl+A selects, typing replaces, Escape cancels, and
// characters the keyboard's layout lacks, bound one by one to a spare key, arrive whole. Each
// runs in a top-level window (the app) and in a child of another client's window (the plug-in's
// editor inside its host), the one back-end both use. Text typed fast by xdotool, which binds a
// spare key to each character the layout lacks for a few milliseconds only, arrives whole while
// the window's thread is busy.

#include "screens/main/EditorWindowSupport.h"

#include "controls/knob/Lumora_Ctrl_RotaryKnob_Base.h"
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"
#include "controls/button/Lumora_CmndButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Utf8Steps.h"
#include "platform/ui/x11/X11WindowHost.h"
#include "screens/browser/Lumora_PrstDocFileBrwsVwCtrlr.h"
#include "screens/keyboard/Lumora_KeyboardScrollView.h"

#include "screens/main/EditorWindowFixture.h"
#include "tests/common/ChildProgram.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
    int const spare = XTestSupport::spareKeyCode(d);
    ASSERT_NE(spare, 0) << "no spare key";

    // Greek with accents, Cyrillic, Japanese and an emoji, as Unicode key symbols.
    std::vector<std::pair<KeySym, std::string>> const characters{
        {0x1000395, "Ε"}, {0x10003BB, "λ"}, {0x10003AE, "ή"}, {0x1000416, "Ж"}, {0x1003042, "あ"}, {0x101F3B9, "🎹"}};
    std::string expected;
    for (auto const& [keysym, text] : characters) {
        XTestSupport::bindKey(d, spare, keysym);
        XTestFakeKeyEvent(d, static_cast<unsigned>(spare), True, CurrentTime);
        XTestFakeKeyEvent(d, static_cast<unsigned>(spare), False, CurrentTime);
        XSync(d, False);
        expected += text;
        EXPECT_TRUE(pumpUntil([&] { return field->text() == expected; })) << "typed \"" << field->text() << "\"";
    }
    XTestSupport::bindKey(d, spare, NoSymbol);
}

// A key bound to one character and bound to another before the window's thread reads the press
// (the window busy, the tool quick): the press types the first character, or nothing when that
// can no longer be known, never the second.
TEST_P(EditorWindowInput, AKeyBoundAnewBeforeTheWindowReadsItsPressNeverTypesTheNewBinding)
{
    Platform::TextField* field = openSavePrompt("Old");
    ASSERT_NE(field, nullptr);
    field->setText("");
    Display* d = user.display();
    int const spare = XTestSupport::spareKeyCode(d);
    ASSERT_NE(spare, 0) << "no spare key";
    std::string typed;
    for (int i = 0; i < 20; ++i) {
        XTestSupport::bindKey(d, spare, 0x10003BB);  // λ
        XTestFakeKeyEvent(d, static_cast<unsigned>(spare), True, CurrentTime);
        XTestFakeKeyEvent(d, static_cast<unsigned>(spare), False, CurrentTime);
        XTestSupport::bindKey(d, spare, 0x1000416);  // Ж
        // The window reads the press only now, and a space after it marks that it has.
        user.key(XK_space);
        typed += " ";
        ASSERT_TRUE(pumpUntil([&] { return field->text().size() >= typed.size(); })) << field->text();
        EXPECT_EQ(field->text().find("Ж"), std::string::npos) << "typed \"" << field->text() << "\"";
        typed = field->text();
    }
    XTestSupport::bindKey(d, spare, NoSymbol);
}

// Runs the program to its end while the window's thread runs its loop; answers its exit status.
int runWhilePumping(std::vector<std::string> arguments)
{
    std::string const program = arguments.front();
    // xdotool reads its text in the locale's encoding.
    pid_t const pid = TestProcess::start({program, std::move(arguments), {{"LC_ALL", "C.UTF-8"}}});
    if (pid <= 0)
        return -1;
    int status = 0;
    pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The characters of UTF-8 text.
std::vector<std::string_view> charactersOf(std::string_view text)
{
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const next = Platform::Utf8::nextBoundary(text, at);
        characters.push_back(text.substr(at, next - at));
        at = next;
    }
    return characters;
}

// How many characters of the wanted text the typed one lacks, when it is the wanted text with
// some left out; -1 when it holds a character the wanted one does not have there.
int charactersLeftOut(std::string_view typed, std::string_view wanted)
{
    std::vector<std::string_view> const got = charactersOf(typed);
    std::vector<std::string_view> const want = charactersOf(wanted);
    std::size_t matched = 0;
    for (std::string_view c : want)
        if (matched < got.size() && got[matched] == c)
            ++matched;
    if (matched != got.size())
        return -1;
    return static_cast<int>(want.size() - got.size());
}

// xdotool types a character its layout lacks by binding it to a spare key, pressing the key and
// binding it back: at 12 ms a key the binding lasts about 6 ms. The window's thread is kept busy
// 25 ms at a time, as by a slow frame or a host's late idle call: a key it translated itself would
// read the key's next binding, or none. No character arrives doubled or swapped for another, and
// every one arrives unless the machine ran no thread of the window's within those 6 ms: then it is
// left out, as any client loses it (xev too). On a machine loaded four times over that is a few in
// a hundred; the bound below stands for the machine (a sanitized build among a suite's parallel
// tests), not the window: without the window's own reading nearly every character comes wrong.
TEST_P(EditorWindowInput, TextTypedFastThroughASpareKeyArrivesWhole)
{
    Platform::TextField* field = openSavePrompt("Old");
    ASSERT_NE(field, nullptr);
    // xdotool binds a Latin-1 capital the layout lacks so that every client reads the small letter
    // (xev too): the Latin-1 letters here are small ones.
    std::vector<std::string> const texts{
        "Ελληνικό Πλήκτρο", "Ωραία μέρα", "άέήίόύώ ϊϋ", "Привет мир", "Съешь же ещё", "Ёжик в тумане",
        "日本語の名前", "ひらがなカタカナ", "東京 大阪", "Čeština řeč", "ærø åland øst", "Größe Straße",
        "Façade naïve", "مرحبا بالعالم", "שלום עולם", "한국어 이름", "Ѳита Ѵ", "ΑλφαBeta Гамма",
        "🎹 Piano 🎵", "Ελλάδα ελλάδα"};
    struct Busy {
        std::shared_ptr<Platform::Timer> timer = Platform::RunLoop::main().scheduledTimer(
            0.005, true, [](Platform::Timer&) { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
        ~Busy() { timer->invalidate(); }
    } const busy;
    int leftOut = 0;
    std::size_t characters = 0;
    for (std::string const& text : texts) {
        field->setText("");
        ASSERT_EQ(runWhilePumping({"xdotool", "type", "--delay", "12", text}), 0) << "xdotool could not type";
        pumpUntil([&] { return field->text() == text; }, 1);
        int const lacking = charactersLeftOut(field->text(), text);
        EXPECT_GE(lacking, 0) << "\"" << text << "\" typed as \"" << field->text() << "\"";
        leftOut += std::max(lacking, 0);
        characters += charactersOf(text).size();
    }
    EXPECT_LE(leftOut * 4, static_cast<int>(characters)) << leftOut << " of " << characters << " characters left out";
}

std::string embeddingName(::testing::TestParamInfo<Embedding> const& info)
{
    return info.param == Embedding::TopLevel ? "App" : "PluginChild";
}

INSTANTIATE_TEST_SUITE_P(Windows, EditorWindowInput, ::testing::Values(Embedding::TopLevel, Embedding::Child),
                         embeddingName);

} // namespace
