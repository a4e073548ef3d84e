// Moving documents between disk and the engine: loading, stepping, saving, resetting, the
// in-memory backup and the flat preset lists of the Factory and Program tops.
#include "engine/documents/PresetDocFileManager.h"

#include "engine/files/FileSystem.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace Lumora {

using Lock = std::lock_guard<std::recursive_mutex>;

SerializeWhat PresetDocFileManager::serializeWhat() const {
    Lock guard(lock_);
    return serializeWhat_;
}

void PresetDocFileManager::setSerializeWhat(SerializeWhat what) {
    Lock guard(lock_);
    serializeWhat_ = what;
}

std::string PresetDocFileManager::presetName() const {
    Lock guard(lock_);
    return presetName_;
}

void PresetDocFileManager::setPresetName(std::string const& name) {
    Lock guard(lock_);
    presetName_ = name;
}

// Resets the engine through the serializer when there is one; clearing the playing document makes
// a later step start from the browser's selection instead.
void PresetDocFileManager::initialize() {
    Lock guard(lock_);
    if (serializer_)
        serializer_->initialize(serializeWhat_, SerializeWhere::Document);
    presetName_ = "initialized";
    playing_.clear();
}

// Needs a tree in use, a serializer and a selected preset. The name and playing document change
// only when both the read and the deserialization succeed; on any failure they keep their previous
// values.
bool PresetDocFileManager::load() {
    Lock guard(lock_);
    if (!currentChild_ || !serializer_)
        return false;
    Item const item = selectedItem();
    if (!item.isPreset())
        return false;
    auto const [read, text] = currentChild_->load();
    if (!read || !serializer_->deserialize(serializeWhat_, text, SerializeWhere::Document))
        return false;
    presetName_ = item.stem();
    playing_ = item.path();
    return true;
}

// The match is purely lexical, with no disk access, and the first tree in children_ order that
// matches wins. With top /f, the document /f/a/x.lmp gives a/x.lmp and matches, /g/x gives ../g/x
// and is skipped, and /f itself gives "." and is also skipped.
PresetDocFileManager::ChildPresetDocFileManager* PresetDocFileManager::treeHolding(path const& document) const {
    for (ChildPresetDocFileManager* child : children_) {
        path const relative = document.lexically_relative(child->topDirectory());
        if (!relative.empty() && *relative.begin() != ".." && relative != ".")
            return child;
    }
    return nullptr;
}

// The browser goes to the folder of the document playing and selects it, so that a step starts
// there; the observer hears of the move as of any other.
void PresetDocFileManager::browseToPlayingDocument() {
    // A playing document that is unknown, outside every tree, or no longer a regular file leaves
    // the browser where it is.
    ChildPresetDocFileManager* child = playing_.empty() ? nullptr : treeHolding(playing_);
    if (child == nullptr || !filesystem::is_regular_file(playing_))
        return;
    // Already in the right tree with the file selected, so nothing moves and the observer hears
    // nothing.
    if (currentChild_ == child && child->selectedPath() == playing_)
        return;
    // The directory string is captured so the observer is told only when it actually changes.
    std::string const before = currentDirectory();
    // With top /u and playing /u/bass/x.lmp this gives "bass". A file directly at the top gives
    // ".", which is handled by the branch below.
    path const folder = playing_.parent_path().lexically_relative(child->topDirectory());
    unselect();
    currentChild_ = child;
    if (folder.empty() || folder == ".")
        child->changeDirectoryToTopDirectory();
    else if (!child->changeDirectory(folder))
        return;
    child->select(playing_.filename().string());
    if (currentDirectory() != before)
        didChangeDirectory();
}

// Stepping from the virtual top with nothing playing falls back to the Factory tree's top, when
// that tree is in use. The browser then moves by one entry filtered by the extension, and the new
// selection is loaded.
bool PresetDocFileManager::step(bool forward) {
    Lock guard(lock_);
    browseToPlayingDocument();
    if (!currentChild_) {
        if (!inUse(factory_))
            return false;
        unselect();
        currentChild_ = &factory_;
        didChangeDirectory();
    }
    bool const stepped = forward ? currentChild_->next(fileExtension_) : currentChild_->previous(fileExtension_);
    return stepped && load();
}

bool PresetDocFileManager::loadNext() { return step(true); }
bool PresetDocFileManager::loadPrevious() { return step(false); }

// With name "Pad" and extension "lmp" the file written is Pad.lmp. Afterwards the name and playing
// document are read back from the selection, not built from the argument.
bool PresetDocFileManager::save(std::string const& name) {
    Lock guard(lock_);
    if (!currentChild_ || !serializer_)
        return false;
    std::string const text = serializer_->serialize(serializeWhat_, SerializeWhere::Document);
    if (!currentChild_->save(name + "." + fileExtension_, text))
        return false;
    presetName_ = selectedItem().stem();
    playing_ = selectedItem().path();
    return true;
}

PresetDocFileManager::path PresetDocFileManager::playingDocument() const {
    Lock guard(lock_);
    return playing_;
}

void PresetDocFileManager::setPlayingDocument(path const& document) {
    Lock guard(lock_);
    // A document is accepted only when it lies inside a tree in use and exists as a regular file;
    // anything else makes it unknown.
    playing_ = treeHolding(document) && filesystem::is_regular_file(document) ? document : path();
}

// With tree "User" at top /u and playing /u/bass/x.lmp this gives "User:bass/x.lmp".
// generic_string keeps forward slashes on every platform, so stored states stay portable.
std::string PresetDocFileManager::playingDocumentString() const {
    Lock guard(lock_);
    ChildPresetDocFileManager const* child = playing_.empty() ? nullptr : treeHolding(playing_);
    if (child == nullptr)
        return {};
    return child->name() + ":" + playing_.lexically_relative(child->topDirectory()).generic_string();
}

void PresetDocFileManager::setPlayingDocumentString(std::string const& document) {
    Lock guard(lock_);
    // Cleared first, so every early return below leaves the document unknown.
    playing_.clear();
    std::size_t const colon = document.find(':');
    ChildPresetDocFileManager* child = colon == std::string::npos ? nullptr : childNamed(document.substr(0, colon));
    // Only the first colon splits the string. Normalizing turns "bass/../x.lmp" into "x.lmp", and
    // a result that is absolute or still starts with ".." is refused before the existence check in
    // setPlayingDocument.
    path const relative = path(document.substr(colon == std::string::npos ? 0 : colon + 1)).lexically_normal();
    if (child == nullptr || relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return;
    setPlayingDocument(child->topDirectory() / relative);
}

void PresetDocFileManager::findPlayingDocumentByName(std::string const& name) {
    Lock guard(lock_);
    playing_.clear();
    // A name containing '/' could reach another folder, so it is refused. A name "Pad" is looked
    // up as Pad.<extension> in the browser's current folder.
    if (!currentChild_ || name.empty() || name.find('/') != std::string::npos)
        return;
    path const document = currentChild_->currentDirectory() / (name + "." + fileExtension_);
    if (filesystem::is_regular_file(document))
        setPlayingDocument(document);
}

// Without a serializer the stored text is empty, so canRestore reports false.
void PresetDocFileManager::backup() {
    Lock guard(lock_);
    backupPresetName_ = presetName_;
    backupPlaying_ = playing_;
    backupText_ = serializer_ ? serializer_->serialize(serializeWhat_, SerializeWhere::Document) : std::string();
}

// The name and playing document are put back even when deserialization fails or there is no
// serializer; the result reports only the engine state.
bool PresetDocFileManager::restore() {
    Lock guard(lock_);
    presetName_ = backupPresetName_;
    playing_ = backupPlaying_;
    return serializer_ && serializer_->deserialize(serializeWhat_, backupText_, SerializeWhere::Document);
}

bool PresetDocFileManager::canRestore() const {
    Lock guard(lock_);
    return !backupText_.empty();
}

// Only the tree's top folder is listed, filtered by the extension. A tree not in use yields an
// empty list, so its indices are meaningless.
std::vector<PresetDocFileManager::Item> PresetDocFileManager::presetList(ChildPresetDocFileManager const& child) const {
    std::vector<Item> items;
    if (!inUse(child))
        return items;
    for (std::string const& entry : filesystem::fileList(child.topDirectory(), fileExtension_))
        items.push_back(pathToItem(&child, entry));
    return items;
}

std::vector<PresetDocFileManager::Item> PresetDocFileManager::factoryPrisetList() const {
    Lock guard(lock_);
    return presetList(factory_);
}

std::vector<PresetDocFileManager::Item> PresetDocFileManager::programList() const {
    Lock guard(lock_);
    return presetList(program_);
}

// The index always counts in the tree's top list, the one the host and program changes number.
// While the tree's browser is at its top this is its own selection and locked load; while it
// browses a sub-folder the entry is read directly, leaving the browser where it is.
bool PresetDocFileManager::loadByIndex(ChildPresetDocFileManager& child, unsigned index) {
    if (!inUse(child) || !serializer_)
        return false;
    bool const wasCurrent = currentChild_ == &child;
    std::pair<bool, std::string> read{false, ""};
    path loaded;
    // The selection is made by the index among the entries filtered by the extension, and the
    // browser's own load then reads that file.
    if (child.isInTopDirectory()) {
        child.select(index, fileExtension_);
        loaded = child.selectedPath();
        read = child.load();
    } else {
        // The list is rebuilt on each call. An index past the end, or an entry that is not a
        // preset, leaves read false, so nothing changes and false is returned.
        std::vector<Item> const list = presetList(child);
        if (index < list.size() && list[index].isPreset()) {
            loaded = list[index].path();
            read = filesystem::readTextFromFile(loaded, true);
        }
    }
    bool const ok = read.first && serializer_->deserialize(serializeWhat_, read.second, SerializeWhere::Document);
    if (ok) {
        // The name comes from the file, so "Bass.lmp" gives "Bass". Tabs and line breaks are
        // trimmed from both ends.
        std::string stem = loaded.stem().string();
        boost::algorithm::trim_if(stem, boost::algorithm::is_any_of("\t\r\n"));
        presetName_ = stem;
        playing_ = loaded;
    }
    // The browser showing this tree shows no selection afterwards.
    if (wasCurrent && child.isInTopDirectory())
        child.unselect();
    return ok;
}

bool PresetDocFileManager::loadFactoryPriset(unsigned index) {
    Lock guard(lock_);
    return loadByIndex(factory_, index);
}

bool PresetDocFileManager::loadProgram(unsigned index) {
    Lock guard(lock_);
    return loadByIndex(program_, index);
}

std::vector<PresetDocFileManager::Item> PresetDocFileManager::factoryPrisetListForAUHost() const {
    Lock guard(lock_);
    // The recursive lock lets the list function nested here lock again on the same thread. The
    // flag decides which top list the host numbers.
    return useProgramList_ ? programList() : factoryPrisetList();
}

bool PresetDocFileManager::loadFactoryPrisetForAUHost(unsigned index) {
    Lock guard(lock_);
    // The same flag must choose the load as chose the list, or a host index would name a different
    // preset.
    return useProgramList_ ? loadProgram(index) : loadFactoryPriset(index);
}

void PresetDocFileManager::setUseProgListAsFactoryPrisetForAUv3Host(bool use) {
    Lock guard(lock_);
    useProgramList_ = use;
}

} // namespace Lumora
