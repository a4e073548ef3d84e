// The partial files of saves: their names, and which of them a start-up sweep takes away.
#include "platform/foundation/PartialFile.h"

#include "platform/foundation/FileDescriptor.h"
#include "tests/platform/foundation/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <ctime>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace bfs = boost::filesystem;
namespace Partial = Platform::PartialFile;

namespace {

// The id of a process that has ended (and been reaped): what a killed save's name carries.
pid_t endedProcess() {
    pid_t const child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::string touch(bfs::path const& path, std::time_t age = 0) {
    bfs::create_directories(path.parent_path());
    std::ofstream(path.string()) << "part of a save";
    if (age > 0) {
        utimbuf const times{std::time(nullptr) - age, std::time(nullptr) - age};
        ::utime(path.c_str(), &times);
    }
    return path.string();
}

} // namespace

TEST(PartialFileNames, SavesAndDefaultsStoresPartialFilesAreToldFromDocuments) {
    struct Case {
        char const* name;
        bool partial;
    };
    Case const cases[] = {
        {".corvane-saving-123-0", true},
        {".corvane-saving-4194304-17", true},
        {"Corvane.defaults.tmp.123.4", true},
        {"group.com.corvane.defaults.unreadable.tmp.99.0", true},
        {".corvane-saving-", false},
        {".corvane-saving-12", false},
        {".corvane-saving-x-1", false},
        {".corvane-saving-12-y", false},
        {"Pad.corvane_snd", false},
        {"notes.tmp.12.3", false},          // no store of defaults
        {"Corvane.defaults", false},
        {"Corvane.defaults.lock", false},
        {"Corvane.defaults.tmp.12", false},
        {"corvane-saving-1-2", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Partial::isPartialName(c.name), c.partial) << c.name;
}

// What a killed save left is removed; what a running save writes, a document, or a partial
// file's name on something that is no file, is not.
TEST(PartialFileSweep, RemovesOnlyWhatNoRunningSaveWrites) {
    ScratchFolder folder;
    bfs::path const top = folder.path();
    std::string const dead = std::to_string(endedProcess());
    std::string const mine = std::to_string(::getpid());
    constexpr std::time_t kTwoHours = 2 * 60 * 60;

    std::string const killedSave = touch(top / (".corvane-saving-" + dead + "-0"));
    std::string const killedDefaults = touch(top / ("Corvane.defaults.tmp." + dead + ".3"));
    std::string const nested = touch(top / "Pads" / "Warm" / (".corvane-saving-" + dead + "-1"));
    std::string const runningSave = touch(top / (".corvane-saving-" + mine + "-999999"));
    std::string const leftLongAgo = touch(top / (".corvane-saving-" + mine + "-999998"), kTwoHours);
    std::string const document = touch(top / "Pad.corvane_snd", kTwoHours);
    bfs::create_directory(top / (".corvane-saving-" + dead + "-2"));
    bfs::create_symlink(document, top / (".corvane-saving-" + dead + "-4"));
    // Written now by this process and old by its time stamp: its lock keeps it.
    Partial::Created const held = Partial::createBeside((top / "Lead.corvane_snd").string(), 0600);
    Platform::FileDescriptor const holding(held.descriptor);
    ASSERT_GE(held.descriptor, 0);
    utimbuf const old{std::time(nullptr) - kTwoHours, std::time(nullptr) - kTwoHours};
    ::utime(held.path.c_str(), &old);

    EXPECT_TRUE(Partial::isStale(killedSave));
    EXPECT_FALSE(Partial::isStale(runningSave));
    EXPECT_FALSE(Partial::isStale(held.path));

    EXPECT_EQ(Partial::removeStale(top.string(), false), 3u);
    for (std::string const& gone : {killedSave, killedDefaults, leftLongAgo})
        EXPECT_FALSE(bfs::exists(gone)) << gone;
    EXPECT_TRUE(bfs::exists(nested)) << "a sweep of one folder went below it";
    for (std::string const& kept : {runningSave, document, held.path})
        EXPECT_TRUE(bfs::exists(kept)) << kept;
    EXPECT_TRUE(bfs::is_directory(top / (".corvane-saving-" + dead + "-2")));
    EXPECT_TRUE(bfs::is_symlink(top / (".corvane-saving-" + dead + "-4")));

    EXPECT_EQ(Partial::removeStale(top.string(), true), 1u);
    EXPECT_FALSE(bfs::exists(nested));
    EXPECT_EQ(Partial::removeStale((top / "missing").string(), true), 0u);
}

// A name a stale file of an earlier process with this one's id still takes is passed over.
TEST(PartialFileCreation, MakesANewLockedFileBesideThePlaceEvenWhereStaleOnesStand) {
    ScratchFolder folder;
    bfs::path const place = bfs::path(folder.path()) / "Pad.corvane_snd";
    Partial::Created const first = Partial::createBeside(place.string(), 0600);
    Platform::FileDescriptor const firstHeld(first.descriptor);
    ASSERT_GE(first.descriptor, 0);
    EXPECT_EQ(bfs::path(first.path).parent_path(), place.parent_path());
    EXPECT_TRUE(Partial::isPartialName(bfs::path(first.path).filename().string()));
    // The names that follow are taken by files left behind.
    std::string const stem = first.path.substr(0, first.path.rfind('-') + 1);
    long const next = std::stol(first.path.substr(first.path.rfind('-') + 1)) + 1;
    for (long n = next; n < next + 5; ++n)
        touch(stem + std::to_string(n));
    Partial::Created const second = Partial::createBeside(place.string(), 0600);
    Platform::FileDescriptor const secondHeld(second.descriptor);
    ASSERT_GE(second.descriptor, 0) << std::strerror(errno);
    EXPECT_EQ(second.path, stem + std::to_string(next + 5));
}
