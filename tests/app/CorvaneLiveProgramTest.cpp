// The built program playing live as a user starts it: two at once on one JACK server, the editor
// opened before the server runs, and a state backup that cannot be written. Each program runs on
// a JACK server of the test's own, with folders of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/CorvaneProgram.h"
#include "app/support/AppShellTestSupport.h"
#include "common/ChildProgram.h"
#include "common/JackTestClient.h"
#include "platform/ui/support/X11TestSupport.h"

using namespace AppShellTest;

namespace {

std::string unique(const char* what) { return std::string(what) + "-" + std::to_string(getpid()); }

std::filesystem::path builtProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/Corvane.app/Corvane";
}

#define REQUIRE_PROGRAM_AND_SERVER(server)                                             \
    if (!std::filesystem::exists(builtProgram())) GTEST_SKIP() << "Corvane is not built"; \
    REQUIRE_JACK_SERVER((server).name())

using Environment = std::vector<std::pair<std::string, std::string>>;

// One run of the built program, its output in a log file; killed if still running at the end.
class Program {
public:
    Program(std::string log, Environment const& environment, std::vector<std::string> arguments = {"--headless"},
            std::optional<rlim_t> fileSizeLimit = std::nullopt)
        : log_(std::move(log)) {
        arguments.insert(arguments.begin(), "Corvane");
        TestProcess::Launch launch{builtProgram(), std::move(arguments), environment, log_};
        launch.fileSizeLimit = fileSizeLimit;
        pid_ = TestProcess::start(launch);
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(Program const&) = delete;
    Program& operator=(Program const&) = delete;

    std::string log() const { return readFile(log_); }
    // Whether the log says it within a minute (false at once when the program ended).
    bool says(std::string const& text) {
        for (int i = 0; i < 1200; ++i) {
            if (log().find(text) != std::string::npos)
                return true;
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
                return log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Ends it as a user's Ctrl-C does; its exit status, -1 when it did not end within a minute.
    int interrupt() {
        signal(SIGINT);
        return exitStatus();
    }
    void signal(int number) {
        if (!ended_)
            ::kill(pid_, number);
    }
    // Its exit status once it ended, waiting at most a minute: -1 when it did not end, -2 when a
    // signal ended it.
    int exitStatus() {
        for (int i = 0; i < 1200 && !ended_; ++i) {
            ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
            if (!ended_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended_)
            return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
    }

private:
    std::string log_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

Environment isolated(std::string const& folder, std::string const& server) {
    return {{"CORVANE_STATE_HOME", folder + "/state"}, {"CORVANE_DATA_HOME", folder + "/data"},
            {"CORVANE_CONFIG_HOME", folder + "/config"}, {"JACK_DEFAULT_SERVER", server},
            {"CORVANE_JACK_CONNECT", "0"}, {"CORVANE_ALSA_DEVICE", "corvane-no-such-pcm"}};
}

// Whether a client of that name has its outputs on the server.
bool playsOn(std::string const& server, std::string const& client) {
    jack_client_t* asking = JackTest::openClient(unique("corvane-asking"), server);
    if (asking == nullptr)
        return false;
    bool const there = jack_port_by_name(asking, (client + ":out_1").c_str()) != nullptr;
    jack_client_close(asking);
    return there;
}

} // namespace

// A second Corvane plays beside the first under a JACK name of its own and says so; each keeps a
// state backup of its own, and a Corvane started alone afterwards takes the first's again. The
// second used to be refused by the server ("status 33"), and both would have shared one backup.
TEST(CorvaneLiveProgram, ASecondInstancePlaysBesideTheFirstWithItsOwnNameAndState) {
    JackTest::Server own(unique("corvane-twice"), 48000, 256);
    REQUIRE_PROGRAM_AND_SERVER(own);
    ScratchFolder folder;
    Environment const environment = isolated(folder.path(), own.name());
    std::string const state = folder.path() + "/state/";

    Program first(folder / "first.txt", environment);
    ASSERT_TRUE(first.says("playing through")) << first.log();
    Program second(folder / "second.txt", environment);
    ASSERT_TRUE(second.says("playing through")) << second.log();
    EXPECT_NE(second.log().find("a JACK client called \"Corvane\" is running already; this one plays as \"Corvane-2\""),
              std::string::npos)
        << second.log();
    EXPECT_NE(second.log().find("keeps its own state in " + state + "full_state_backup-2"), std::string::npos)
        << second.log();
    EXPECT_EQ(first.log().find("another"), std::string::npos) << first.log();
    EXPECT_TRUE(playsOn(own.name(), "Corvane"));
    EXPECT_TRUE(playsOn(own.name(), "Corvane-2"));

    EXPECT_EQ(second.interrupt(), 0) << second.log();
    EXPECT_EQ(first.interrupt(), 0) << first.log();
    EXPECT_NE(first.log().find("the state is kept in " + state + "full_state_backup\n"), std::string::npos)
        << first.log();
    EXPECT_NE(second.log().find("the state is kept in " + state + "full_state_backup-2\n"), std::string::npos)
        << second.log();

    Program alone(folder / "alone.txt", environment);
    ASSERT_TRUE(alone.says("playing through")) << alone.log();
    EXPECT_EQ(alone.log().find("another"), std::string::npos) << alone.log();
    EXPECT_EQ(alone.interrupt(), 0);
    EXPECT_NE(alone.log().find("the state is kept in " + state + "full_state_backup\n"), std::string::npos)
        << alone.log();
}

// Started with its window before any JACK server runs, Corvane shows its editor, says it plays as
// soon as one runs, and does: it joins the server that starts later, and rejoins it after a
// restart. It used to stay silent until started again.
TEST(CorvaneLiveProgram, AWindowOpenedBeforeTheServerPlaysOnceOneRuns) {
    REQUIRE_X_DISPLAY();
    std::optional<JackTest::Server> own;
    std::string const server = unique("corvane-later");
    if (!std::filesystem::exists(builtProgram()))
        GTEST_SKIP() << "Corvane is not built";
    ScratchFolder folder;
    Program program(folder / "log.txt", isolated(folder.path(), server), {});
    ASSERT_TRUE(program.says("closing the window or Ctrl-C ends")) << program.log();
    EXPECT_NE(program.log().find("Corvane plays as soon as a JACK server runs"), std::string::npos) << program.log();

    own.emplace(server, 48000, 256);
    REQUIRE_PROGRAM_AND_SERVER(*own);
    ASSERT_TRUE(program.says("a JACK server runs now: playing through JACK as \"Corvane\"")) << program.log();
    EXPECT_TRUE(playsOn(server, "Corvane"));
    own->stop();
    ASSERT_TRUE(program.says("went away")) << program.log();
    ASSERT_TRUE(own->start(48000, 256));
    ASSERT_TRUE(program.says("is back")) << program.log();
    EXPECT_TRUE(playsOn(server, "Corvane"));
    EXPECT_EQ(program.interrupt(), 0) << program.log();
    EXPECT_NE(program.log().find("the state is kept"), std::string::npos) << program.log();
}

// A state backup that cannot be written (here: every file beyond a size limit fails as on a full
// disk) is reported with its reason, the former backup is left whole, and the run ends failed; it
// used to say "the state is kept".
TEST(CorvaneLiveProgram, ABackupThatCannotBeWrittenIsReportedWithItsReason) {
    JackTest::Server own(unique("corvane-full"), 48000, 256);
    REQUIRE_PROGRAM_AND_SERVER(own);
    ScratchFolder folder;
    Environment const environment = isolated(folder.path(), own.name());
    std::string const backup = folder.path() + "/state/full_state_backup";
    {
        // A first run sets up the data folders and leaves a backup.
        Program first(folder / "first.txt", environment);
        ASSERT_TRUE(first.says("playing through")) << first.log();
        ASSERT_EQ(first.interrupt(), 0) << first.log();
    }
    std::string const former = readFile(backup);
    // Room for the settings and the log, not for the state (some kilobytes).
    ASSERT_GT(former.size(), 2048u);
    Program program(folder / "log.txt", environment, {"--headless"}, rlim_t{2048});
    ASSERT_TRUE(program.says("playing through")) << program.log();
    EXPECT_EQ(program.interrupt(), AppShell::kExitFailed) << program.log();
    std::string const log = program.log();
    EXPECT_NE(log.find("stopped; the state could not be written to " + backup + ": File too large"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("the state is kept"), std::string::npos) << log;
    EXPECT_EQ(readFile(backup), former);
}

// A JACK server that stops answering (here: stopped with SIGSTOP) keeps libjack's close waiting
// for good. Ctrl-C still keeps the state and ends within a bound; the program used to hang in
// jack_client_close, and the state was never written.
TEST(CorvaneLiveProgram, AServerThatStopsAnsweringNeitherHoldsTheEndNorLosesTheState) {
    JackTest::Server own(unique("corvane-hung"), 48000, 256);
    REQUIRE_PROGRAM_AND_SERVER(own);
    ScratchFolder folder;
    std::string const backup = folder.path() + "/state/full_state_backup";
    Program program(folder / "log.txt", isolated(folder.path(), own.name()));
    ASSERT_TRUE(program.says("playing through")) << program.log();
    own.pause();
    auto const asked = std::chrono::steady_clock::now();
    int const status = program.interrupt();
    auto const took = std::chrono::steady_clock::now() - asked;
    own.resume();
    EXPECT_EQ(status, 0) << program.log();
    // The close waits five seconds for the server; a sanitized build under load takes longer.
    EXPECT_LT(took, std::chrono::seconds(40));
    EXPECT_NE(program.log().find("the state is kept in " + backup + "\n"), std::string::npos) << program.log();
    EXPECT_TRUE(std::filesystem::exists(backup));
}

// Told to stop while it is still starting (its server slow to answer: stopped until then), the
// program ends its own way and keeps its state; it used to die by the signal, the state lost.
TEST(CorvaneLiveProgram, AnInstanceStoppedWhileItStartsKeepsItsState) {
    JackTest::Server own(unique("corvane-slow"), 48000, 256);
    REQUIRE_PROGRAM_AND_SERVER(own);
    ScratchFolder folder;
    std::string const backup = folder.path() + "/state/full_state_backup";
    own.pause();
    Program program(folder / "log.txt", isolated(folder.path(), own.name()));
    // The backup's lock is taken as the app launches, before it looks for its server.
    bool const launching = TestWait::waitFor([&] { return std::filesystem::exists(backup + ".lock"); },
                                             std::chrono::seconds(60));
    program.signal(SIGTERM);
    own.resume();
    ASSERT_TRUE(launching) << program.log();
    EXPECT_EQ(program.exitStatus(), 0) << program.log();
    EXPECT_EQ(program.log().find("playing through"), std::string::npos) << program.log();
    EXPECT_NE(program.log().find("the state is kept in " + backup + "\n"), std::string::npos) << program.log();
    EXPECT_TRUE(std::filesystem::exists(backup));
}
