/*
 * Locates a bundle folder and answers its information property list, resource paths and translated
 * texts. main picks the folder from CORVANE_MAIN_BUNDLE or the executable's folder, keeps one
 * shared Bundle for it under mainLock, and falls back to the text setBuiltInMainInfo stored when
 * the folder has no Info.txt. The constructor trims the path and reads Info.txt once. Strings
 * tables are read on first use into strings_ under stringsLock_, so localizedStringForKey may be
 * called from several threads.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <cstdlib>
#include <mutex>

namespace Platform {

namespace {

// The running executable's folder, found through the Linux /proc/self/exe link; when that link
// cannot be read, the current working folder stands in.
std::string executableFolder() {
    boost::system::error_code error;
    auto executable = boost::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return boost::filesystem::current_path(error).string();
    return executable.parent_path().string();
}

bool isFolder(std::string const& path) {
    boost::system::error_code error;
    return boost::filesystem::is_directory(path, error);
}

bool isFile(std::string const& path) {
    boost::system::error_code error;
    return boost::filesystem::is_regular_file(path, error);
}

// Guards the built-in text and also the cached main bundle, so a text set from one thread is seen
// by the next main() that makes a bundle.
std::mutex mainLock;
std::string builtInMainInfo;   // under mainLock

} // namespace

void Bundle::setBuiltInMainInfo(std::string text) {
    std::lock_guard<std::mutex> guard(mainLock);
    builtInMainInfo = std::move(text);
}

std::shared_ptr<Bundle> Bundle::main() {
    char const* forced = std::getenv("CORVANE_MAIN_BUNDLE");
    std::string path = forced && *forced ? std::string(forced) : executableFolder();

    // One bundle object per folder; the variable may point elsewhere later (tests do).
    static std::shared_ptr<Bundle> cached;
    std::lock_guard<std::mutex> guard(mainLock);
    // A new bundle is made only on the first call or when the chosen folder differs from the
    // cached one. The built-in text is read only then, and only when that folder lacks its own
    // Info.txt, so a text set later reaches no bundle already cached.
    if (!cached || cached->bundlePath() != path) {
        cached = std::make_shared<Bundle>(path);
        if (!builtInMainInfo.empty() && !isFile(cached->bundlePath() + "/" + infoFileName))
            cached->readInfo(builtInMainInfo, "the program's built-in information property list");
    }
    return cached;
}

std::shared_ptr<Bundle> Bundle::withPath(std::string const& path) {
    if (!isFolder(path))
        return nullptr;
    return std::make_shared<Bundle>(path);
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {
    // Trailing slashes are removed so paths join with one separator: "/a/b//" becomes "/a/b",
    // while "/" stays the root.
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
    std::string infoPath = path_ + "/" + infoFileName;
    std::string text;
    if (RegularFile::read(infoPath, text))
        readInfo(text, infoPath);
}

void Bundle::readInfo(std::string const& text, std::string const& where) {
    auto read = PropertyListText::readDictionary(text);
    info_ = std::move(read.entries);
    if (read.unreadableLines > 0)
        log("ERROR: Bundle(" + where + ") skipped " + std::to_string(read.unreadableLines) + " unreadable lines");
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    Value const* identifier = objectForInfoDictionaryKey("CFBundleIdentifier");
    if (identifier && identifier->string())
        return *identifier->string();
    return std::nullopt;
}

Value const* Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    auto found = info_.find(key);
    return found == info_.end() ? nullptr : &found->second;
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const {
    if (name.empty())
        return std::nullopt;
    // Name, type and sub-folder join with one separator each and at most one added dot: ("Click",
    // "wav", "Sounds") and ("Click", ".wav", "Sounds/") both give "<bundle>/Sounds/Click.wav".
    std::string path = path_ + "/";
    if (!subdirectory.empty()) {
        path += subdirectory;
        if (path.back() != '/')
            path += '/';
    }
    path += name;
    if (!type.empty()) {
        if (type.front() != '.')
            path += '.';
        path += type;
    }
    if (!isFile(path))
        return std::nullopt;
    return path;
}

Dictionary const& Bundle::stringsTable(std::string const& table) const {
    // Called with stringsLock_ held.
    auto found = strings_.find(table);
    if (found != strings_.end())
        return found->second;
    // The entry is made before the read, so a missing or unreadable table is remembered as empty
    // and not looked for again; std::map keeps the returned reference valid as other tables are
    // added.
    Dictionary& entries = strings_[table];
    std::string const file = path_ + "/" + table + ".strings";
    std::string text;
    if (!RegularFile::read(file, text))
        return entries;
    auto read = PropertyListText::readDictionary(text);
    entries = std::move(read.entries);
    if (read.unreadableLines > 0)
        log("ERROR: Bundle(" + file + ") skipped " + std::to_string(read.unreadableLines) + " unreadable lines");
    return entries;
}

std::string Bundle::localizedStringForKey(std::string const& key, std::string const& value,
                                          std::string const& table) const {
    {
        std::lock_guard<std::mutex> guard(stringsLock_);
        Dictionary const& entries = stringsTable(table.empty() ? std::string("Localizable") : table);
        auto found = entries.find(key);
        if (found != entries.end() && found->second.string())
            return *found->second.string();
    }
    // A key whose translation is not a string also falls back here, after the lock is released.
    return value.empty() ? key : value;
}

} // namespace Platform
