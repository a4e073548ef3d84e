/*
 * Checks the Lumora filesystem helpers against real files and folders: path trimming, sorted and
 * filtered directory listings, whole-file text reads and writes with and without an flock lock,
 * and copy, move, remove and create. Several tests fork a child so that a file-size limit or a
 * SystemCallFaults filter touches only that process; the parent then reads the child's exit code
 * and inspects what the save left on disk. Messages on stderr are captured and matched by prefix,
 * because they are part of what callers see. Each test that touches disk builds its own
 * TestFolder.
 */
#include "engine/files/FileSystem.h"

#include "platform/foundation/PartialFile.h"

#include "tests/common/SystemCallFaults.h"
#include "tests/engine/files/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = Lumora::filesystem;
using LumoraTest::readFile;
using LumoraTest::TestFolder;
using LumoraTest::writeFile;

// Each trim drops at most one character. "/a/b//" keeps one of its two trailing slashes, "..ext"
// loses only its first dot, a name without the character comes back unchanged, and the empty
// string stays empty instead of failing.
TEST(FileSystemTrim, RemovesOnlyOneCharacter) {
    struct Case { std::string in, lastSlash, headDot; };
    for (Case const& c : {Case{"", "", ""}, Case{"/a/b//", "/a/b/", "/a/b//"}, Case{"..ext", "..ext", ".ext"},
                          Case{".corvane_snd", ".corvane_snd", "corvane_snd"}, Case{"plain", "plain", "plain"}}) {
        EXPECT_EQ(fs::trimLastSlash(c.in), c.lastSlash) << c.in;
        EXPECT_EQ(fs::trimHeadDot(c.in), c.headDot) << c.in;
    }
    // temporaryPath is never empty and never ends in a slash.
    EXPECT_FALSE(fs::temporaryPath().empty());
    EXPECT_NE(fs::temporaryPath().back(), '/');
}

// Folders come before files, and each group is in byte order, so "Bass" (0x42) precedes "bass"
// (0x62). The extension filter also matches a folder named with it, but not the dangling symlink
// "broken.corvane_snd".
TEST(FileSystemList, SortsByteWiseFiltersDirectoriesTooAndListsFoldersFirst) {
    TestFolder folder;
    writeFile(folder / "bass.corvane_snd", "b");
    writeFile(folder / "Bass.corvane_snd", "B");
    writeFile(folder / "notes.txt", "t");
    boost::filesystem::create_directory(folder / "sub");
    boost::filesystem::create_directory(folder / "dir.corvane_snd");
    boost::filesystem::create_symlink(folder / "missing", folder / "broken.corvane_snd");

    // fileList answers full paths, so expected entries are built from the folder path.
    auto const p = [&](char const* name) { return (folder / name).string(); };
    EXPECT_EQ(fs::fileList(folder.path(), "corvane_snd"),
              (std::vector<std::string>{p("dir.corvane_snd"), p("Bass.corvane_snd"), p("bass.corvane_snd")}));
    // A leading dot on the extension is ignored, and "." behaves like the empty filter, which
    // lists every entry but the dangling link.
    EXPECT_EQ(fs::fileList(folder.path(), ".corvane_snd"), fs::fileList(folder.path(), "corvane_snd"));
    EXPECT_EQ(fs::fileList(folder.path(), ""),
              (std::vector<std::string>{p("dir.corvane_snd"), p("sub"), p("Bass.corvane_snd"), p("bass.corvane_snd"),
                                        p("notes.txt")}));
    EXPECT_EQ(fs::fileList(folder.path(), "."), fs::fileList(folder.path(), ""));
}

// A folder that does not exist gives an empty list and exactly one stderr line.
TEST(FileSystemList, MissingDirectoryPrintsOneLineAndGivesNothing) {
    TestFolder folder;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fs::fileList(folder / "missing", "").empty());
    std::string printed = testing::internal::GetCapturedStderr();
    // rfind(prefix, 0) == 0 is a starts-with test: the line must begin with "fileList: ", the path
    // and a space.
    EXPECT_EQ(printed.rfind("fileList: " + (folder / "missing").string() + " ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

// A folder that holds only a dot-file is not empty. A regular file is not an empty directory, and
// asking about one prints a line that starts with "isEmptyDirectory: ".
TEST(FileSystemEmptyDirectory, HiddenEntriesCountAndFilesAreNotEmptyDirectories) {
    TestFolder folder;
    boost::filesystem::create_directory(folder / "empty");
    writeFile(folder / "hidden" / ".secret", "x");
    writeFile(folder / "file", "x");
    EXPECT_TRUE(fs::isEmptyDirectory(folder / "empty"));
    EXPECT_FALSE(fs::isEmptyDirectory(folder / "hidden"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fs::isEmptyDirectory(folder / "file"));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("isEmptyDirectory: ", 0), 0u);
}

TEST(FileSystemText, ReadsAndWritesWholeTextsWithAndWithoutLock) {
    TestFolder folder;
    for (bool lock : {false, true}) {
        auto const path = folder / (lock ? "locked" : "plain");
        ASSERT_TRUE(fs::writeTextToFile(path, "a long first text\nline two\n", lock));
        // The shorter second text must replace the whole file; it must not overwrite only the
        // start of the longer one and leave its tail behind.
        ASSERT_TRUE(fs::writeTextToFile(path, "short", lock));
        EXPECT_EQ(fs::readTextFromFile(path, lock), std::make_pair(true, std::string("short")));
        // The std::string holds 11 bytes with a NUL after "up to", but only the 5 bytes before the
        // NUL reach the file.
        ASSERT_TRUE(fs::writeTextToFile(path, std::string("up to\0 here", 11), lock));
        EXPECT_EQ(readFile(path), "up to");
        ASSERT_TRUE(fs::writeTextToFile(path, "", lock));
        EXPECT_EQ(fs::readTextFromFile(path, lock), std::make_pair(true, std::string()));
    }
    // Reading returns raw bytes: an embedded NUL and a CRLF come back unchanged.
    writeFile(folder / "binary", std::string("a\0b\r\n", 5));
    EXPECT_EQ(fs::readTextFromFile(folder / "binary", true).second, std::string("a\0b\r\n", 5));
}

TEST(FileSystemText, MissingFileReportsWithoutLineFeed) {
    TestFolder folder;
    auto const path = folder / "missing";
    testing::internal::CaptureStderr();
    // A missing file answers {false, ""} and prints exactly this message, with no trailing
    // newline.
    EXPECT_EQ(fs::readTextFromFile(path, true), std::make_pair(false, std::string()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR! : readTextFromFile(" + path.string() + ") fopen faild.");
    // Writing below folders that do not exist fails.
    EXPECT_FALSE(fs::writeTextToFile(folder / "no" / "such" / "folder", "x", true));
}

// What is not a regular file of a sensible size is refused at once with its reason: a pipe
// without a writer would hold the start forever, a link to /dev/zero would read until memory ran
// out, and a folder would throw from the stream library.
TEST(FileSystemText, OnlyRegularFilesOfBoundedSizeAreRead) {
    TestFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder / "zeros").c_str()), 0);
    ASSERT_TRUE(fs::createDirectory(folder / "folder"));
    writeFile(folder / "huge", "");
    // 17 MiB is just past the 16 MB limit named in the expected reason.
    ASSERT_EQ(::truncate((folder / "huge").c_str(), 17 * 1024 * 1024), 0);   // sparse: no disk used
    struct Case { char const* name; char const* reason; };
    // Every case runs in both lock modes, and its reason must appear both in the out-parameter and
    // on stderr.
    for (Case const c : {Case{"pipe", "not a regular file"}, Case{"zeros", "not a regular file"},
                         Case{"folder", "a folder, not a file"}, Case{"huge", "larger than 16 MB"}}) {
        for (bool lock : {false, true}) {
            std::string reason;
            testing::internal::CaptureStderr();
            EXPECT_EQ(fs::readTextFromFile(folder / c.name, lock, &reason), std::make_pair(false, std::string())) << c.name;
            std::string const printed = testing::internal::GetCapturedStderr();
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
            EXPECT_NE(printed.find(c.reason), std::string::npos) << printed;
        }
    }
}

// A write that fails says why, so that the one who asked for it can tell the user.
TEST(FileSystemText, AFailedWriteTellsItsReason) {
    TestFolder folder;
    // Opening /dev/full succeeds but every write to it fails with ENOSPC, so the failure comes
    // from the write step, not the open.
    ASSERT_EQ(::symlink("/dev/full", (folder / "full").c_str()), 0);
    struct Case { fs::Path path; char const* reason; };
    for (Case const& c : {Case{folder / "full", "No space left on device"},
                          Case{folder / "no" / "folder", "No such file or directory"}}) {
        std::string reason;
        EXPECT_FALSE(fs::writeTextToFile(c.path, "text", false, &reason));
        // The reason is the system's error text exactly, with nothing added.
        EXPECT_EQ(reason, c.reason) << c.path;
    }
}

// A lock held through another descriptor of the same file must hold back both the locked write and
// the locked read until it is released.
TEST(FileSystemText, LockedWriteAndReadWaitForAnotherDescriptorsLock) {
    TestFolder folder;
    auto const path = folder / "shared.corvane_snd";
    writeFile(path, "old content");
    int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    std::atomic<bool> written{false};
    std::atomic<bool> read{false};
    std::string seen;
    std::thread writer([&] { written = fs::writeTextToFile(path, "new", true); });
    // After 100 ms the writer must still be waiting and the file untouched.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written.load());
    EXPECT_EQ(readFile(path), "old content") << "the file changed before the lock was free";

    ASSERT_EQ(::flock(other, LOCK_UN), 0);
    // Releasing the lock lets the blocked writer finish, so join returns.
    writer.join();
    EXPECT_TRUE(written.load());

    // The document is now the new file: the other program locks what it opens now.
    ::close(other);
    other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::thread reader([&] {
        seen = fs::readTextFromFile(path, true).second;
        read = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(read.load());
    ::flock(other, LOCK_UN);
    reader.join();
    ::close(other);
    EXPECT_EQ(seen, "new");
}

// A write that the system refuses part-way (here: a file size limit) answers false and leaves the
// former document as it was.
TEST(FileSystemText, FailedWriteAnswersFalseAndKeepsTheFormerContent) {
    TestFolder folder;
    auto const path = folder / "doc.corvane_snd";
    writeFile(path, "precious former content");
    // The limit is set in a child so that the test process keeps its own limits. Ignoring SIGXFSZ
    // makes a write past the limit fail with an error instead of killing the child. 4096 bytes
    // against a 64-byte limit fails part-way, and exit code 1 means writeTextToFile answered
    // false.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool ok = fs::writeTextToFile(path, std::string(4096, 'x'), true);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write was reported as a success";
    // The former content must survive the refused write unchanged.
    EXPECT_EQ(readFile(path), "precious former content");

    // Naming /dev/full directly fails in both lock modes.
    EXPECT_FALSE(fs::writeTextToFile("/dev/full", "no room", false));
    EXPECT_FALSE(fs::writeTextToFile("/dev/full", "no room", true));
}

// A save killed at any step of its writing leaves the former document or the new one, whole:
// never the new text's beginning over the rest of the old one.
TEST(FileSystemText, ASaveKilledAtAnyStepLeavesTheFormerOrTheNewDocumentWholeAndNothingElseListed) {
    struct Step {
        char const* name;
        long number;
    };
    // System calls a save may make, each one a point where the child is killed. SYS_rename is
    // defined only on some architectures, hence the #ifdef.
    std::vector<Step> const steps = {
        {"fallocate", SYS_fallocate}, {"pwrite64", SYS_pwrite64}, {"ftruncate", SYS_ftruncate},
        {"fdatasync", SYS_fdatasync}, {"fsync", SYS_fsync},
#ifdef SYS_rename
        {"rename", SYS_rename},
#endif
        {"renameat", SYS_renameat},   {"renameat2", SYS_renameat2}, {"close", SYS_close},
    };
    // former is longer than next, so next written over former and then cut short would match
    // neither string in the check below.
    std::string const former = "[[Parameters]]\nthe former sound, longer than the new one\n";
    std::string const next = "[[Parameters]]\nthe new sound\n";
    TestFolder folder;
    for (bool const lock : {true, false}) {
        for (Step const& step : steps) {
            auto const path = folder / "Pad.corvane_snd";
            // The document is rewritten before each step because the previous child may already
            // have replaced it.
            writeFile(path, former);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Exit code 3 marks a child that could not install the fault; the parent skips the
                // test on it.
                if (!SystemCallFaults::killAt(step.number))
                    ::_exit(3);
                bool const ok = fs::writeTextToFile(path, next, lock);
                ::_exit(ok ? 0 : 1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
                GTEST_SKIP() << "this system lets no process filter its own system calls";
            std::string const left = readFile(path);
            // Only the whole former text or the whole new text is accepted, in both lock modes,
            // for every step.
            EXPECT_TRUE(left == former || left == next)
                << "killed at " << step.name << (lock ? " (locked)" : "") << ", the document reads: " << left;
            // What the killed save left beside the document is not offered as a document.
            EXPECT_EQ(fs::fileList(folder.path(), ""), std::vector<std::string>{path.string()}) << step.name;
        }
    }
}

// With no former document, a save that fails part-way must leave nothing at the path: no empty
// file and no partial one.
TEST(FileSystemText, AFailedFirstSaveLeavesNoDocumentBehind) {
    TestFolder folder;
    for (bool const lock : {true, false}) {
        auto const path = folder / (lock ? "locked.corvane_snd" : "plain.corvane_snd");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            bool ok = fs::writeTextToFile(path, std::string(4096, 'x'), lock);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the write was reported as a success";
        // The same 64-byte limit and ignored SIGXFSZ as above make the 4096-byte save fail.
        EXPECT_FALSE(boost::filesystem::exists(path)) << "an empty or partial document was left: " << path;
    }
}

// Where no new file can take the document's place, the document itself is written: a folder
// that takes no new names (EACCES, EPERM), a document bound writable into a read-only mount
// (EROFS: the new file cannot be made), a document that is a mount point (EBUSY: the new file
// cannot be moved over it). The document stays the same file and nothing is left beside it.
TEST(FileSystemText, ADocumentNoNewFileCanReplaceIsWrittenInPlace) {
    // atRename chooses where the fault goes: true fails every rename variant, false fails creating
    // new files through openat.
    struct Case {
        char const* what;
        int error;
        bool atRename;
    };
    Case const cases[] = {
        {"no new names (EACCES)", EACCES, false},
        {"no new names (EPERM)", EPERM, false},
        {"read-only mount (EROFS)", EROFS, false},
        {"mount point (EBUSY)", EBUSY, true},
    };
    TestFolder folder;
    for (Case const& c : cases) {
        auto const path = folder / "Pad.corvane_snd";
        writeFile(path, "[[Parameters]]\nthe former sound\n");
        // The inode is recorded so that after the save it can show the document was written in
        // place, not replaced by another file.
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<long> renames = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
            renames.push_back(SYS_rename);
#endif
            bool const faulted = c.atRename ? SystemCallFaults::failAll(renames, c.error)
                                            : SystemCallFaults::failCreatingNewFiles(SYS_openat, c.error);
            if (!faulted)
                ::_exit(3);
            ::_exit(fs::writeTextToFile(path, "[[Parameters]]\nthe new sound\n", true) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        // Here exit code 3 fails the test instead of skipping it.
        ASSERT_NE(WEXITSTATUS(status), 3) << "no system call filter on this system";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": the save failed";
        EXPECT_EQ(readFile(path), "[[Parameters]]\nthe new sound\n") << c.what;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // An unchanged inode means the same file was rewritten.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the document is no longer the same file";
        // The folder holds exactly one entry, so no new file is left beside the document.
        EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(folder.path()), {}), 1) << c.what;
    }
}

// Paths are compared by resolved components, not by string prefix. base counts as its own
// descendant, "..hidden" is a name and not a step up, "base2" is outside despite sharing the
// prefix, and base/sub/../.. resolves to the folder above base. isParent holds only for a direct
// child and never for the path itself.
TEST(FileSystemTree, DescendantAndParentCompareResolvedComponents) {
    TestFolder folder;
    boost::filesystem::create_directories(folder / "base" / "sub" / "deep");
    boost::filesystem::create_directories(folder / "base2");
    writeFile(folder / "base" / "..hidden", "x");
    auto const base = folder / "base";
    EXPECT_TRUE(fs::isDescendant(base / "sub" / "deep", base));
    EXPECT_TRUE(fs::isDescendant(base, base));
    EXPECT_TRUE(fs::isDescendant(base / "..hidden", base));
    EXPECT_FALSE(fs::isDescendant(folder / "base2", base));
    EXPECT_FALSE(fs::isDescendant(base / "sub" / ".." / "..", base));
    EXPECT_TRUE(fs::isParent(base, base / "sub"));
    EXPECT_FALSE(fs::isParent(base, base / "sub" / "deep"));
    EXPECT_FALSE(fs::isParent(base, base));
}

// Two programs moving a document to one free name at the same moment: one move wins and the other
// is refused with its document still in place; neither replaces the other's.
TEST(FileSystemTree, TwoMovesToOneNameAtOnceNeverReplaceEachOther) {
    TestFolder folder;
    testing::internal::CaptureStderr();
    // 300 rounds give the race many chances to show. Each round uses fresh names, so no round
    // depends on an earlier one.
    for (int round = 0; round < 300; ++round) {
        std::string const n = std::to_string(round);
        auto const target = folder / ("target-" + n);
        writeFile(folder / ("a-" + n), "A");
        writeFile(folder / ("b-" + n), "B");
        std::atomic<int> ready{0};
        bool moved[2] = {false, false};
        // Each thread spins until both have counted in, so the two renames start as close together
        // as possible.
        auto move = [&](int who, boost::filesystem::path const& source) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            moved[who] = fs::rename(source, target);
        };
        std::thread first(move, 0, folder / ("a-" + n));
        std::thread second(move, 1, folder / ("b-" + n));
        first.join();
        second.join();
        // Exactly one move may succeed. A round that breaks this stops the loop rather than
        // failing 300 times.
        EXPECT_NE(moved[0], moved[1]) << "round " << round;
        if (moved[0] == moved[1])
            break;
        // The target holds the winner's text, and the loser's source is still in place.
        EXPECT_EQ(readFile(target), moved[0] ? "A" : "B");
        EXPECT_TRUE(fs::exists(moved[0] ? folder / ("b-" + n) : folder / ("a-" + n)));
    }
    // stderr was captured only to silence the loser's messages.
    testing::internal::GetCapturedStderr();
}

TEST(FileSystemTree, CopyMoveRemoveAndCreate) {
    TestFolder folder;
    writeFile(folder / "src" / "a.corvane_snd", "A");
    writeFile(folder / "src" / "S" / "b.corvane_snd", "B");
    writeFile(folder / "other", "O");

    // copyDirectory copies recursively: the nested S/b.corvane_snd arrives in the copy.
    EXPECT_TRUE(fs::copyDirectory(folder / "src", folder / "copy"));
    EXPECT_EQ(readFile(folder / "copy" / "S" / "b.corvane_snd"), "B");
    EXPECT_TRUE(fs::copyFile(folder / "other", folder / "copy" / "other"));
    EXPECT_TRUE(fs::rename(folder / "copy", folder / "moved"));
    EXPECT_FALSE(fs::exists(folder / "copy"));
    EXPECT_EQ(readFile(folder / "moved" / "a.corvane_snd"), "A");

    // A file onto an existing file, and a folder onto an existing folder: copy and move both fail,
    // print "source -> destination", and leave both sides as they were.
    for (auto const& [source, destination] : {std::pair{folder / "other", folder / "src" / "a.corvane_snd"},
                                              std::pair{folder / "moved", folder / "src"}}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(fs::copyFile(source, destination));
        EXPECT_FALSE(fs::rename(source, destination));
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("copyFile: " + source.string() + " -> " + destination.string() + " "), std::string::npos);
        EXPECT_NE(printed.find("moveItemAtPath:" + source.string() + " -> " + destination.string() + " : "),
                  std::string::npos);
    }
    EXPECT_EQ(readFile(folder / "other"), "O");
    EXPECT_EQ(readFile(folder / "src" / "a.corvane_snd"), "A");
    EXPECT_TRUE(fs::exists(folder / "moved" / "S" / "b.corvane_snd"));

    EXPECT_TRUE(fs::removeDirectory(folder / "moved"));
    EXPECT_FALSE(fs::exists(folder / "moved"));
    // removeDirectory also removes a plain file. Removing the same path again fails and prints a
    // line.
    EXPECT_TRUE(fs::removeDirectory(folder / "other"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fs::removeDirectory(folder / "other"));
    // Without the second argument, createDirectory fails when a parent is missing or the target
    // already exists. With true it creates the parents and succeeds again when the folder is
    // already there.
    EXPECT_FALSE(fs::createDirectory(folder / "x" / "y"));
    EXPECT_FALSE(fs::createDirectory(folder / "src"));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("removeDirectory: " + (folder / "other").string() + " "), std::string::npos);
    EXPECT_NE(printed.find("createDirectory:" + (folder / "x" / "y").string() + " : "), std::string::npos);
    EXPECT_TRUE(fs::createDirectory(folder / "x" / "y", true));
    EXPECT_TRUE(fs::createDirectory(folder / "x" / "y", true));
    EXPECT_TRUE(fs::is_directory(folder / "x" / "y"));
    EXPECT_FALSE(fs::is_regular_file(folder / "x" / "y"));
    EXPECT_TRUE(fs::is_regular_file(folder / "src" / "a.corvane_snd"));
}
