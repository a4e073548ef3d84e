// Corvane's editor in a real host: jalv.gtk3 on the JACK server and the X display of
// scripts/with-services.sh shows the plug-in's X11 UI embedded through suil; the tests find the
// editor's window in jalv's, look at it and play it through XTest as a desktop user does (a drag,
// the wheel, a click on a lamp, the Save prompt's keys), reading back what reached the plug-in
// from jalv's dump of what the plug-in tells its UI and from the sound the editor saves.

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/support/ScratchFolder.h"
#include "plugin/lv2/support/JalvProcess.h"
#include "plugin/lv2/support/Lv2TestHost.h"
// Xlib's macros (Bool, Status) last: LV2's headers use those names.
#include "platform/ui/support/X11TestSupport.h"

#include <X11/keysym.h>

namespace {

using Lv2Test::JalvProcess;
using Lv2Test::readFile;
using Lv2Test::waitFor;

// The editor's window anywhere below the root: the window of class "Corvane" that is not a
// top-level window of its own.
::Window findEditor(Display* display, ::Window window, int depth = 0) {
    XClassHint hint{};
    if (depth > 1 && XGetClassHint(display, window, &hint) != 0) {
        bool const ours = hint.res_class != nullptr && std::string(hint.res_class) == "Corvane";
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (ours)
            return window;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i)
        found = findEditor(display, children[i], depth + 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

// The top-level window that holds the window given: the host's own.
::Window topLevelOf(Display* display, ::Window window) {
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return window;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

// One value of a saved sound's parameter list ("NAME<tab>value"); none when the file or the line
// is missing.
std::optional<double> savedParameter(std::string const& path, std::string const& name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + "\t", 0) == 0)
            return std::stod(line.substr(name.size() + 1));
    return std::nullopt;
}

// jalv.gtk3 showing the editor, and a user in front of it. Places are given in the editor's
// points at its design size (1024 × 573), scaled to the window jalv gives it.
class JalvEditor : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_DISPLAY();
        jack_status_t status{};
        jack_client_t* probe = jack_client_open("corvane-editor-probe", JackNoStartServer, &status);
        if (probe == nullptr) {
            if (XTestSupport::servicesRequired())
                FAIL() << "no JACK server, though CORVANE_REQUIRE_SERVICES=1";
            GTEST_SKIP() << "no JACK server (run inside scripts/with-services.sh)";
        }
        jack_client_close(probe);
        Lv2Test::useBuildBundle();
        Lv2Test::useProgramTemporaryFolder();
        home = std::make_unique<ScratchFolder>(true);
        temporary = std::make_unique<ScratchFolder>();
        log = temporary->path() + "/jalv.log";
#ifdef CORVANE_ASAN_PRELOAD
        std::string const preload = CORVANE_ASAN_PRELOAD;
#else
        std::string const preload;
#endif
        // Line by line, so that the dump is in the log when the plug-in speaks.
        jalv = std::make_unique<JalvProcess>(
            std::vector<std::string>{"stdbuf", "-oL", "jalv.gtk3", "-d", "-x", "--jack-name",
                                     "corvane-jalv-editor-" + std::to_string(::getpid()), "urn:corvane:lv2:Corvane"},
            log, preload);
        display = user.display();
        ASSERT_TRUE(waitFor(
            [&] {
                editor = findEditor(display, DefaultRootWindow(display));
                return editor != 0 || !jalv->running();
            },
            std::chrono::seconds(90)));
        ASSERT_NE(editor, 0u) << "jalv.gtk3 shows no editor:\n" << readFile(log);
        ASSERT_TRUE(waitFor(
            [&] {
                // jalv gives the editor the size it asks for once its window is laid out.
                XGetWindowAttributes(display, editor, &attributes);
                return attributes.map_state == IsViewable && attributes.width >= 1024 &&
                       std::abs(static_cast<double>(attributes.width) / attributes.height - 1024.0 / 573.0) < 0.01 &&
                       XTestSupport::distinctColours(picture()) > 16;
            },
            std::chrono::seconds(60)))
            << "the editor's window stays blank or small (" << attributes.width << " × " << attributes.height
            << "):\n" << readFile(log);
        scale = attributes.width / 1024.0;
    }
    void TearDown() override {
        if (jalv) {
            EXPECT_TRUE(jalv->running()) << readFile(log);
        }
    }

    Platform::Image picture() { return user.screenshot(editor, attributes.width, attributes.height); }
    void moveTo(double x, double y) { user.moveTo(editor, x * scale, y * scale); }
    // Apart in time, so that no two clicks make a double click.
    void click(double x, double y) {
        user.click(editor, x * scale, y * scale);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // Keeps the modifier down while the key is pressed.
    void chord(KeySym modifier, KeySym key) {
        KeyCode const m = XKeysymToKeycode(display, modifier);
        XTestFakeKeyEvent(display, m, True, CurrentTime);
        user.key(key);
        XTestFakeKeyEvent(display, m, False, CurrentTime);
        XSync(display, False);
    }
    void type(std::string const& letters) {
        for (char c : letters)
            user.key(static_cast<KeySym>(XK_a + (c - 'a')));
    }
    // Settles: the host's UI idles at its own pace.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

    std::string userSound(std::string const& name) const {
        return home->path() + "/Shared/AppGroup/group.com.corvane.shared/Presets/Sound/User/" + name + ".corvane_snd";
    }
    // The editor once it has stopped drawing: two pictures a moment apart alike. On a loaded
    // machine the host's UI may take far longer than a fixed pause to show what a click opened.
    Platform::Image steadyPicture() {
        Platform::Image shown = picture();
        waitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            Platform::Image next = picture();
            const bool still = XTestSupport::samePicture(next, shown, 8);
            shown = std::move(next);
            return still;
        }, std::chrono::seconds(20));
        return shown;
    }
    // Waits until the editor shows something else than it did: what a click opened has come.
    ::testing::AssertionResult changesFrom(Platform::Image const& before) {
        if (waitFor([&] { return !XTestSupport::samePicture(picture(), before, 8); }, std::chrono::seconds(20)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the editor did not change";
    }
    // The browser from the header's name, in its User folder.
    void openUserFolder() {
        Platform::Image const editing = steadyPicture();
        click(512, 21);
        ASSERT_TRUE(changesFrom(editing)) << "the browser did not open";
        steadyPicture();
        click(400, 154);
        steadyPicture();
    }
    // The browser's Save, whose prompt offers the current name selected. Keys typed before the
    // prompt shows would go to the browser.
    void openSavePrompt() {
        ASSERT_NO_FATAL_FAILURE(openUserFolder());
        Platform::Image const browser = steadyPicture();
        click(600, 67);
        ASSERT_TRUE(changesFrom(browser)) << "the save prompt did not open";
    }
    void closeBrowser() { click(336, 22); }
    // Saves the sound under the name through the prompt and waits for its file.
    void saveAs(std::string const& name) {
        ASSERT_NO_FATAL_FAILURE(openSavePrompt());
        type(name);
        user.key(XK_Return);
        ASSERT_TRUE(waitFor([&] { return boost::filesystem::exists(userSound(name)); }, std::chrono::seconds(20)))
            << "no " << userSound(name) << "\n" << readFile(log);
        closeBrowser();
        steadyPicture();
    }

    std::unique_ptr<ScratchFolder> home;
    std::unique_ptr<ScratchFolder> temporary;
    std::string log;
    std::unique_ptr<JalvProcess> jalv;
    XTestSupport::User user;
    Display* display = nullptr;
    ::Window editor = 0;
    XWindowAttributes attributes{};
    double scale = 1;
};

} // namespace

TEST_F(JalvEditor, ShowsTheEditorAndAKnobDraggedThereReachesThePlugin) {
    if (char const* path = std::getenv("CORVANE_JALV_EDITOR_SHOT"))
        cairo_surface_write_to_png(picture().surface(), path);
    // The amplifier's level knob, dragged up; the plug-in announces the changed state, which jalv
    // hands to the UI and dumps.
    std::size_t const before = readFile(log).size();
    moveTo(836, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    user.press(true);
    for (int step = 1; step <= 8; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        moveTo(836, 100 - 8 * step);
    }
    user.press(false);
    EXPECT_TRUE(waitFor([&] { return readFile(log).find("StateChanged", before) != std::string::npos; },
                        std::chrono::seconds(30)))
        << "the knob's change did not reach the plug-in in jalv:\n" << readFile(log).substr(before);
}

// Wheel notches over the pitch drift knob turn it a fine step each; a click on a noise type's lamp
// two places on steps the selector one lamp towards it. Both reach the plug-in: the sound saved
// before and after differs by exactly that. The wheel over the keyboard scrolls it.
TEST_F(JalvEditor, TheWheelTurnsAKnobAndAClickOnALampStepsItsSelector) {
    ASSERT_NO_FATAL_FAILURE(saveAs("before"));
    moveTo(34, 93);  // Pitch: Drift
    settle();
    for (int notch = 0; notch < 6; ++notch)
        user.wheel(4);  // up
    user.wheel(5);      // and one down
    settle();
    click(87, 233);  // Noise: the "Band" lamp, two places after the lit "White"
    settle();
    ASSERT_NO_FATAL_FAILURE(saveAs("after"));

    auto const driftBefore = savedParameter(userSound("before"), "PITCH_DRIFT");
    auto const driftAfter = savedParameter(userSound("after"), "PITCH_DRIFT");
    auto const typeBefore = savedParameter(userSound("before"), "NOISE_TYPE");
    auto const typeAfter = savedParameter(userSound("after"), "NOISE_TYPE");
    ASSERT_TRUE(driftBefore && driftAfter && typeBefore && typeAfter) << readFile(userSound("after"));
    EXPECT_NEAR(*driftAfter - *driftBefore, 5.0 / 127, 1e-4) << "five notches up, net";
    EXPECT_NEAR(*typeBefore, 0, 1e-6) << "the sound starts on White";
    EXPECT_NEAR(*typeAfter, 1.0 / 127, 1e-4) << "one lamp on";

    // The plain wheel scrolls the keyboard sideways.
    Platform::Image const keys = picture();
    moveTo(600, 480);
    settle();
    for (int notch = 0; notch < 3; ++notch)
        user.wheel(5);
    settle();
    EXPECT_FALSE(XTestSupport::samePicture(picture(), keys, 8)) << "the keyboard did not scroll";
}

// The Save prompt offers the name selected: typing replaces it, Ctrl+A selects all again, Escape
// cancels and saves nothing. The keys reach the prompt also while the host's own window holds the
// keyboard's focus (as a window manager leaves it when it activates the host), passed on by the
// host's embedding.
TEST_F(JalvEditor, TheSavePromptTakesCtrlATypingAndEscape) {
    ASSERT_NO_FATAL_FAILURE(openUserFolder());
    Platform::Image const browser = steadyPicture();
    click(600, 67);
    ASSERT_TRUE(changesFrom(browser)) << "the save prompt did not open";
    type("qq");
    chord(XK_Control_L, XK_a);
    type("x");
    user.key(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return XTestSupport::samePicture(picture(), browser, 8); }, std::chrono::seconds(20)))
        << "the prompt is not gone";
    settle();
    EXPECT_FALSE(boost::filesystem::exists(userSound("x")));
    EXPECT_FALSE(boost::filesystem::exists(userSound("qqx")));

    click(600, 67);
    ASSERT_TRUE(changesFrom(browser)) << "the save prompt did not open again";
    XSetInputFocus(display, topLevelOf(display, editor), RevertToParent, CurrentTime);
    XSync(display, False);
    settle();
    type("bb");
    chord(XK_Control_L, XK_a);
    type("kept");
    user.key(XK_Return);
    EXPECT_TRUE(waitFor([&] { return boost::filesystem::exists(userSound("kept")); }, std::chrono::seconds(20)))
        << "Ctrl+A and typing left another name:\n" << readFile(log);
    EXPECT_FALSE(boost::filesystem::exists(userSound("bbkept")));
}

// The host's window made wider one step at a time, as a user drags its edge: the editor follows
// the host's width, and its row's side-edge button (dark, where without it the lowest white key
// begins) goes at most once, never to come back within the drag.
TEST_F(JalvEditor, FollowsTheHostsWidthAndItsSideEdgeButtonGoesAtMostOnce) {
    ::Window const top = topLevelOf(display, editor);
    XWindowAttributes host{};
    XGetWindowAttributes(display, top, &host);
    int changes = 0;
    std::optional<bool> shown;
    for (int width = 1024; width <= 1136; width += 8) {
        XResizeWindow(display, top, static_cast<unsigned>(width), static_cast<unsigned>(host.height));
        XSync(display, False);
        ASSERT_TRUE(waitFor(
            [&] {
                XGetWindowAttributes(display, editor, &attributes);
                return attributes.width == width;
            },
            std::chrono::seconds(10)))
            << "the editor stays " << attributes.width << " wide in a host " << width << " wide";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Platform::Image const shot = picture();
        cairo_surface_t* surface = shot.surface();
        cairo_surface_flush(surface);
        int const y = attributes.height - 40;
        auto const pixel = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(surface) +
                                                                 y * cairo_image_surface_get_stride(surface))[9];
        bool const button = (pixel & 0xFF) < 0x80;
        if (shown && *shown != button)
            ++changes;
        shown = button;
    }
    EXPECT_LE(changes, 1);
}

// A tool that types characters the keyboard's layout lacks (xdotool, an on-screen keyboard) binds
// each to a spare key in turn: the editor reads the new map each time, so the sound is saved under
// every character typed.
TEST_F(JalvEditor, CharactersTypedThroughARemappedKeyAreSavedWhole) {
    int const spare = XTestSupport::spareKeyCode(display);
    ASSERT_NE(spare, 0) << "no spare key";

    ASSERT_NO_FATAL_FAILURE(openSavePrompt());
    // Greek with an accent, Cyrillic and Japanese, as Unicode key symbols.
    for (KeySym keysym : {KeySym{0x1000395}, KeySym{0x10003AE}, KeySym{0x1000416}, KeySym{0x1003042}}) {
        XTestSupport::bindKey(display, spare, keysym);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeKeyEvent(display, static_cast<unsigned>(spare), True, CurrentTime);
        XTestFakeKeyEvent(display, static_cast<unsigned>(spare), False, CurrentTime);
        XSync(display, False);
        // The editor reads the map as the server has it when it handles the key (as every X
        // client does): the key must be handled before it is bound again. The host's UI idles
        // some 30 times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    XTestSupport::bindKey(display, spare, NoSymbol);
    user.key(XK_Return);
    // The offered name was selected: the characters replace it.
    EXPECT_TRUE(waitFor([&] { return boost::filesystem::exists(userSound("ΕήЖあ")); }, std::chrono::seconds(20)))
        << readFile(log);
}
