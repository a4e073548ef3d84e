/*
 * Joins up to three FileManager trees (factory, user and programmed presets) into one browser
 * whose top is a virtual level listing each tree in use by name. currentChild_ is null at that
 * level and otherwise names the tree being browsed; the public operations lock one recursive
 * mutex, delegate to that child and refuse at the virtual top. Entries are described as Items
 * carrying their kind and per-entry permissions, with loading, copying and packing allowed only
 * for files whose extension matches the document extension. Positions are written as
 * "Name:relative/path", the observer hears of directory changes, copiedPath_ follows renames and
 * removals, and playing_ follows renames.
 */
#include "engine/documents/PresetDocFileManager.h"

#include "engine/files/FileSystem.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>

namespace Lumora {

namespace bfs = boost::filesystem;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

// Strips tabs, carriage returns and newlines from both ends but keeps spaces, so a stem may begin
// or end with a space.
std::string trimmedStem(std::string stem) {
    boost::algorithm::trim_if(stem, boost::algorithm::is_any_of("\t\r\n"));
    return stem;
}

std::string trimmedExtension(std::string extension) {
    // Also strips spaces and dots, so boost's ".pd" becomes "pd", the form compared with
    // fileExtension_.
    boost::algorithm::trim_if(extension, boost::algorithm::is_any_of(" \t\r\n."));
    return extension;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Item

PresetDocFileManager::Item::Item(boost::filesystem::path fullPath, Type type, std::string stem, std::string extension,
                                 bool canLoad, bool canRename, bool canRemove, bool canCopy, bool canPack,
                                 bool canMove, bool canDuplicate)
    : path_(std::move(fullPath)),
      type_(type),
      stem_(trimmedStem(std::move(stem))),
      extension_(trimmedExtension(std::move(extension))),
      canLoad_(canLoad),
      canRename_(canRename),
      canRemove_(canRemove),
      canCopy_(canCopy),
      canPack_(canPack),
      canMove_(canMove),
      canDuplicate_(canDuplicate) {}

// Compares kind, stem and extension only: path and permissions are ignored, so same-named entries
// in different folders compare equal.
bool PresetDocFileManager::Item::operator==(Item const& other) const {
    return type_ == other.type_ && stem_ == other.stem_ && extension_ == other.extension_;
}

std::string const& PresetDocFileManager::Item::stem() const {
    // A static empty string keeps the returned reference valid for an Empty item.
    static std::string const empty;
    return type_ == Empty ? empty : stem_;
}

std::string PresetDocFileManager::Item::name() const {
    if (type_ == Empty)
        return "";
    // Stem "song" with extension "pd" gives "song.pd"; a folder, which has no extension, gives its
    // stem alone.
    return extension_.empty() ? stem_ : stem_ + "." + extension_;
}

// Resets every field by assigning a default-constructed Item.
void PresetDocFileManager::Item::clear() {
    *this = Item();
}

PresetDocFileManager::Item makeVirtualItem(std::string const& childName) {
    // A tree as shown at the virtual top: no path, the tree's name as stem, and every permission
    // false.
    return PresetDocFileManager::Item({}, PresetDocFileManager::Item::ChildRoot, childName, "", false, false, false,
                                      false, false, false, false);
}

// ---------------------------------------------------------------------------------------------
// Children

PresetDocFileManager::ChildPresetDocFileManager::ChildPresetDocFileManager(std::string name,
                                                                         PresetDocFileManager& owner,
                                                                         path topDirectory)
    : FileManager(std::move(name), std::move(topDirectory)), owner_(&owner) {}

// A tree that shares the virtual top may always go up, since from its own top the step leads to
// the virtual top.
bool PresetDocFileManager::ChildPresetDocFileManager::canChangeDirectoryToParentDirectory() const {
    return soleChild_ ? FileManager::canChangeDirectoryToParentDirectory() : true;
}

bool PresetDocFileManager::ChildPresetDocFileManager::changeDirectoryToParentDirectory() {
    // A sole tree has no virtual top above it: its top is as high as one goes.
    if (soleChild_ || !isInTopDirectory())
        return FileManager::changeDirectoryToParentDirectory();
    // At the top of a shared tree the step leaves the tree: its selection is dropped, and
    // goToVirtualTop locks the owner's mutex again from inside the owner's own locked call, which
    // the recursive mutex allows.
    unselect();
    owner_->goToVirtualTop();
    return true;
}

PresetDocFileManager::FactoryPresetDocFileManager::FactoryPresetDocFileManager(PresetDocFileManager& owner,
                                                                             path topDirectory)
    : ChildPresetDocFileManager("Factory", owner, std::move(topDirectory)) {}

PresetDocFileManager::UserPresetDocFileManager::UserPresetDocFileManager(PresetDocFileManager& owner,
                                                                       path topDirectory)
    : ChildPresetDocFileManager("User", owner, std::move(topDirectory)) {}

PresetDocFileManager::ProgrammedPresetDocFileManager::ProgrammedPresetDocFileManager(PresetDocFileManager& owner,
                                                                                   path topDirectory)
    : ChildPresetDocFileManager("Program", owner, std::move(topDirectory)) {}

bool PresetDocFileManager::ProgrammedPresetDocFileManager::canPaste(path const& source) const {
    // Any source that is not a folder is accepted; the base class's checks are not consulted in
    // this tree.
    return !filesystem::is_directory(source);
}

// ---------------------------------------------------------------------------------------------
// Construction

PresetDocFileManager::PresetDocFileManager(Config const& config, PresetDocFileManagerObserver* observer)
    : observer_(observer),
      serializer_(config.serializer),
      serializeWhat_(config.serializeWhat),
      name_(config.name),
      fileExtension_(config.fileExtension),
      factory_(*this, config.pathConfig.factoryDirectory),
      user_(*this, config.pathConfig.userDirectory),
      program_(*this, config.pathConfig.programDirectory) {
    // Trees are gathered in the order factory, user, program, and one with an empty top directory
    // (isNull) is left out, so children_ holds only trees in use.
    for (ChildPresetDocFileManager* child : {static_cast<ChildPresetDocFileManager*>(&factory_),
                                             static_cast<ChildPresetDocFileManager*>(&user_),
                                             static_cast<ChildPresetDocFileManager*>(&program_)}) {
        if (!child->isNull())
            children_.push_back(child);
    }
    // With a single tree there is no virtual top: it becomes the sole child, whose parent step
    // then stops at its own top, and browsing starts in it.
    if (children_.size() == 1) {
        children_.front()->setSoleChild(true);
        currentChild_ = children_.front();
    }
}

std::string PresetDocFileManager::name() const { return name_; }
std::string PresetDocFileManager::fileExtension() const { return fileExtension_; }
// For fileExtension_ "pd" this gives "pd_pack".
std::string PresetDocFileManager::pack_file_extension() const { return fileExtension_ + "_pack"; }

bool PresetDocFileManager::inUse(ChildPresetDocFileManager const& child) const {
    // Matches by address, so only the member trees themselves are found.
    return std::find(children_.begin(), children_.end(), &child) != children_.end();
}

PresetDocFileManager::ChildPresetDocFileManager* PresetDocFileManager::childNamed(std::string const& name) const {
    // Returns the first tree in use whose name ("Factory", "User" or "Program") equals the text; a
    // tree left out of children_ is never found.
    for (ChildPresetDocFileManager* child : children_) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

void PresetDocFileManager::goToVirtualTop() {
    // Clearing the top-level selection keeps a stale tree name from showing as selected at the
    // virtual top.
    Lock guard(lock_);
    topLevelSelection_.clear();
    currentChild_ = nullptr;
}

bool PresetDocFileManager::isInVirtualTop() const {
    Lock guard(lock_);
    return currentChild_ == nullptr;
}

// ---------------------------------------------------------------------------------------------
// Listing and selection

std::vector<PresetDocFileManager::Item> PresetDocFileManager::itemList(bool presetsOnly) const {
    Lock guard(lock_);
    std::vector<Item> items;
    // At the virtual top, one ChildRoot item per tree in use, in children_ order.
    if (!currentChild_) {
        for (ChildPresetDocFileManager const* child : children_)
            items.push_back(makeVirtualItem(child->name()));
        return items;
    }
    // Inside a tree, each entry the child lists, filtered by fileExtension_ when presetsOnly is
    // set, is rebuilt as an Item from the disk.
    for (std::string const& entry : currentChild_->fileList(presetsOnly ? fileExtension_ : ""))
        items.push_back(pathToItem(currentChild_, entry));
    return items;
}

PresetDocFileManager::Item PresetDocFileManager::pathToItem(ChildPresetDocFileManager const* child,
                                                            path const& entry) const {
    // A missing tree, an empty path or a path no longer on disk gives a default Item.
    if (!child || entry.empty() || !filesystem::exists(entry))
        return Item();
    std::string const fileName = entry.filename().string();
    if (filesystem::is_directory(entry)) {
        // A folder can never be loaded; its other rights are the child's answers for its file
        // name.
        return Item(entry, Item::Directory, fileName, "", false, child->canRename(fileName),
                    child->canRemove(fileName), child->canCopy(fileName), child->canPack(fileName),
                    child->canMove(fileName), child->canDuplicate(fileName));
    }
    // For "/x/song.pd" with fileExtension_ "pd": extension "pd", so a Preset with stem "song";
    // "/x/notes.txt" becomes OtherFile and may not be loaded, copied or packed.
    std::string const extension = trimmedExtension(entry.extension().string());
    bool const preset = extension == fileExtension_;
    return Item(entry, preset ? Item::Preset : Item::OtherFile, entry.stem().string(), extension,
                preset && child->canLoad(fileName), child->canRename(fileName), child->canRemove(fileName),
                preset && child->canCopy(fileName), preset && child->canPack(fileName), child->canMove(fileName),
                child->canDuplicate(fileName));
}

PresetDocFileManager::Item PresetDocFileManager::selectedItem() const {
    Lock guard(lock_);
    // At the virtual top the stored tree item is returned; inside a tree the item is rebuilt from
    // the child's selection, so it reflects the disk at the time of the call.
    if (!currentChild_)
        return topLevelSelection_;
    return pathToItem(currentChild_, currentChild_->selectedPath());
}

bool PresetDocFileManager::select(Item const& item) {
    Lock guard(lock_);
    // Cleared first, so a failed selection leaves nothing selected at the virtual top.
    topLevelSelection_.clear();
    if (!currentChild_) {
        // At the virtual top the item is matched to a tree by its name.
        if (ChildPresetDocFileManager* child = childNamed(item.name())) {
            topLevelSelection_ = makeVirtualItem(child->name());
            return true;
        }
        return false;
    }
    // Items that stand for no entry in a tree clear the child's selection and fail.
    if (item.type() == Item::Empty || item.type() == Item::ChildRoot || item.type() == Item::Reserved) {
        currentChild_->unselect();
        return false;
    }
    // The child selects by stem and extension joined, looked up in its current directory.
    return currentChild_->select(item.name());
}

void PresetDocFileManager::unselect() {
    Lock guard(lock_);
    topLevelSelection_.clear();
    // Every tree's selection is cleared, not only the current one's, so returning to a tree starts
    // with nothing selected.
    for (ChildPresetDocFileManager* child : children_)
        child->unselect();
}

// ---------------------------------------------------------------------------------------------
// Permissions

bool PresetDocFileManager::canChangeDirectoryToParentDirectory() const {
    Lock guard(lock_);
    // These permissions are false at the virtual top and otherwise the current child's own answer.
    return currentChild_ && currentChild_->canChangeDirectoryToParentDirectory();
}

bool PresetDocFileManager::canSave() const {
    Lock guard(lock_);
    return currentChild_ && currentChild_->canSave();
}

bool PresetDocFileManager::canMakeDirectory() const {
    Lock guard(lock_);
    return currentChild_ && currentChild_->canMakeDirectory();
}

bool PresetDocFileManager::canRenameCurrentDirectory() const {
    Lock guard(lock_);
    return currentChild_ && currentChild_->canRenameCurrentDirectory();
}

bool PresetDocFileManager::canRename(std::string const& name) const {
    Lock guard(lock_);
    // Asked of the Item built for the entry, so the preset-only rules of pathToItem apply and an
    // entry not on disk gets the default Item's answer.
    return !name.empty() && currentChild_ && pathToItem(currentChild_, currentChild_->currentDirectory() / name).canRename();
}

bool PresetDocFileManager::canRemove(std::string const& name) const {
    Lock guard(lock_);
    return !name.empty() && currentChild_ && pathToItem(currentChild_, currentChild_->currentDirectory() / name).canRemove();
}

bool PresetDocFileManager::canPack(std::string const& name) const {
    Lock guard(lock_);
    return !name.empty() && currentChild_ && pathToItem(currentChild_, currentChild_->currentDirectory() / name).canPack();
}

bool PresetDocFileManager::canMove(std::string const& name) const {
    Lock guard(lock_);
    return !name.empty() && currentChild_ && pathToItem(currentChild_, currentChild_->currentDirectory() / name).canMove();
}

bool PresetDocFileManager::canDuplicate(std::string const& name) const {
    Lock guard(lock_);
    return !name.empty() && currentChild_
           && pathToItem(currentChild_, currentChild_->currentDirectory() / name).canDuplicate();
}

// ---------------------------------------------------------------------------------------------
// Navigation

void PresetDocFileManager::changeDirectoryToHomeDirectory() {
    Lock guard(lock_);
    // unselect and didChangeDirectory lock the same mutex again, which the recursive mutex allows.
    unselect();
    // Home is the sole tree when there is one, otherwise the virtual top; the tree's own current
    // directory is left as it was.
    currentChild_ = children_.size() == 1 ? children_.front() : nullptr;
    didChangeDirectory();
}

bool PresetDocFileManager::changeDirectoryToParentDirectory() {
    Lock guard(lock_);
    // The selection is dropped before the attempt, so even a refused step leaves nothing selected.
    unselect();
    if (!currentChild_ || !currentChild_->changeDirectoryToParentDirectory())
        return false;
    didChangeDirectory();
    return true;
}

bool PresetDocFileManager::changeDirectoryToSubDirectory(std::string const& name) {
    Lock guard(lock_);
    unselect();
    if (currentChild_) {
        if (!currentChild_->changeDirectoryToSubDirectory(name))
            return false;
    } else {
        // At the virtual top the name is a tree's name; entering a tree keeps the directory that
        // tree was last browsing.
        ChildPresetDocFileManager* child = childNamed(name);
        if (!child)
            return false;
        currentChild_ = child;
    }
    didChangeDirectory();
    return true;
}

bool PresetDocFileManager::changeDirectory(std::string const& directory) {
    Lock guard(lock_);
    // An empty text means home.
    if (directory.empty()) {
        changeDirectoryToHomeDirectory();
        didChangeDirectory();
        return true;
    }
    std::vector<std::string> pieces;
    // The text must be "Name:relative": "User:drums/kicks" enters drums/kicks under the User tree,
    // while "User:a:b" splits into three pieces and is refused.
    boost::algorithm::split(pieces, directory, boost::algorithm::is_any_of(":"));
    if (pieces.size() != 2)
        return false;
    ChildPresetDocFileManager* child = childNamed(pieces[0]);
    if (!child)
        return false;
    currentChild_ = child;
    // A relative part of "." means the tree's top directory.
    if (pieces[1] == ".")
        child->changeDirectoryToTopDirectory();
    else if (!child->changeDirectory(pieces[1]))
        return false;
    didChangeDirectory();
    return true;
}

std::string PresetDocFileManager::currentDirectory() const {
    Lock guard(lock_);
    if (!currentChild_)
        return "";
    path relative;
    try {
        // bfs::relative resolves the paths on disk and throws on failure; the fallback compares
        // the stored text only.
        relative = bfs::relative(currentChild_->currentDirectory(), currentChild_->topDirectory());
    } catch (bfs::filesystem_error const&) {
        relative = currentChild_->currentDirectory().lexically_relative(currentChild_->topDirectory());
    }
    std::string text = relative.generic_string();
    std::string result = currentChild_->name();
    result += ':';
    // At the top the relative part is "." or empty, so the result reads "User:."; below it, for
    // example, "User:drums".
    result += text.empty() ? std::string(".") : text;
    return result;
}

std::string PresetDocFileManager::directoryName() const {
    Lock guard(lock_);
    // The manager's own name is shown at the virtual top, and at the top of a sole tree.
    if (!currentChild_)
        return name_;
    if (currentChild_->isInTopDirectory())
        return children_.size() == 1 ? name_ : currentChild_->name();
    path const current = currentChild_->currentDirectory();
    // Walks back from the last element, skipping "." and empty ones, so a stored path ending in a
    // separator still yields its last folder name.
    for (auto it = current.end(); it != current.begin();) {
        --it;
        if (*it != "." && !it->empty())
            return it->string();
    }
    // Reached only when every element was skipped.
    return current.string();
}

void PresetDocFileManager::didChangeDirectory() {
    Lock guard(lock_);
    // The observer is optional and receives the position in the same "Name:relative" form that
    // changeDirectory accepts.
    if (observer_)
        observer_->didChangeDirectory(this, currentDirectory());
}

FileManager::DirectoryTree PresetDocFileManager::directoryListUnderUserDirectory() const {
    Lock guard(lock_);
    // Empty when the user tree is not in use.
    if (!inUse(user_))
        return {};
    return user_.directoryListUnderTopDirectory();
}

// ---------------------------------------------------------------------------------------------
// Entry operations

bool PresetDocFileManager::fileExistCheckForSaving(std::string const& name) const {
    // Example: the name "a/b" asks about "a-b.pd" in the current directory.
    Lock guard(lock_);
    // Asked with the name that saving will write, so a name with invalid characters cannot
    // replace an existing document without the question being asked.
    return currentChild_
           && currentChild_->isExistInCurrentDirectory(FileManager::convertValidPath(name + "." + fileExtension_));
}

bool PresetDocFileManager::rename(std::string const& newName) {
    Lock guard(lock_);
    if (!currentChild_)
        return false;
    path const before = currentChild_->selectedPath();
    // Presets are renamed by stem: for newName "lead" the file becomes "lead.pd", keeping the
    // extension; folders and other files take the name as given.
    bool const preset = selectedItem().isPreset();
    if (!currentChild_->rename(preset ? newName + "." + fileExtension_ : newName))
        return false;
    // The playing document follows its file to the new name.
    if (playing_ == before)
        playing_ = currentChild_->selectedPath();
    // A copy source that no longer exists under its old path is forgotten.
    if (!copiedPath_.empty() && copiedPath_ == before)
        copiedPath_.clear();
    return true;
}

bool PresetDocFileManager::remove() {
    Lock guard(lock_);
    if (!currentChild_)
        return false;
    path const removed = currentChild_->selectedPath();
    if (!currentChild_->remove())
        return false;
    // Forgets the copy source if it was the removed entry.
    if (!copiedPath_.empty() && copiedPath_ == removed)
        copiedPath_.clear();
    // Clears every tree's selection and the top-level one.
    unselect();
    return true;
}

bool PresetDocFileManager::makeDirectory(std::string const& name) {
    Lock guard(lock_);
    return currentChild_ && currentChild_->makeDirectory(name);
}

bool PresetDocFileManager::renameCurrentDirectory(std::string const& name) {
    Lock guard(lock_);
    if (!currentChild_ || !currentChild_->renameCurrentDirectory(name))
        return false;
    // The place now has another name: whoever remembers it must learn the new one.
    didChangeDirectory();
    return true;
}

bool PresetDocFileManager::copy() {
    Lock guard(lock_);
    if (!currentChild_)
        return false;
    // Copy only records the path, and only for folders and presets; nothing is written until
    // paste.
    Item const item = pathToItem(currentChild_, currentChild_->selectedPath());
    if (!item.isDirectory() && !item.isPreset())
        return false;
    copiedPath_ = item.path();
    return true;
}

bool PresetDocFileManager::paste() {
    Lock guard(lock_);
    // The child's canPaste decides first, so the programmed tree's rule for folders applies there.
    if (!currentChild_ || !currentChild_->canPaste(copiedPath_))
        return false;
    // The source is classified again at paste time, since it may have changed on disk after copy.
    Item const item = pathToItem(currentChild_, copiedPath_);
    if (!item.isDirectory() && !item.isPreset())
        return false;
    // A copy that did not happen is not reported as done.
    if (!currentChild_->copyFilesToCurrentDirectory(copiedPath_)) {
        currentChild_->reportFailure("Failed to paste the file.");
        return false;
    }
    return true;
}

bool PresetDocFileManager::pack(path const& zipPath) {
    Lock guard(lock_);
    if (!currentChild_)
        return false;
    Item const item = selectedItem();
    if (!item.isPreset() && !item.isDirectory())
        return false;
    // The child packs its own selection, the same entry selectedItem described.
    return currentChild_->pack(zipPath);
}

bool PresetDocFileManager::unpack(path const& zipPath) {
    Lock guard(lock_);
    // Packs always unpack into the user tree's top directory, whichever tree is current, and not
    // at all when the user tree is not in use.
    return inUse(user_) && user_.unpack(zipPath);
}

std::string PresetDocFileManager::errorMessage() const {
    Lock guard(lock_);
    // At the virtual top there is no child message, so the text is empty.
    return currentChild_ ? currentChild_->errorMessage() : std::string();
}

} // namespace Lumora
