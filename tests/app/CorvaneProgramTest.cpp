// The Corvane program end to end without a display: it starts the app from the project's own
// bundle with the product's screens, plays a MIDI phrase into the app's MIDI inputs while the
// offline driver pulls the app's output, and writes a WAV file and a picture of the editor.
#include "app/CorvaneProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/SoundCatalog.h"
#include "engine/documents/PresetDocFileManager.h"
#include "app/support/AppShellTestSupport.h"
#include "common/ChildProgram.h"
#include "platform/audio/WavFile.h"
#include "platform/graphics/Image.h"
#include "platform/midi/StandardMidiFile.h"

using namespace AppShellTest;

namespace {

// The project's own bundle of the app, found from this source file.
std::string projectBundle() {
    // CORVANE_SOURCE_DIR is a macro the build supplies. The fixture puts this path in
    // CORVANE_MAIN_BUNDLE, so runs inside this process take their resources from the source tree
    // rather than from a bundle folder beside a built program.
    return (std::filesystem::path(CORVANE_SOURCE_DIR) / "resources/Corvane.app").string();
}

// One A3 for a quarter of a second (48 ticks at 96 per quarter, 120 beats per minute).
std::vector<char> shortPhrase() {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 12,
            0x00, char(0x90), 57, 100,
            0x30, char(0x80), 57, 0,
            0x00, char(0xFF), 0x2F, 0x00};
}

// One note whose note-off lies 0x0FFFFFFF ticks away at the slowest tempo and one tick per quarter:
// about 4.5e9 seconds of phrase in 44 bytes.
std::vector<char> endlessPhrase() {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1,
            'M', 'T', 'r', 'k', 0, 0, 0, 22,
            0x00, char(0xFF), 0x51, 0x03, char(0xFF), char(0xFF), char(0xFF),
            0x00, char(0x90), 57, 100,
            char(0xFF), char(0xFF), char(0xFF), 0x7F, char(0x80), 57, 0,
            0x00, char(0xFF), 0x2F, 0x00};
}

// Opens a temporary binary stream that truncates any file already at the path, writes all the
// bytes, and closes the stream at the end of the statement. No error is reported: a stream that
// failed to open ignores the write, so a bad path only shows up later, when the file is read.
void writeBytes(std::string const& path, std::vector<char> const& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The program beside this test's build, in its bundle folder.
std::filesystem::path builtProgram() {
    // /proc/self/exe resolves to this test binary. Two parent_path() calls step up to the folder
    // above the binary's own. For example, build/tests/app_tests gives build, then
    // build/app/Corvane.app/Corvane. This path exists only on Linux.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/Corvane.app/Corvane";
}

// Loudness of a span of frames. rms counts only finite samples, and finite turns false as soon as
// any sample in the span is NaN or infinite.
struct Level {
    double rms = 0;
    bool finite = true;
};

// Sums the squares of every channel's samples over frames [from, to), with `to` clamped to the
// file's length. Non-finite samples are skipped, so one NaN spoils finite but not rms. Example:
// for two channels over frames 0 to 11025, count is 22050 and rms is sqrt(sum / 22050).
Level levelOf(Platform::WavData const& wav, uint64_t from, uint64_t to) {
    Level level;
    double sum = 0;
    uint64_t count = 0;
    for (uint64_t i = from; i < std::min(to, wav.frames); ++i)
        for (unsigned c = 0; c < wav.channels; ++c) {
            float const s = wav.sample(i, c);
            if (!std::isfinite(s)) {
                level.finite = false;
                continue;
            }
            sum += double(s) * s;
            ++count;
        }
    // count is zero when from is at or past the end, or when every sample is non-finite. In that
    // case rms is 0 rather than a division by zero.
    level.rms = count ? std::sqrt(sum / count) : 0;
    return level;
}

// The members below are built before the constructor body runs, so both scratch folders exist by
// the time the environment is set. Every test runs the program in this process through run(), and
// its settings and state go to the shared temporary folder.
class CorvaneProgram : public ::testing::Test {
protected:
    CorvaneProgram() {
        // Called only for its effect; the return value is dropped. The renders below look for
        // full_state_backup in Platform::temporaryDirectory().
        sharedTemporaryDirectory();
        ::setenv("CORVANE_MAIN_BUNDLE", projectBundle().c_str(), 1);
    }
    // Unsetting the variable keeps it from reaching later tests and the children they start.
    // Restoring setWritesFiles leaves later tests in the same process writing settings to disk
    // again.
    ~CorvaneProgram() override {
        ::unsetenv("CORVANE_MAIN_BUNDLE");
        // A render keeps the settings in memory for the rest of its process.
        Platform::UserDefaults::setWritesFiles(true);
    }

    // Puts "Corvane" in front as argv[0] and builds pointers into the strings of `arguments`,
    // which live until the call returns. Then it calls the program's entry point in this process,
    // so captured stdout and stderr see what it prints, and its return value is the exit status.
    int run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "Corvane");
        std::vector<char const*> argv;
        for (auto const& a : arguments)
            argv.push_back(a.c_str());
        return AppShell::runCorvane(static_cast<int>(argv.size()), argv.data());
    }

    // The tests treat this folder as the user's home. ARenderChangesNoFile compares every file
    // below it before and after a render.
    ScratchFolder home{true};
    ScratchFolder files;
};

} // namespace

// The phrase lasts a quarter second and --tail adds 0.5 s. At 44100 Hz that is 0.75 × 44100 =
// 33075 frames. The first 11025 frames (0.25 s) are where the note sounds.
TEST_F(CorvaneProgram, RendersAStandardMidiFileIntoAWavFileThatSounds) {
    std::string const midi = files / "note.mid";
    auto const bytes = shortPhrase();
    std::ofstream(midi, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string const wavPath = files / "out/corvane.wav";
    std::string const pngPath = files / "out/editor.png";

    // runCorvane prints to this process's stdout, so capturing it is how the test sees the
    // "wrote", "peak" and "RMS" lines.
    testing::internal::CaptureStdout();
    int const status = run({"--wav", wavPath, "--png", pngPath, "--tail", "0.5", midi});
    std::string const printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("wrote " + wavPath), std::string::npos) << printed;
    EXPECT_NE(printed.find("peak "), std::string::npos);
    EXPECT_NE(printed.find("RMS "), std::string::npos);

    auto wav = Platform::readWav(wavPath);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->channels, 2u);
    EXPECT_EQ(wav->sampleRate, 44100u);
    // ceil keeps the expected count whole even when 0.75 × 44100 is not exactly representable;
    // here it gives 33075.
    EXPECT_EQ(wav->frames, static_cast<uint64_t>(std::ceil(0.75 * 44100)));
    Level const note = levelOf(*wav, 0, 11025);
    Level const whole = levelOf(*wav, 0, wav->frames);
    EXPECT_TRUE(whole.finite);
    EXPECT_GT(note.rms, 0.005);
    float peak = 0;
    for (float s : wav->samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.02f);
    // A peak above full scale, 1.0, would clip once the samples are converted to integers.
    EXPECT_LE(peak, 1.0f);

    // The editor's picture is written too.
    EXPECT_NE(printed.find("wrote " + pngPath), std::string::npos) << printed;
    ASSERT_TRUE(std::filesystem::exists(pngPath));
    EXPECT_GT(std::filesystem::file_size(pngPath), 0u);
}

// A render reads the saved state, with whatever sound it is given, and leaves the state as it
// found it: the next live start plays what the user left, not the render's sound. It writes no
// picture unless asked.
TEST_F(CorvaneProgram, ARenderReadsTheSavedStateAndWritesNoneAndNoPictureUnasked) {
    // This lies in the shared temporary folder the fixture sets up, which is where the in-process
    // app keeps its state.
    std::string const backup = Platform::temporaryDirectory() + "full_state_backup";
    {
        // A live-style launch inside this process saves "Pad - Glass Pad" with the browser in
        // "User:". The renders below must read this state without changing it.
        auto application = Platform::newObject<AppShell::Application>();
        auto delegate = Platform::newObject<AppDelegate>();
        application->setDelegate(delegate);
        ASSERT_TRUE(application->launch());
        std::string error;
        ASSERT_TRUE(AppShell::chooseSound(*delegate->audioEngine(), "Pad - Glass Pad", error)) << error;
        // The browser left in another tree than the sounds the renders choose.
        ASSERT_TRUE(delegate->audioEngine()->soundPresetFileManager()->changeDirectory("User:"));
        // Gives the run loop 100 ms to handle work queued by the launch and the sound choice
        // before the state is backed up.
        Platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
        ASSERT_TRUE(delegate->backup_fullState());
        application->terminate();
        // One pass of the run loop after terminate, as every launch in these tests does before the
        // app goes out of scope.
        Platform::RunLoop::main().runOnce();
    }
    // The baseline: the backup's bytes and the browser folder key, both captured before any render
    // runs.
    std::string const saved = readFile(backup);
    auto const browsed = Shared_Information::sharedAppUserDefaults()->stringForKey("curSndPresetDir");
    writeBytes(files / "note.mid", shortPhrase());
    std::filesystem::path const before = std::filesystem::current_path();
    std::filesystem::current_path(files.path());
    struct Case {
        std::vector<std::string> arguments;
        char const* sound;
    };
    // The first case names a sound. The second names none, so it must render "Pad - Glass Pad"
    // from the saved state, which also shows that the first render left that state alone.
    for (Case const& c : {Case{{"--sound", "Bass - Sub Square Bass", "--wav", "bass.wav", "--tail", "0", "note.mid"},
                               "Bass - Sub Square Bass"},
                          Case{{"--wav", "saved.wav", "--tail", "0", "note.mid"}, "Pad - Glass Pad"}}) {
        testing::internal::CaptureStdout();
        int const status = run(c.arguments);
        std::string const printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << printed;
        EXPECT_NE(printed.find(std::string("rendering the sound \"") + c.sound + "\""), std::string::npos) << printed;
        EXPECT_EQ(readFile(backup), saved) << "a render changed the saved state";
        EXPECT_EQ(Shared_Information::sharedAppUserDefaults()->stringForKey("curSndPresetDir"), browsed)
            << "a render moved the browser";
    }
    std::filesystem::current_path(before);
    // A render without --png has no default picture name, and no .png of any name may appear in
    // the folder.
    EXPECT_FALSE(std::filesystem::exists(files / "corvane-editor.png"));
    for (auto const& entry : std::filesystem::directory_iterator(files.path()))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
}

namespace {

// Every regular file below a folder with its content and modification time.
std::map<std::string, std::pair<std::string, long long>> filesBelow(std::filesystem::path const& folder) {
    // Keyed by full path. The modification time is in nanoseconds (seconds × 1e9 + nanoseconds),
    // so a file rewritten with the same content still counts as changed.
    std::map<std::string, std::pair<std::string, long long>> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        files[entry.path().string()] = {readFile(entry.path().string()),
                                        info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
    }
    return files;
}

} // namespace

// A render changes no file: not the settings (which count every start), not the documents, not
// what a killed save left behind (the next live start removes that).
TEST_F(CorvaneProgram, ARenderChangesNoFile) {
    {
        // One launch and termination first, so the settings and documents a start creates already
        // exist in the "before" snapshot.
        auto application = Platform::newObject<AppShell::Application>();
        auto delegate = Platform::newObject<AppDelegate>();
        application->setDelegate(delegate);
        ASSERT_TRUE(application->launch());
        application->terminate();
        Platform::RunLoop::main().runOnce();
    }
    // A child that exits at once and is reaped gives a process id with no running process. The
    // planted ".corvane-saving-<pid>-0" file then has the form of a save whose process was killed.
    pid_t const ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    writeFile(home / ("Documents/.corvane-saving-" + std::to_string(ended) + "-0"), "half a save");
    writeBytes(files / "note.mid", shortPhrase());
    auto const before = filesBelow(home.path());
    std::string const backup = Platform::temporaryDirectory() + "full_state_backup";
    // The render must neither create the backup nor remove it, whichever way this starts.
    bool const backedUp = std::filesystem::exists(backup);

    testing::internal::CaptureStdout();
    int const status = run({"--wav", files / "out.wav", "--tail", "0", files / "note.mid"});
    std::string const printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << printed;
    auto const after = filesBelow(home.path());
    // Both directions are checked: this loop finds files made or changed, and the next finds files
    // removed.
    for (auto const& [path, file] : after) {
        auto const found = before.find(path);
        EXPECT_TRUE(found != before.end()) << "a render made " << path;
        if (found != before.end()) {
            EXPECT_TRUE(found->second == file) << "a render changed " << path << ":\n" << file.first;
        }
    }
    for (auto const& [path, file] : before)
        EXPECT_TRUE(after.count(path)) << "a render removed " << path;
    EXPECT_EQ(std::filesystem::exists(backup), backedUp);
}

// The header's arrows step from the sound playing: after a start that restored it from the
// state, and after --sound picked it, wherever the browser was left.
TEST_F(CorvaneProgram, TheHeaderArrowsStepFromTheSoundPlaying) {
    // EXPECT, not ASSERT, because gtest's ASSERT macros return void and cannot be used in a lambda
    // that returns a value.
    auto launched = [] {
        auto application = Platform::newObject<AppShell::Application>();
        auto delegate = Platform::newObject<AppDelegate>();
        application->setDelegate(delegate);
        EXPECT_TRUE(application->launch());
        return std::pair{application, delegate};
    };
    {
        // The first launch saves "Pad - Glass Pad" with the browser at "Program:.". The second
        // launch below must restore that sound from the state.
        auto [application, delegate] = launched();
        std::string error;
        ASSERT_TRUE(AppShell::chooseSound(*delegate->audioEngine(), "Pad - Glass Pad", error)) << error;
        ASSERT_TRUE(delegate->audioEngine()->soundPresetFileManager()->changeDirectory("Program:."));
        ASSERT_TRUE(delegate->backup_fullState());
        application->terminate();
        Platform::RunLoop::main().runOnce();
    }
    auto [application, delegate] = launched();
    Lumora::PresetDocFileManager& sounds = *delegate->audioEngine()->soundPresetFileManager();
    ASSERT_EQ(sounds.presetName(), "Pad - Glass Pad");
    // The step starts from the restored sound, so the next sound is the catalog neighbour of "Pad
    // - Glass Pad".
    ASSERT_TRUE(sounds.loadNext());
    EXPECT_EQ(sounds.presetName(), "Pad - Slow Strings") << "after a restored state";

    // The browser is left in "Program:." again before --sound's choice, so stepping must follow
    // the chosen sound and not the browser's former place.
    ASSERT_TRUE(sounds.changeDirectory("Program:."));
    std::string error;
    ASSERT_TRUE(AppShell::chooseSound(*delegate->audioEngine(), "Bass - Sub Square Bass", error)) << error;
    ASSERT_TRUE(sounds.loadNext());
    EXPECT_EQ(sounds.presetName(), "FX - Laser Drop") << "after --sound";
    // Stepping back returns to the sound chosen, which shows the arrows step from it in both
    // directions.
    ASSERT_TRUE(sounds.loadPrevious());
    EXPECT_EQ(sounds.presetName(), "Bass - Sub Square Bass");
    application->terminate();
    Platform::RunLoop::main().runOnce();
}

// Status 2 is for arguments that cannot be used, and 1 is for a file that cannot be read. stderr
// is captured across all five runs, and the usage text must appear in it at least once.
TEST_F(CorvaneProgram, UnusableArgumentsAndFilesEndWithAnError) {
    testing::internal::CaptureStderr();
    // Each of these is refused: a tail that is not a number, --wav with no value, an unknown
    // option, and two MIDI files.
    EXPECT_EQ(run({"--tail", "forever"}), 2);
    EXPECT_EQ(run({"--wav"}), 2);
    EXPECT_EQ(run({"--bogus"}), 2);
    EXPECT_EQ(run({"a.mid", "b.mid"}), 2);
    std::ofstream(files / "broken.mid") << "not a MIDI file";
    // An unreadable MIDI file must fail before any output file exists, so x.wav stays absent.
    EXPECT_EQ(run({"--wav", files / "x.wav", files / "broken.mid"}), 1);
    std::string const errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("usage: Corvane"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(files / "x.wav"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--help"}), 0);
    std::string const help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("usage: Corvane"), std::string::npos);
    // The help names status 2 as the one for unusable arguments, matching the statuses asserted
    // above.
    EXPECT_NE(help.find("2 arguments that cannot be used"), std::string::npos) << help;
}

// Arguments that ask for two things at once are refused with the reason and the usage, before
// anything starts, with the status the help documents.
TEST_F(CorvaneProgram, ContradictoryOrExtraArgumentsAreRefused) {
    struct Case {
        std::vector<std::string> arguments;
        char const* reason;
    };
    for (Case const& c : {Case{{"--headless", "--window"}, "--headless and --window contradict each other"},
                          Case{{"--list-sounds", "extra"}, "--list-sounds takes no other arguments"},
                          Case{{"--list-sounds", "--sound", "Pad - Glass Pad"}, "--list-sounds takes no other arguments"},
                          Case{{"--version", "--headless"}, "--version takes no other arguments"},
                          Case{{"--window", "--wav", "x.wav"}, "--window plays live, while --wav"},
                          Case{{"--headless", "phrase.mid"}, "--headless plays live, while --wav"}}) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // Both streams are captured. An empty stdout shows the refusal came before anything
        // started, since a start would have printed.
        EXPECT_EQ(run(c.arguments), AppShell::kExitUsage) << c.reason;
        std::string const printed = testing::internal::GetCapturedStdout();
        std::string const errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_NE(errors.find("usage: Corvane"), std::string::npos);
        EXPECT_EQ(printed, "") << "it started: " << printed;
    }
}

// A MIDI file that is no regular file, or too large, is reported as unreadable at once: a folder
// aborted the program, a link to /dev/zero ran it out of memory, and a pipe held it for ever.
TEST_F(CorvaneProgram, AMidiFileThatIsNoRegularFileIsReportedNotRead) {
    // Each file is run in a child process, so an abort, a memory exhaustion or a hang ends or
    // holds only the child, which can be killed.
    std::filesystem::path const program = builtProgram();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "Corvane is not built in " << program;
    std::filesystem::create_directory(files / "folder.mid");
    ASSERT_EQ(::mkfifo((files / "pipe.mid").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", files / "zeros.mid");
    { std::ofstream(files / "huge.mid"); }
    // 17u << 20 is 17 MiB, or 17825792 bytes, just over the 16 MB limit the reported reason names.
    std::filesystem::resize_file(files / "huge.mid", 17u << 20);   // sparse: no disk used
    struct Case {
        char const* file;
        char const* reason;
    };
    for (Case const& c : {Case{"folder.mid", "a folder, not a file"}, Case{"pipe.mid", "not a regular file"},
                          Case{"zeros.mid", "not a regular file"}, Case{"huge.mid", "larger than 16 MB"}}) {
        std::string const log = files / "log.txt";
        pid_t const child = TestProcess::start(
            {program, {"Corvane", "--wav", files / "x.wav", files / c.file}, {}, log});
        ASSERT_GT(child, 0);
        int status = 0;
        bool ended = false;
        // Polls up to 600 times 50 ms, about 30 s, before treating the child as held.
        for (int i = 0; i < 600 && !ended; ++i) {
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended)
                ::usleep(50000);
        }
        // A child still running is killed and reaped, so it cannot outlive the test or become a
        // zombie, before the assertion reports it.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ASSERT_TRUE(ended) << c.file << " held the program: " << readFile(log);
        ASSERT_TRUE(WIFEXITED(status)) << c.file << ": " << readFile(log);
        EXPECT_EQ(WEXITSTATUS(status), AppShell::kExitFailed) << readFile(log);
        EXPECT_NE(readFile(log).find(c.reason), std::string::npos) << readFile(log);
        EXPECT_FALSE(std::filesystem::exists(files / "x.wav"));
    }
}

// Runs the built binary through the shell with no MIDI file, so it must fall back to its built-in
// phrase. Unsetting the variable lets it find its own bundle beside itself instead of the
// project's.
TEST_F(CorvaneProgram, TheBuiltProgramPlaysTheBuiltInPhrase) {
    std::filesystem::path const program = builtProgram();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "Corvane is not built in " << program;
    ::unsetenv("CORVANE_MAIN_BUNDLE");
    std::string const wavPath = files / "phrase.wav";
    std::string const command = program.string() + " --tail 0 --wav '" + wavPath + "' --png '" + (files / "phrase.png") + "' > '" + (files / "log.txt") + "' 2>&1";
    // std::system returns the shell's wait status, which is 0 only when the command exited with 0.
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(files / "log.txt");
    auto wav = Platform::readWav(wavPath);
    ASSERT_TRUE(wav.has_value());
    Level const level = levelOf(*wav, 0, wav->frames);
    EXPECT_TRUE(level.finite);
    EXPECT_GT(level.rms, 0.01);
    EXPECT_NE(readFile(files / "log.txt").find("the built-in phrase"), std::string::npos);
}

TEST_F(CorvaneProgram, TheEditorIsDrawnIntoAPngFileOfTheWindowsSize) {
    std::string const midi = files / "note.mid";
    auto const bytes = shortPhrase();
    std::ofstream(midi, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string const pngPath = files / "shots/editor.png";
    testing::internal::CaptureStdout();
    int const status = run({"--wav", files / "e.wav", "--png", pngPath, "--tail", "0", midi});
    std::string const printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << printed;
    EXPECT_NE(printed.find("wrote " + pngPath), std::string::npos) << printed;

    Platform::Image const image = Platform::Image::contentsOfFile(pngPath);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size().width, AppShell::Application::mainScreenBounds().size.width);
    EXPECT_EQ(image.size().height, AppShell::Application::mainScreenBounds().size.height);
    // A drawn editor, not an empty window: a coarse grid of samples finds many colours.
    std::vector<Platform::Color> seen;
    // The step is a sixteenth of each side. For a 1024 × 768 image that is 64 and 48, giving 16 ×
    // 16 = 256 sampled pixels.
    for (int y = 0; y < image.pixelHeight(); y += image.pixelHeight() / 16)
        for (int x = 0; x < image.pixelWidth(); x += image.pixelWidth() / 16) {
            Platform::Color const c = image.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
        }
    // Four or more distinct colours among the samples count as a drawn editor, not a blank window.
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(CorvaneProgram, AnUnwritablePictureFailsTheRun) {
    std::string const midi = files / "note.mid";
    writeBytes(midi, shortPhrase());
    // A plain file named "blocker" makes it impossible to create a folder at that name, so writing
    // blocker/editor.png must fail.
    std::ofstream(files / "blocker") << "a file where a folder should be";
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int const status = run({"--wav", files / "p.wav", "--png", files / "blocker/editor.png", "--tail", "0", midi});
    // stdout is captured only to keep the render's output quiet; its text is discarded.
    testing::internal::GetCapturedStdout();
    std::string const errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("could not write"), std::string::npos) << errors;
}

TEST_F(CorvaneProgram, TheRenderedLengthIsCapped) {
    struct Case {
        double phrase, tail;
        uint64_t frames;
        bool cut;
    };
    // Each case is traced by multiplying seconds by 44100. For example, 1 s of phrase plus 2 s of
    // tail gives 3 × 44100 = 132300 frames, under the cap. cap − 2 plus 2 lands exactly on the cap
    // and is not cut. A huge, infinite or NaN phrase is cut to cap × 44100.
    double const cap = AppShell::kMaximumRenderSeconds;
    for (Case const& c : {Case{1.0, 2.0, 132300, false}, Case{cap - 2.0, 2.0, uint64_t(cap * 44100), false},
                          Case{4.5e9, 2.0, uint64_t(cap * 44100), true}, Case{INFINITY, 0.0, uint64_t(cap * 44100), true},
                          Case{NAN, 0.0, uint64_t(cap * 44100), true}}) {
        bool cut = false;
        EXPECT_EQ(AppShell::framesToRender(c.phrase, c.tail, 44100.0, cut), c.frames) << c.phrase;
        EXPECT_EQ(cut, c.cut) << c.phrase;
    }
    // The 44-byte file's phrase is far beyond the cap.
    writeBytes(files / "endless.mid", endlessPhrase());
    std::string error;
    // The real file must parse to a duration over 1e9 seconds, so the cap is tested on what a
    // reader produces, not only on hand-picked numbers.
    auto file = Platform::StandardMidiFile::read(files / "endless.mid", &error);
    ASSERT_TRUE(file.has_value()) << error;
    EXPECT_GT(file->durationSeconds(), 1e9);
    bool cut = false;
    EXPECT_EQ(AppShell::framesToRender(file->durationSeconds(), 2.0, 44100.0, cut), uint64_t(cap * 44100));
    EXPECT_TRUE(cut);
}

TEST_F(CorvaneProgram, AnInterruptedRenderLeavesNoFileBehind) {
    std::filesystem::path const program = builtProgram();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "Corvane is not built in " << program;
    writeBytes(files / "endless.mid", endlessPhrase());
    std::string const wavPath = files / "out/endless.wav";
    // The endless phrase keeps the render busy long enough to interrupt it mid-write.
    pid_t const child = TestProcess::start({program,
                                            {"Corvane", "--wav", wavPath, "--png", files / "out/e.png",
                                             files / "endless.mid"},
                                            {},
                                            files / "log.txt"});
    ASSERT_GT(child, 0);
    // Wait until the render has begun writing, then interrupt it as a user's Ctrl-C would.
    for (int i = 0; i < 300 && !std::filesystem::exists(wavPath + ".part"); ++i)
        ::usleep(50000);
    // EXPECT, not ASSERT, so the child is still signalled and reaped even when the ".part" file
    // never appeared within the 15 s of polling.
    EXPECT_TRUE(std::filesystem::exists(wavPath + ".part")) << readFile(files / "log.txt");
    ::kill(child, SIGINT);
    int status = 0;
    // A blocking wait: the program must end on its own after SIGINT.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << readFile(files / "log.txt");
    // The interrupted render exits normally with status 1, and none of the output file, its
    // ".part" file or the picture may remain.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readFile(files / "log.txt").find("interrupted"), std::string::npos) << readFile(files / "log.txt");
    EXPECT_NE(readFile(files / "log.txt").find("only its first"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(wavPath));
    EXPECT_FALSE(std::filesystem::exists(wavPath + ".part"));
    EXPECT_FALSE(std::filesystem::exists(files / "out/e.png")) << "a picture after \"no file written\"";
}

// A copy of the program on its own, away from its bundle folder's information property list, is
// still the app it was built as: it used to print "Audiobus Initialization Error Occered:
// AudioComponents section was not found" at every start.
TEST_F(CorvaneProgram, ACopyOfTheProgramOnItsOwnStartsQuietly) {
    std::filesystem::path const program = builtProgram();
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "Corvane is not built in " << program;
    ::unsetenv("CORVANE_MAIN_BUNDLE");
    std::filesystem::path const copy = files / "bin/Corvane";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(program, copy);
    ASSERT_FALSE(std::filesystem::exists(copy.parent_path() / "Info.txt"));
    std::string const log = files / "log.txt";
    std::string const command = copy.string() + " --version > '" + log + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(log);
    EXPECT_EQ(readFile(log).find("Audiobus"), std::string::npos) << readFile(log);
    // rfind with position 0 can only match at the start, so this checks that the log begins with
    // "Corvane ".
    EXPECT_EQ(readFile(log).rfind("Corvane ", 0), 0u) << readFile(log);
}
