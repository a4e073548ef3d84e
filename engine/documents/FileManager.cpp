/*
 * Browses one directory tree on disk: a top directory fixed at construction, a current directory
 * that moves only inside it, and one selected entry. Names from callers pass through
 * convertValidPath and isPlainEntryName, and destinations that could leave the tree are resolved
 * through links by liesInsideTree before anything is written or entered. Each operation asks the
 * matching can... permission first, so a subclass narrows what is allowed by overriding only
 * those. Failures leave an English text in errorMessage_, and changing directory drops the
 * selection. The free helpers list a tree depth first without entering folders reached through
 * links back to a folder above them.
 */
#include "engine/documents/FileManager.h"

#include "engine/files/FileSystem.h"
#include "engine/zip/Zip.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace Lumora {

namespace bfs = boost::filesystem;

namespace {

// Bytes 0x00-0x1F and 0x7F count; the cast to unsigned char keeps bytes of 0x80 and above, as in
// UTF-8 sequences, from reading as negative, so they are allowed.
bool isControlCharacter(char c) {
    unsigned char const byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Without trailing separators, so that the top compares equal, element by element, with the
// parent of any directory below it.
FileManager::path withoutTrailingSeparators(FileManager::path const& directory) {
    // For example "/data/presets/" becomes "/data/presets"; the size check keeps a lone "/" as it
    // is.
    std::string text = directory.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Whether a is b or lies below it; a place that cannot be resolved counts as lying there.
bool lies(FileManager::path const& a, FileManager::path const& b) {
    try {
        // When isDescendant throws a filesystem_error the answer becomes true, so canPaste refuses
        // a folder whose place cannot be resolved.
        return filesystem::isDescendant(a, b);
    } catch (bfs::filesystem_error const&) {
        return true;
    }
}

// A folder as the system knows it, whatever path (or link) leads to it.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    // Two paths are the same folder when both device and inode match, as when one is a link to the
    // other.
    bool operator==(FolderIdentity const& other) const { return device == other.device && inode == other.inode; }
};

std::optional<FolderIdentity> folderIdentity(FileManager::path const& folder) {
    // stat follows links, so a link to a folder yields the target folder's identity; a failing
    // stat yields nullopt.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
}

// A folder reached through a link that leads back to one of the folders that hold it is listed
// but not entered: entering it would list the same tree again and again, as deep as the system
// follows links, and with two such links the listing would never end.
void traverseBelow(FileManager::DirectoryTree& list, FileManager::path const& directory, std::uint32_t depth,
                   bool directoriesOnly, std::vector<FolderIdentity>& enclosing) {
    // Each entry is listed at the given depth; plain files are pushed only when directoriesOnly is
    // false.
    for (std::string const& entry : filesystem::fileList(directory, "")) {
        if (!filesystem::is_directory(entry)) {
            if (!directoriesOnly)
                list.push_back({entry, depth, false});
            continue;
        }
        // A folder is always listed, even when it will not be entered.
        list.push_back({entry, depth, true});
        auto const identity = folderIdentity(entry);
        // A folder whose identity cannot be read is listed but not entered, as is one whose
        // identity is already on the enclosing stack.
        if (!identity || std::find(enclosing.begin(), enclosing.end(), *identity) != enclosing.end())
            continue;
        // enclosing holds the identities of the folders from the start of the listing down to this
        // one; pushing before the recursion and popping after it keeps sibling folders from seeing
        // each other as enclosing ones.
        enclosing.push_back(*identity);
        traverseBelow(list, entry, depth + 1, directoriesOnly, enclosing);
        enclosing.pop_back();
    }
}

} // namespace

// topDirectory_ is normalized before currentDirectory_ copies it, so the two compare equal and
// isInTopDirectory starts true; members initialize in declaration order, which puts topDirectory_
// before currentDirectory_.
FileManager::FileManager(std::string name, path topDirectory)
    : name_(std::move(name)),
      topDirectory_(withoutTrailingSeparators(topDirectory)),
      currentDirectory_(topDirectory_) {}

FileManager::~FileManager() = default;

std::string const& FileManager::invalidCharactersForPath() {
    // Built once on first call and shared by every caller.
    static std::string const characters = "\\/:*?\"'<>|";
    return characters;
}

bool FileManager::isContainingInvalidCharactersForPath(std::string const& name) {
    // True when any of the ten characters or any control byte appears; an empty name holds neither
    // and so answers false.
    return name.find_first_of(invalidCharactersForPath()) != std::string::npos
           || std::any_of(name.begin(), name.end(), isControlCharacter);
}

std::string FileManager::convertValidPath(std::string const& name) {
    // Works on a copy, character by character: "My:Song/1" becomes "My-Song-1". Dots are
    // untouched, so "", "." and ".." come back unchanged and callers still need isPlainEntryName.
    std::string valid = name;
    for (char& c : valid) {
        if (invalidCharactersForPath().find(c) != std::string::npos || isControlCharacter(c))
            c = '-';
    }
    return valid;
}

FileManager::DirectoryTree FileManager::directoryList(path const& directory) {
    DirectoryTree list;
    // The directory itself leads at depth 0, followed by only the folders below it from depth 1.
    list.push_back({directory, 0, true});
    traverseDirectory(list, directory, 1, true);
    return list;
}

void traverseDirectory(FileManager::DirectoryTree& list, FileManager::path const& directory, std::uint32_t depth,
                       bool directoriesOnly) {
    // The starting folder goes on the stack first, so a link below it that leads back to it is
    // listed but not entered.
    std::vector<FolderIdentity> enclosing;
    if (auto const identity = folderIdentity(directory))
        enclosing.push_back(*identity);
    traverseBelow(list, directory, depth, directoriesOnly, enclosing);
}

bool FileManager::isPlainEntryName(std::string const& name) {
    // The NUL test matters because the name later reaches the system as a C string, where a NUL
    // would end it early.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos;
}

// The top must resolve fully (canonical), while the candidate may end in parts that do not exist
// yet (weakly_canonical), as when saving a new file; any resolution error counts as outside.
bool FileManager::liesInsideTree(path const& candidate) const {
    boost::system::error_code ec;
    path const top = bfs::canonical(topDirectory_, ec);
    if (ec)
        return false;
    path const resolved = bfs::weakly_canonical(candidate, ec);
    if (ec)
        return false;
    // Compares element by element, not as text: with top /data/presets, /data/presets/a passes,
    // /data/presetsOld fails at its last element, and /data/presets/a/../.. resolves to /data and
    // runs out before the top does.
    auto r = resolved.begin();
    for (auto t = top.begin(); t != top.end(); ++t, ++r) {
        if (r == resolved.end() || *r != *t)
            return false;
    }
    // Reaching the end of the top means the candidate is the top or lies below it.
    return true;
}

std::string FileManager::name() const { return name_; }
bool FileManager::isNull() const { return topDirectory_.empty(); }
FileManager::path FileManager::topDirectory() const { return topDirectory_; }
FileManager::path FileManager::currentDirectory() const { return currentDirectory_; }
bool FileManager::isInTopDirectory() const { return currentDirectory_ == topDirectory_; }

FileManager::DirectoryTree FileManager::directoryListUnderTopDirectory() const {
    return directoryList(topDirectory());
}

FileManager::DirectoryTree FileManager::directoryListUnderCurrentDirectory() const {
    return directoryList(currentDirectory());
}

FileManager::path FileManager::selectedPath() const { return selectedPath_; }

bool FileManager::isSelectedFileExist() const {
    // The empty test comes first, so exists is never asked about an empty path.
    return !selectedPath_.empty() && filesystem::exists(selectedPath_);
}

bool FileManager::isExistInCurrentDirectory(std::string const& name) const {
    // A name that is not plain is answered false without touching the disk.
    return isPlainEntryName(name) && filesystem::exists(currentDirectory() / name);
}

std::vector<std::string> FileManager::fileList(std::string const& extension) const {
    return filesystem::fileList(currentDirectory(), extension);
}

bool FileManager::select(std::string const& name) {
    // Only an existing entry directly in the current directory can be selected; any other name
    // clears the selection and returns false.
    if (isPlainEntryName(name)) {
        path const candidate = currentDirectory() / name;
        if (filesystem::exists(candidate)) {
            selectedPath_ = candidate;
            return true;
        }
    }
    unselect();
    return false;
}

bool FileManager::select(unsigned index, std::string const& extension) {
    std::vector<std::string> const list = fileList(extension);
    if (index < list.size()) {
        // The listed entry is stored as given, the same form next() and previous() search for.
        selectedPath_ = list[index];
        return true;
    }
    unselect();
    return false;
}

void FileManager::unselect() { selectedPath_.clear(); }

bool FileManager::next(std::string const& extension) {
    std::vector<std::string> const list = fileList(extension);
    if (list.empty()) {
        unselect();
        return false;
    }
    // The selection is found by comparing each listed entry as a path.
    auto found = std::find_if(list.begin(), list.end(), [&](std::string const& entry) { return path(entry) == selectedPath_; });
    // Wraps round: with entries a, b, c, a selection on c moves to a, and a selection missing from
    // the list, or none, also moves to a.
    if (found == list.end() || found + 1 == list.end())
        selectedPath_ = list.front();
    else
        selectedPath_ = *(found + 1);
    return true;
}

bool FileManager::previous(std::string const& extension) {
    std::vector<std::string> const list = fileList(extension);
    if (list.empty()) {
        unselect();
        return false;
    }
    auto found = std::find_if(list.begin(), list.end(), [&](std::string const& entry) { return path(entry) == selectedPath_; });
    // With a, b, c: a moves to c and c to b, while a selection missing from the list falls to a,
    // the first entry, not the last.
    if (found == list.end())
        selectedPath_ = list.front();
    else if (found == list.begin())
        selectedPath_ = list.back();
    else
        selectedPath_ = *(found - 1);
    return true;
}

// Stepping up stops at the top, which keeps the current directory inside the tree.
bool FileManager::canChangeDirectoryToParentDirectory() const { return !isInTopDirectory(); }
// These permissions always allow; a subclass refuses by overriding them.
bool FileManager::canChangeDirectoryToSubDirectory() const { return true; }
bool FileManager::canSave() const { return true; }
bool FileManager::canMakeDirectory() const { return true; }

bool FileManager::canPaste(path const& source) const {
    // Refused when the source is gone or an entry with its file name already exists here, so
    // pasting never replaces anything.
    if (!filesystem::exists(source) || filesystem::exists(currentDirectory() / source.filename()))
        return false;
    // A folder pasted into itself, or below itself, would copy its own copy again and again.
    return !filesystem::is_directory(source) || !lies(currentDirectory(), source);
}

bool FileManager::canUnpackIntoTopDirectory() const { return true; }

bool FileManager::canLoad(std::string const& name) const {
    // Only a regular file can be loaded; a folder of that name answers false.
    return isPlainEntryName(name) && filesystem::is_regular_file(currentDirectory() / name);
}

bool FileManager::canRename(std::string const& name) const {
    // Existence under a plain name is the rule that the remove, copy, pack, move and duplicate
    // permissions reuse below.
    return isPlainEntryName(name) && filesystem::exists(currentDirectory() / name);
}

// The FileManager:: qualification calls this class's canRename directly, so a subclass overriding
// canRename does not change these five.
bool FileManager::canRemove(std::string const& name) const { return FileManager::canRename(name); }
bool FileManager::canCopy(std::string const& name) const { return FileManager::canRename(name); }
bool FileManager::canPack(std::string const& name) const { return FileManager::canRename(name); }
bool FileManager::canMove(std::string const& name) const { return FileManager::canRename(name); }
bool FileManager::canDuplicate(std::string const& name) const { return FileManager::canRename(name); }

void FileManager::changeDirectoryToTopDirectory() {
    // Goes to the top at once, without asking any permission.
    currentDirectory_ = topDirectory();
    unselect();
}

bool FileManager::changeDirectoryToParentDirectory() {
    // Both the overridable permission and the position are checked, so an override that allows the
    // step at the top still cannot go above the top.
    if (!canChangeDirectoryToParentDirectory() || isInTopDirectory())
        return false;
    currentDirectory_ = currentDirectory_.parent_path();
    unselect();
    return true;
}

bool FileManager::changeDirectoryToSubDirectory(std::string const& name) {
    // The name must be a single entry so the candidate is a direct child; liesInsideTree then
    // refuses a child that is a link leading outside the tree.
    if (!canChangeDirectoryToSubDirectory() || !isPlainEntryName(name))
        return false;
    path const candidate = currentDirectory() / name;
    if (!filesystem::is_directory(candidate) || !liesInsideTree(candidate))
        return false;
    currentDirectory_ = candidate;
    unselect();
    return true;
}

bool FileManager::changeDirectory(path const& relativePath) {
    // Stored or typed text: a root, a ".." or a NUL (which would cut the path short on disk) is
    // refused; "." and empty components are dropped.
    if (relativePath.has_root_path() || relativePath.string().find('\0') != std::string::npos)
        return false;
    // Components are appended to the top one by one: "a/./b" and "a//b" both give top/a/b,
    // "a/../b" is refused, and an empty path leaves the top itself.
    path candidate = topDirectory();
    for (path const& component : relativePath) {
        std::string const text = component.string();
        if (text == "..")
            return false;
        if (text.empty() || text == ".")
            continue;
        candidate /= component;
    }
    // The final check resolves links, so a path of plain components that passes through a link
    // leading out is still refused.
    if (!filesystem::is_directory(candidate) || !liesInsideTree(candidate))
        return false;
    currentDirectory_ = candidate;
    unselect();
    return true;
}

std::pair<bool, std::string> FileManager::load() {
    errorMessage_.clear();
    // canLoad is asked with the file name only, which it looks up in the current directory.
    if (!canLoad(selectedPath().filename().string())) {
        errorMessage_ = "The selected file can not be load.";
        return {false, ""};
    }
    if (selectedPath().empty()) {
        errorMessage_ = "No file selected.";
        return {false, ""};
    }
    return filesystem::readTextFromFile(selectedPath(), true);
}

bool FileManager::save(std::string const& name, std::string const& text) {
    errorMessage_.clear();
    if (!canSave()) {
        errorMessage_ = "It can not be saved here.";
        return false;
    }
    // Example: "Verse 1?" is written as "Verse 1-" in the current directory.
    std::string const valid = convertValidPath(name);
    path const target = currentDirectory() / valid;
    // The conditions are asked in order, so writing happens only once the name is plain and the
    // target lies inside the tree.
    if (!isPlainEntryName(valid) || !liesInsideTree(target) || !filesystem::writeTextToFile(target, text, true)) {
        errorMessage_ = "Failed to save.";
        return false;
    }
    // Selecting by file name leaves the new file selected for the caller.
    select(target.filename().string());
    return true;
}

bool FileManager::rename(std::string const& newName) {
    if (selectedPath().empty()) {
        errorMessage_ = "No file (or directory) selected.";
        return false;
    }
    if (!canRename(selectedPath().filename().string())) {
        errorMessage_ = "The selected file (or directory) can not be renamed.";
        return false;
    }
    std::string const valid = convertValidPath(newName);
    // The new name stays in the selected entry's own folder; only the last element changes.
    path const target = selectedPath().parent_path() / valid;
    if (!isPlainEntryName(valid) || !filesystem::rename(selectedPath(), target)) {
        errorMessage_ = "Failed to rename file (or directory).";
        return false;
    }
    errorMessage_.clear();
    // The selection follows the entry to its new name.
    selectedPath_ = target;
    return true;
}

bool FileManager::remove() {
    if (!canRemove(selectedPath().filename().string())) {
        errorMessage_ = "The selected file (or directory) can not be deleted.";
        return false;
    }
    if (selectedPath().empty()) {
        errorMessage_ = "No file (or directory) selected.";
        return false;
    }
    if (!filesystem::removeDirectory(selectedPath())) {
        errorMessage_ = "Failed to delete the file (or directory).";
        return false;
    }
    errorMessage_.clear();
    // The deleted entry cannot stay selected.
    unselect();
    return true;
}

bool FileManager::makeDirectory(std::string const& name) {
    errorMessage_.clear();
    if (!canMakeDirectory()) {
        errorMessage_ = "No directory can be created in this directory.";
        return false;
    }
    std::string const valid = convertValidPath(name);
    path const target = currentDirectory() / valid;
    if (!isPlainEntryName(valid)) {
        errorMessage_ = "Failed to create the directory.";
        return false;
    }
    // Any existing entry of that name, file or folder, is refused with this message before
    // creation is tried.
    if (filesystem::exists(target)) {
        errorMessage_ = "There is a directory with the same name.";
        return false;
    }
    if (!filesystem::createDirectory(target)) {
        errorMessage_ = "Failed to create the directory.";
        return false;
    }
    // The new folder becomes the selection.
    select(target.filename().string());
    return true;
}

bool FileManager::copyFilesToCurrentDirectory(path const& source) {
    // The source's own file name must also be plain, since it becomes the name of the copy.
    if (!canPaste(source) || !isPlainEntryName(source.filename().string())) {
        errorMessage_ = "Copied file can not be pasted into this directory.\n" + currentDirectory().string();
        return false;
    }
    errorMessage_.clear();
    // The copy keeps the source's file name inside the current directory; canPaste has already
    // checked that nothing of that name is here.
    path const destination = currentDirectory() / source.filename();
    // The copy's result is returned as is; no error message is set here when it fails.
    if (filesystem::is_directory(source))
        return filesystem::copyDirectory(source, destination);
    return filesystem::copyFile(source, destination);
}

bool FileManager::pack(path const& zipPath) {
    errorMessage_.clear();
    if (!isSelectedFileExist()) {
        errorMessage_ = "No file (or directory) selected.";
        return false;
    }
    // Only a folder can be empty; asking it of a file would log an error for an ordinary send.
    if (filesystem::is_directory(selectedPath()) && filesystem::isEmptyDirectory(selectedPath())) {
        errorMessage_ = "The directory is empty.";
        return false;
    }
    // The archive is made from the selected entry, file or folder, and written to zipPath.
    if (!Lumora::zip(selectedPath().c_str(), zipPath.c_str())) {
        errorMessage_ = "Failed to pack the file.";
        return false;
    }
    return true;
}

bool FileManager::unpack(path const& zipPath) {
    errorMessage_.clear();
    if (!canUnpackIntoTopDirectory()) {
        errorMessage_ = "The file can not be unpacked into this directory.\n" + topDirectory().string();
        return false;
    }
    // Unpacking always targets the top directory, whatever the current directory is.
    if (!Lumora::unzip(zipPath.c_str(), topDirectory().c_str())) {
        errorMessage_ = "Failed to unpack the file.";
        return false;
    }
    return true;
}

// At the top there is no parent inside the tree, so renaming is refused there.
bool FileManager::canRenameCurrentDirectory() const { return !isInTopDirectory(); }

bool FileManager::renameCurrentDirectory(std::string const& name) {
    if (!canRenameCurrentDirectory()) {
        errorMessage_ = "The directory names can not be changed.";
        return false;
    }
    std::string const valid = convertValidPath(name);
    // The new name stays beside the current directory, in its parent.
    path const target = currentDirectory().parent_path() / valid;
    if (!isPlainEntryName(valid)) {
        errorMessage_ = "Failed to rename the directory.";
        return false;
    }
    if (filesystem::exists(target)) {
        errorMessage_ = "There is a directory with the same name.";
        return false;
    }
    if (!filesystem::rename(currentDirectory(), target)) {
        errorMessage_ = "Failed to rename the directory.";
        return false;
    }
    errorMessage_.clear();
    // The current directory follows its new name, and the old selection, which lay under the old
    // name, is dropped.
    currentDirectory_ = target;
    unselect();
    return true;
}

std::string FileManager::errorMessage() const { return errorMessage_; }

} // namespace Lumora
