/*
 * Exercises FileManager against a fresh folder tree built for every test: a top folder named User
 * holding three documents, a Sub folder with one document, an empty folder, and a sibling outside
 * folder that the manager must never reach. The tests follow the manager's shared state (current
 * directory, selection and last error message) through saving, selecting, renaming, removing,
 * copying, packing and listing. They check both what changes on disk and what stays put when a
 * call fails.
 */
#include "engine/documents/FileManager.h"

#include "platform/foundation/Log.h"
#include "tests/engine/files/TestFolder.h"

#include <gtest/gtest.h>

namespace bfs = boost::filesystem;
using Lumora::FileManager;
using LumoraTest::readFile;
using LumoraTest::TestFolder;
using LumoraTest::writeFile;

namespace {

// Each test gets its own fixture, so files written or removed by one test never reach another.
class FileManagerTest : public ::testing::Test {
protected:
    // The manager is built before any file is written, so every lookup in the tests sees files
    // added after construction.
    FileManagerTest() : top(folder / "User"), manager("User", top) {
        writeFile(top / "a.corvane_snd", "A");
        writeFile(top / "b.corvane_snd", "B");
        writeFile(top / "c.corvane_snd", "C");
        writeFile(top / "Sub" / "inner.corvane_snd", "inner");
        bfs::create_directories(top / "Empty");
        // Lies beside top, not under it; the tests use it to check that no name, path or link lets
        // the manager read or write there.
        writeFile(folder / "outside" / "secret.corvane_snd", "not yours");
    }

    // Declared before top and manager because members start in declaration order, and both of
    // those are built from folder in the constructor.
    TestFolder folder;
    bfs::path top;
    FileManager manager;
};

} // namespace

TEST_F(FileManagerTest, SavedNamesLoseInvalidAndControlCharactersAndAreSelected) {
    // The literal is split after \x7f because "\x7ff" would read as one hex escape; the slash,
    // colon, backslash, tab and delete each become a dash, giving a-b-c-d-e-f, and the saved file
    // becomes the selection.
    ASSERT_TRUE(manager.save("a/b:c\\d\te\x7f" "f.corvane_snd", "text"));
    EXPECT_EQ(manager.selectedPath(), top / "a-b-c-d-e-f.corvane_snd");
    EXPECT_EQ(manager.load(), std::make_pair(true, std::string("text")));
    // Worked case: the ten characters listed by invalidCharactersForPath become ten dashes, "ok"
    // stays, and newline and carriage return become two more dashes, so control characters are
    // replaced even though they are not in that list.
    EXPECT_EQ(FileManager::convertValidPath("\\/:*?\"'<>|ok\n\r"), "----------ok--");
    EXPECT_EQ(FileManager::invalidCharactersForPath(), "\\/:*?\"'<>|");
    EXPECT_TRUE(FileManager::isContainingInvalidCharactersForPath("x\ny"));
    EXPECT_TRUE(FileManager::isContainingInvalidCharactersForPath("x?y"));
    EXPECT_FALSE(FileManager::isContainingInvalidCharactersForPath("Grand Piano (soft)"));

    // Saving again replaces the file.
    ASSERT_TRUE(manager.save("a-b-c-d-e-f.corvane_snd", "new"));
    // A second save over an existing name succeeds, the file holds only the new text, and a
    // success leaves the error message empty.
    EXPECT_EQ(readFile(top / "a-b-c-d-e-f.corvane_snd"), "new");
    EXPECT_EQ(manager.errorMessage(), "");
}

TEST_F(FileManagerTest, HostileNamesAndPathsNeverLeaveTheTree) {
    bfs::create_directory_symlink(folder / "outside", top / "link");
    // Each of these names fails in every call below; save also sets its fixed message.
    for (std::string const name : {"..", ".", ""}) {
        EXPECT_FALSE(manager.save(name, "x")) << name;
        EXPECT_EQ(manager.errorMessage(), "Failed to save.");
        EXPECT_FALSE(manager.makeDirectory(name)) << name;
        EXPECT_FALSE(manager.changeDirectoryToSubDirectory(name)) << name;
        EXPECT_FALSE(manager.select(name)) << name;
    }
    // Parent steps, absolute paths and a link leading outside are all refused, and none of them
    // moves the current directory off top.
    for (char const* relative : {"..", "../outside", "Sub/../..", "/", "/etc", "link", "Sub/../../outside"})
        EXPECT_FALSE(manager.changeDirectory(relative)) << relative;
    EXPECT_FALSE(manager.changeDirectoryToSubDirectory("link"));
    EXPECT_FALSE(manager.select("../outside/secret.corvane_snd"));
    EXPECT_FALSE(manager.canLoad("../outside/secret.corvane_snd"));
    EXPECT_EQ(manager.currentDirectory(), top);

    // A document that links outside is not written through.
    bfs::create_symlink(folder / "outside" / "secret.corvane_snd", top / "trap.corvane_snd");
    EXPECT_FALSE(manager.save("trap.corvane_snd", "overwritten"));
    EXPECT_EQ(readFile(folder / "outside" / "secret.corvane_snd"), "not yours");

    ASSERT_TRUE(manager.select("a.corvane_snd"));
    // The failed rename sets its message and the selected file keeps its name.
    EXPECT_FALSE(manager.rename(".."));
    EXPECT_EQ(manager.errorMessage(), "Failed to rename file (or directory).");
    EXPECT_TRUE(bfs::exists(top / "a.corvane_snd"));

    ASSERT_TRUE(manager.changeDirectory("Sub"));
    EXPECT_FALSE(manager.renameCurrentDirectory(".."));
    EXPECT_EQ(manager.errorMessage(), "Failed to rename the directory.");
    // changeDirectory resolves from the top, not from the current directory: from Sub, "./Sub/"
    // still lands on top/Sub, and "." returns to top.
    EXPECT_TRUE(manager.changeDirectory("./Sub/"));
    EXPECT_EQ(manager.currentDirectory(), top / "Sub");
    // Built with an explicit length of 8 so the NUL and "junk" stay in the string; the call fails
    // instead of treating it as "Sub", and the directory does not move.
    EXPECT_FALSE(manager.changeDirectory(std::string("Sub\0junk", 8)));
    EXPECT_EQ(manager.currentDirectory(), top / "Sub");
    EXPECT_TRUE(manager.changeDirectory("."));
    EXPECT_TRUE(manager.isInTopDirectory());
}

TEST_F(FileManagerTest, PermissionIsAskedBeforeTheSelectionOnRemoveButNotOnRename) {
    // With nothing selected, remove reports that it can not delete rather than that nothing is
    // selected, while rename and load report their own messages.
    EXPECT_FALSE(manager.remove());
    EXPECT_EQ(manager.errorMessage(), "The selected file (or directory) can not be deleted.");
    EXPECT_FALSE(manager.rename("x"));
    EXPECT_EQ(manager.errorMessage(), "No file (or directory) selected.");
    EXPECT_FALSE(manager.load().first);
    EXPECT_EQ(manager.errorMessage(), "The selected file can not be load.");

    ASSERT_TRUE(manager.select("Sub"));
    // A selected folder is not loaded, yet it can be renamed and later removed with its contents.
    EXPECT_FALSE(manager.load().first) << "a folder is not loaded";
    ASSERT_TRUE(manager.rename("Renamed"));
    EXPECT_EQ(manager.selectedPath(), top / "Renamed");
    EXPECT_TRUE(bfs::exists(top / "Renamed" / "inner.corvane_snd"));
    ASSERT_TRUE(manager.select("b.corvane_snd"));
    // Renaming onto an existing file fails and leaves that file's text untouched.
    EXPECT_FALSE(manager.rename("c.corvane_snd"));
    EXPECT_EQ(manager.errorMessage(), "Failed to rename file (or directory).");
    EXPECT_EQ(readFile(top / "c.corvane_snd"), "C");
    ASSERT_TRUE(manager.select("Renamed"));
    ASSERT_TRUE(manager.remove());
    EXPECT_FALSE(bfs::exists(top / "Renamed"));
    // A successful remove clears both the selection and the error message.
    EXPECT_TRUE(manager.selectedPath().empty());
    EXPECT_EQ(manager.errorMessage(), "");
}

TEST_F(FileManagerTest, MakeDirectoryAndSaveFailures) {
    // An existing entry of that name, here a file, blocks the new folder.
    EXPECT_FALSE(manager.makeDirectory("a.corvane_snd"));
    EXPECT_EQ(manager.errorMessage(), "There is a directory with the same name.");
    // The colon becomes a dash and the new folder is selected.
    ASSERT_TRUE(manager.makeDirectory("New:Folder"));
    EXPECT_EQ(manager.selectedPath(), top / "New-Folder");
    EXPECT_TRUE(bfs::is_directory(top / "New-Folder"));
    // save refuses a name taken by a folder and leaves the folder in place.
    EXPECT_FALSE(manager.save("Sub", "x")) << "a folder is not a document";
    EXPECT_EQ(manager.errorMessage(), "Failed to save.");
    EXPECT_TRUE(bfs::is_directory(top / "Sub"));
}

TEST_F(FileManagerTest, SelectionByIndexAndStepping) {
    std::string const type = "corvane_snd";
    // With the type filter the list holds a, b, c in that order, so index 3 is past the end and
    // leaves no selection.
    EXPECT_FALSE(manager.select(3, type));
    EXPECT_TRUE(manager.selectedPath().empty());
    ASSERT_TRUE(manager.select(2, type));
    EXPECT_EQ(manager.selectedPath(), top / "c.corvane_snd");
    // Stepping wraps: from c at index 2 next gives a, and from a previous gives c.
    ASSERT_TRUE(manager.next(type));
    EXPECT_EQ(manager.selectedPath(), top / "a.corvane_snd") << "wraps after the last";
    ASSERT_TRUE(manager.previous(type));
    EXPECT_EQ(manager.selectedPath(), top / "c.corvane_snd") << "wraps before the first";
    manager.unselect();
    // With no selection, next and previous both start at the first entry.
    ASSERT_TRUE(manager.next(type));
    EXPECT_EQ(manager.selectedPath(), top / "a.corvane_snd");
    manager.unselect();
    ASSERT_TRUE(manager.previous(type));
    EXPECT_EQ(manager.selectedPath(), top / "a.corvane_snd");
    // Unfiltered, folders come first.
    manager.unselect();
    // Without a filter folders sort ahead of files, and Empty comes before Sub.
    ASSERT_TRUE(manager.next(""));
    EXPECT_EQ(manager.selectedPath(), top / "Empty");

    // In a folder with no entries of the type, stepping fails and the selection stays empty.
    ASSERT_TRUE(manager.changeDirectoryToSubDirectory("Empty"));
    EXPECT_FALSE(manager.next(type));
    EXPECT_FALSE(manager.previous(type));
    EXPECT_TRUE(manager.selectedPath().empty());
}

TEST_F(FileManagerTest, NavigationKeepsStateWhenItFails) {
    ASSERT_TRUE(manager.select("a.corvane_snd"));
    // At the top there is no parent to go to, and the failed call keeps the selection.
    EXPECT_FALSE(manager.canChangeDirectoryToParentDirectory());
    EXPECT_FALSE(manager.changeDirectoryToParentDirectory());
    EXPECT_EQ(manager.selectedPath(), top / "a.corvane_snd");
    // A missing path fails without moving the directory or clearing the selection.
    EXPECT_FALSE(manager.changeDirectory("Missing/Deeper"));
    EXPECT_EQ(manager.currentDirectory(), top);
    EXPECT_EQ(manager.selectedPath(), top / "a.corvane_snd");
    EXPECT_FALSE(manager.changeDirectoryToSubDirectory("a.corvane_snd"));

    // Entering a sub-folder clears the selection.
    ASSERT_TRUE(manager.changeDirectoryToSubDirectory("Sub"));
    EXPECT_FALSE(manager.isInTopDirectory());
    EXPECT_TRUE(manager.selectedPath().empty());
    ASSERT_TRUE(manager.changeDirectoryToParentDirectory());
    EXPECT_TRUE(manager.isInTopDirectory());

    // A top given with a trailing slash is still recognised as the top after going down and back
    // up.
    FileManager slashed("User", top.string() + "/");
    ASSERT_TRUE(slashed.changeDirectoryToSubDirectory("Sub"));
    ASSERT_TRUE(slashed.changeDirectoryToParentDirectory());
    EXPECT_TRUE(slashed.isInTopDirectory());
    // An empty top gives a manager that reports itself null.
    EXPECT_TRUE(FileManager("None", "").isNull());
}

TEST_F(FileManagerTest, CurrentDirectoryRename) {
    // The top folder itself can not be renamed.
    EXPECT_FALSE(manager.renameCurrentDirectory("x"));
    EXPECT_EQ(manager.errorMessage(), "The directory names can not be changed.");
    ASSERT_TRUE(manager.changeDirectory("Sub"));
    // Renaming to the name of a sibling folder fails.
    EXPECT_FALSE(manager.renameCurrentDirectory("Empty"));
    EXPECT_EQ(manager.errorMessage(), "There is a directory with the same name.");
    // The pipe becomes a dash and the current directory follows the folder to its new name.
    ASSERT_TRUE(manager.renameCurrentDirectory("Better|Name"));
    EXPECT_EQ(manager.currentDirectory(), top / "Better-Name");
    EXPECT_TRUE(bfs::exists(top / "Better-Name" / "inner.corvane_snd"));
}

TEST_F(FileManagerTest, CopyAndPaste) {
    ASSERT_TRUE(manager.changeDirectory("Empty"));
    // Copies a file, then a whole folder with its contents, into Empty.
    EXPECT_TRUE(manager.copyFilesToCurrentDirectory(top / "a.corvane_snd"));
    EXPECT_TRUE(manager.copyFilesToCurrentDirectory(top / "Sub"));
    EXPECT_EQ(readFile(top / "Empty" / "Sub" / "inner.corvane_snd"), "inner");
    // A second paste of the same file fails, and the message ends with a newline and the target
    // directory's path.
    EXPECT_FALSE(manager.copyFilesToCurrentDirectory(top / "a.corvane_snd"));
    EXPECT_EQ(manager.errorMessage(), "Copied file can not be pasted into this directory.\n" + (top / "Empty").string());
    EXPECT_FALSE(manager.copyFilesToCurrentDirectory(top / "missing"));

    // A folder is never pasted into itself or below itself.
    ASSERT_TRUE(manager.changeDirectory("Sub"));
    // Pasting Sub into itself is refused by both canPaste and the copy.
    EXPECT_FALSE(manager.canPaste(top / "Sub"));
    EXPECT_FALSE(manager.copyFilesToCurrentDirectory(top / "Sub"));
    writeFile(top / "Sub" / "Deeper" / "x.corvane_snd", "x");
    // From Sub, "Sub/Deeper" still resolves from top; pasting Sub below itself fails and creates
    // nothing.
    ASSERT_TRUE(manager.changeDirectory("Sub/Deeper"));
    EXPECT_FALSE(manager.copyFilesToCurrentDirectory(top / "Sub"));
    EXPECT_FALSE(bfs::exists(top / "Sub" / "Deeper" / "Sub"));
    // Empty/Sub shares the name but is no ancestor of Sub/Deeper, so it is pasted, and so is a
    // plain file.
    EXPECT_TRUE(manager.copyFilesToCurrentDirectory(top / "Empty" / "Sub"));
    EXPECT_TRUE(manager.copyFilesToCurrentDirectory(top / "a.corvane_snd"));
}

TEST_F(FileManagerTest, PackAndUnpackAlwaysIntoTheTop) {
    bfs::path const zip = folder / "pack.corvane_snd_pack";
    // pack needs a selection first.
    EXPECT_FALSE(manager.pack(zip));
    EXPECT_EQ(manager.errorMessage(), "No file (or directory) selected.");
    ASSERT_TRUE(manager.select("Empty"));
    // Stderr is captured only to keep the test output quiet; its text is not checked for the empty
    // folder.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.pack(zip));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(manager.errorMessage(), "The directory is empty.");

    ASSERT_TRUE(manager.select("Sub"));
    ASSERT_TRUE(manager.pack(zip));
    ASSERT_TRUE(manager.select("b.corvane_snd"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(manager.pack(folder / "single.corvane_snd_pack"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "packing a file reports nothing";

    // The current directory moves into Empty and Sub is removed, so the unpack shows it restores
    // Sub under top and leaves Empty empty.
    ASSERT_TRUE(manager.changeDirectory("Empty"));
    bfs::remove_all(top / "Sub");
    ASSERT_TRUE(manager.unpack(zip));
    EXPECT_EQ(readFile(top / "Sub" / "inner.corvane_snd"), "inner");
    EXPECT_TRUE(bfs::is_empty(top / "Empty"));

    // The capture stays alive to the end of the test, covering the failing unpack and pack below.
    Platform::ScopedLogCapture log;
    // A file that is not an archive fails to unpack with its message.
    writeFile(folder / "broken.corvane_snd_pack", "not a zip");
    EXPECT_FALSE(manager.unpack(folder / "broken.corvane_snd_pack"));
    EXPECT_EQ(manager.errorMessage(), "Failed to unpack the file.");
    manager.changeDirectoryToTopDirectory();
    ASSERT_TRUE(manager.select("a.corvane_snd"));
    // Packing into a folder that does not exist fails with its own message.
    EXPECT_FALSE(manager.pack(folder / "no" / "such" / "folder.zip"));
    EXPECT_EQ(manager.errorMessage(), "Failed to pack the file.");
}

TEST_F(FileManagerTest, DirectoryTreeInPreOrder) {
    // A separate folder, so the listing sees only the directories made here.
    TestFolder tree;
    bfs::create_directories(tree / "a" / "b");
    bfs::create_directories(tree / "a" / "c");
    bfs::create_directories(tree / "d");
    writeFile(tree / "a" / "file", "f");
    // directoryList returns only directories in pre-order: the root as "." at depth 0, each folder
    // before its children, and a/file left out.
    FileManager::DirectoryTree list = FileManager::directoryList(tree.path());
    std::vector<std::pair<std::string, unsigned>> seen;
    for (auto const& item : list) {
        EXPECT_TRUE(item.isDirectory);
        seen.emplace_back(item.fullPath.lexically_relative(tree.path()).string(), item.depth);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, unsigned>>{{".", 0}, {"a", 1}, {"a/b", 2}, {"a/c", 2}, {"d", 1}}));

    FileManager::DirectoryTree withFiles;
    // With starting depth 1 the root itself is not added and files are kept: a, a/b, a/c, a/file,
    // d, five entries with the file at index 3.
    Lumora::traverseDirectory(withFiles, tree.path(), 1, false);
    ASSERT_EQ(withFiles.size(), 5u);
    EXPECT_EQ(withFiles[3].fullPath, tree / "a" / "file");
    EXPECT_FALSE(withFiles[3].isDirectory);
}

// A link back to a folder that holds it (a musician's shortcut to the top) is listed once, not
// entered: following it listed the tree again at every level, and two such links never ended.
TEST_F(FileManagerTest, ALinkBackUpTheTreeIsListedButNotEntered) {
    // The link is relative to Sub, so it leads to top; it appears once at depth 2 and nothing
    // under it is listed.
    bfs::create_directory_symlink("..", top / "Sub" / "Up");
    std::vector<std::pair<std::string, unsigned>> seen;
    for (auto const& item : manager.directoryListUnderTopDirectory())
        seen.emplace_back(item.fullPath.lexically_relative(top).string(), item.depth);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, unsigned>>{
                        {".", 0}, {"Empty", 1}, {"Sub", 1}, {"Sub/Up", 2}}));
}
