// `Corvane` on a desktop: live play opens the app's editor in a window on the X display at the pad
// layout's size, and closing the window ends the app as leaving it does (the state backup written).
#include "app/CorvaneProgram.h"

#include "app/support/AppShellTestSupport.h"
#include "common/ChildProgram.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/ui/support/X11TestSupport.h"

using namespace AppShellTest;

namespace {

std::string projectBundle() {
    return (std::filesystem::path(CORVANE_SOURCE_DIR) / "resources/Corvane.app").string();
}

// The top-level window of that name, 0 while there is none.
::Window findWindow(Display* display, std::string const& name) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (name == title)
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void closeWindow(Display* display, ::Window window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
}

std::filesystem::path builtProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/Corvane.app/Corvane";
}

// An X server of the test's own, so that only the test's program loses it; its display number, -1
// when none started.
int startOwnXServer(pid_t& server) {
    int numbers[2];
    if (::pipe(numbers) != 0)
        return -1;
    server = TestProcess::start({"Xvfb",
                                 {"Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen", "0", "1600x1200x24",
                                  "-nolisten", "tcp", "-noreset"},
                                 {},
                                 {},
                                 -1,
                                 {numbers[0]}});
    ::close(numbers[1]);
    // The number ends with a line feed; the server gives up when it cannot write all of it.
    std::string text;
    char c = 0;
    while (server > 0 && text.size() < 16) {
        ssize_t const got = ::read(numbers[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        text += c;
    }
    ::close(numbers[0]);
    return text.empty() ? -1 : std::atoi(text.c_str());
}

// Waits up to `seconds` for the child to end; its wait status, or -1 (then it is killed).
int waitForEnd(pid_t child, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return status;
        ::usleep(50000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

} // namespace

// The X server going away under the window (the desktop session ends, a forwarded display drops)
// ends the program keeping its state, as closing the window does; it used to end at once, and the
// session's sound was lost.
TEST(CorvaneWindow, ADisplayThatGoesAwayEndsTheAppWithItsBackup) {
    REQUIRE_X_DISPLAY();
    if (!std::filesystem::exists(builtProgram()))
        GTEST_SKIP() << "Corvane is not built";
    ScratchFolder scratch;
    pid_t server = -1;
    int const display = startOwnXServer(server);
    ASSERT_GE(display, 0) << "Xvfb did not start";
    std::string const log = scratch.path() + "/log.txt";
    std::string const backup = scratch.path() + "/state/full_state_backup";
    pid_t const program = TestProcess::start({builtProgram(),
                                              {"Corvane"},
                                              {{"DISPLAY", ":" + std::to_string(display)},
                                               {"CORVANE_STATE_HOME", scratch.path() + "/state"},
                                               {"CORVANE_DATA_HOME", scratch.path() + "/data"},
                                               {"CORVANE_CONFIG_HOME", scratch.path() + "/config"},
                                               {"JACK_DEFAULT_SERVER", "corvane-nobody-here"},
                                               {"CORVANE_ALSA_DEVICE", "corvane-no-such-pcm"}},
                                              log});
    ASSERT_GT(program, 0);
    bool shown = false;
    for (int i = 0; i < 600 && !shown; ++i) {
        shown = readFile(log).find("closing the window") != std::string::npos;
        ::usleep(50000);
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    int const status = waitForEnd(program, 30);
    ASSERT_TRUE(shown) << readFile(log);
    EXPECT_NE(status, -1) << "the program went on without its display: " << readFile(log);
    EXPECT_TRUE(std::filesystem::exists(backup)) << readFile(log);
    EXPECT_NE(readFile(log).find("the state is kept"), std::string::npos) << readFile(log);
}

TEST(CorvaneWindow, TheEditorOpensInAWindowAndClosingItEndsTheAppWithItsBackup) {
    REQUIRE_X_DISPLAY();
    sharedTemporaryDirectory();
    ScratchFolder home{true};
    ::setenv("CORVANE_MAIN_BUNDLE", projectBundle().c_str(), 1);
    ScratchFolder state;
    ::setenv("CORVANE_STATE_HOME", state.path().c_str(), 1);
    ::setenv("CORVANE_JACK_CONNECT", "0", 1);
    std::string const backup = state.path() + "/full_state_backup";

    XTestSupport::User user;
    ASSERT_NE(user.display(), nullptr) << "the X server refused the test's own client";
    XWindowAttributes seen{};
    bool closed = false;
    auto const started = std::chrono::steady_clock::now();
    // The user's side runs on the program's own run loop: it looks for the window, then closes it.
    auto watcher = Platform::RunLoop::main().scheduledTimer(0.1, true, [&](Platform::Timer& timer) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) {
            timer.invalidate();
            Platform::RunLoop::main().stop();  // the test fails below
            return;
        }
        ::Window const w = findWindow(user.display(), "Corvane");
        if (!w || !XGetWindowAttributes(user.display(), w, &seen) || seen.map_state != IsViewable)
            return;
        closeWindow(user.display(), w);
        closed = true;
        timer.invalidate();
    });

    // The program's messages go to the test's own output, not into a capture: a crash while the
    // app ends must leave its report where the test log shows it.
    char const* argv[] = {"Corvane"};
    int const status = AppShell::runCorvane(1, argv);
    for (char const* name : {"CORVANE_MAIN_BUNDLE", "CORVANE_STATE_HOME", "CORVANE_JACK_CONNECT"})
        ::unsetenv(name);
    watcher->invalidate();

    ASSERT_TRUE(closed) << "no Corvane window appeared (the program's messages are above)";
    EXPECT_EQ(status, 0);
    Platform::Rect const pad = AppShell::Application::mainScreenBounds();
    EXPECT_EQ(seen.width, static_cast<int>(pad.size.width));
    EXPECT_EQ(seen.height, static_cast<int>(pad.size.height));
    EXPECT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(findWindow(user.display(), "Corvane"), 0u);
}
