// The sounds as the command line names them: every sound the browser shows is listed and can be
// chosen by its name in any case, by its name without its category or program number when only
// one sound has it, or by a file's path; a miss names the nearest sounds.
#include "app/SoundCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/support/AppShellTestSupport.h"
#include "model/framework/Shared_Information.h"

using namespace AppShellTest;

namespace {

class SoundCatalog : public ::testing::Test {
protected:
    SoundCatalog() {
        sharedTemporaryDirectory();
        ::setenv("CORVANE_MAIN_BUNDLE", (std::filesystem::path(CORVANE_SOURCE_DIR) / "resources/Corvane.app").c_str(), 1);
        application->setDelegate(delegate);
        EXPECT_TRUE(application->launch());
    }
    ~SoundCatalog() override {
        application->terminate();
        Platform::RunLoop::main().runOnce();
        ::unsetenv("CORVANE_MAIN_BUNDLE");
    }
    Lumora::iAudioEngine& engine() { return *delegate->audioEngine(); }
    std::string current() { return engine().soundPresetFileManager()->presetName(); }

    ScratchFolder home{true};
    std::shared_ptr<AppShell::Application> application = Platform::newObject<AppShell::Application>();
    std::shared_ptr<AppDelegate> delegate = Platform::newObject<AppDelegate>();
};

} // namespace

TEST_F(SoundCatalog, EverySoundTheBrowserShowsIsListed) {
    auto const sounds = AppShell::listSounds(engine());
    auto const listed = [&](std::string const& directory, std::string const& name) {
        return std::any_of(sounds.begin(), sounds.end(),
                           [&](auto const& s) { return s.directory == directory && s.name == name; });
    };
    EXPECT_TRUE(listed("Factory:", "Keys - FM Bell Keys"));
    // The Program folder holds the first run's sound.
    EXPECT_TRUE(listed("Program:", "000 Default"));
    std::size_t files = 0;
    for (auto const& tree : {Shared_Information::soundFactoryDataDirectoryPath(),
                             Shared_Information::soundProgramDataDirectoryPath()})
        for (auto const& entry : std::filesystem::directory_iterator(tree))
            files += entry.path().extension() == ".corvane_snd";
    EXPECT_EQ(sounds.size(), files);
}

TEST_F(SoundCatalog, NamesAreMatchedInAnyCaseAndByTheirUniqueShortForm) {
    // A user's sound that shares its short name with a factory one.
    std::filesystem::copy_file(Shared_Information::soundFactoryDataDirectoryPath() + "/Pad - Glass Pad.corvane_snd",
                               Shared_Information::soundUserDataDirectoryPath() + "/Pads - Glass Pad.corvane_snd");
    struct Case {
        char const* asked;
        char const* chosen;   // nullptr: refused with the reason
        char const* reason;
    };
    for (Case const& c : {
             Case{"Keys - FM Bell Keys", "Keys - FM Bell Keys", ""},
             Case{"keys - fm bell keys", "Keys - FM Bell Keys", ""},
             Case{"FM Bell Keys", "Keys - FM Bell Keys", ""},   // not "004 FM Bell Keys": a category is tried first
             Case{"default", "000 Default", ""},
             Case{"Program/FM Bell Keys", "004 FM Bell Keys", ""},
             Case{"User:pads - glass pad", "Pads - Glass Pad", ""},
             Case{"Glass Pad", nullptr, "could be any of \"Factory:Pad - Glass Pad\" and \"User:Pads - Glass Pad\""},
             Case{"FM Bel Keys", nullptr, "no sound is called \"FM Bel Keys\"; did you mean \"Keys - FM Bell Keys\""},
             Case{"warm pad", nullptr, "did you mean \"Pad - Warm Detuned Pad\" or \"001 Warm Detuned Pad\"?"},
             Case{"Factory/Default", nullptr, "no sound is called"},
             Case{"zzzzzzzzzzzzzzz", nullptr, "no sound is called \"zzzzzzzzzzzzzzz\" (Corvane --list-sounds"},
             Case{"./missing.corvane_snd", nullptr, "./missing.corvane_snd: file not found"},
             Case{"/no/such/Pad.corvane_snd", nullptr, "file not found"},
             Case{"/dev/zero", nullptr, "/dev/zero: not a regular file"},
         }) {
        SCOPED_TRACE(c.asked);
        std::string error;
        bool const chosen = AppShell::chooseSound(engine(), c.asked, error);
        if (c.chosen) {
            EXPECT_TRUE(chosen) << error;
            EXPECT_EQ(current(), c.chosen);
        } else {
            EXPECT_FALSE(chosen);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    // A file by its path.
    std::string error;
    std::string const file = Shared_Information::soundFactoryDataDirectoryPath() + "/Bass - Sub Square Bass.corvane_snd";
    EXPECT_TRUE(AppShell::chooseSound(engine(), file, error)) << error;
    EXPECT_EQ(current(), "Bass - Sub Square Bass");
}
