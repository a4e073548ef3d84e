#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Containers.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/RenderThread.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr char const* kHeader = "Corvane user defaults: one key per line";

std::string normalized(std::string const& path) {
    boost::system::error_code error;
    auto absolute = boost::filesystem::absolute(path, boost::filesystem::current_path(error));
    return absolute.lexically_normal().string();
}

std::atomic<bool> filesWritten{true};

void ensureParentFolder(std::string const& path) {
    if (!filesWritten.load())
        return;
    boost::system::error_code error;
    auto parent = boost::filesystem::path(path).parent_path();
    if (!parent.empty())
        boost::filesystem::create_directories(parent, error);
}

bool writeAll(int fd, std::string const& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    std::string suite = Bundle::main()->bundleIdentifier().value_or("Corvane");
    return forSuite(suite);
}

std::shared_ptr<UserDefaults> UserDefaults::forSuite(std::string const& suiteName) {
    std::string name = suiteName.empty() ? "Corvane" : suiteName;
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '-';
    }
    // Group suites too: the settings the app and the plug-in share are settings, kept with the
    // program's own in the config home, and their suite names keep the files apart.
    std::string path = Containers::preferencesPath() + "/" + name + fileExtension;

    // A suite's store lives as long as the process, as the platform's shared defaults objects do:
    // the defaults registered with it must still answer when the next caller asks for the suite.
    // Kept by the absolute path as named, so that every read of a setting after the first finds its
    // store without making the path normal again (the store makes its folder itself); a relative
    // path names another file when the working folder moves, so it is looked up afresh.
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<UserDefaults>, std::less<>> kept;
    bool const absolute = path.front() == '/';
    if (absolute) {
        std::lock_guard<std::mutex> guard(lock);
        if (auto found = kept.find(path); found != kept.end())
            return found->second;
    }
    auto store = atPath(path);
    std::lock_guard<std::mutex> guard(lock);
    kept.insert_or_assign(absolute ? std::move(path) : store->filePath(), store);
    return store;
}

std::shared_ptr<UserDefaults> UserDefaults::atPath(std::string const& filePath) {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<UserDefaults>> stores;
    std::string key = normalized(filePath);
    std::lock_guard<std::mutex> guard(lock);
    if (auto existing = stores[key].lock())
        return existing;
    auto store = std::make_shared<UserDefaults>(key);
    stores[key] = store;
    return store;
}

void UserDefaults::setWritesFiles(bool writes) { filesWritten.store(writes); }

bool UserDefaults::writesFiles() { return filesWritten.load(); }

UserDefaults::UserDefaults(std::string filePath) : filePath_(std::move(filePath)) {
    ensureParentFolder(filePath_);
}

UserDefaults::FileStamp UserDefaults::stampOf(std::string const& path) {
    struct stat info {};
    FileStamp stamp;
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<unsigned long long>(info.st_size);
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return stamp;
}

void UserDefaults::applyPendingLocked() {
    for (auto const& [key, value] : pending_) {
        if (value)
            stored_.insert_or_assign(key, *value);
        else if (auto found = stored_.find(key); found != stored_.end())
            stored_.erase(found);
    }
}

// Loads the file again when another program (or another store object) replaced it. Every write
// replaces the file by a rename, so a changed file shows a new inode as well as new times.
void UserDefaults::refreshLocked() {
    if (RenderThread::inside())
        return;
    if (deferred_.exchange(false)) {
        // Writing loads what the others wrote first.
        persistLocked();
        return;
    }
    FileStamp now = stampOf(filePath_);
    if (loaded_ && now == loadedStamp_)
        return;

    Dictionary entries;
    if (now.exists) {
        RegularFile file(filePath_);
        std::string text;
        if (file.readAll(text)) {
            // Stamp what was read, not what was statted before: a rename in between is seen next time.
            struct stat info {};
            if (::fstat(file.descriptor(), &info) == 0 && info.st_ino != now.inode)
                now = FileStamp{};
            auto read = PropertyListText::readDictionary(text);
            entries = std::move(read.entries);
            if (read.unreadableLines > 0)
                keepUnreadableCopy(text, read.unreadableLines);
        } else if (file.failure() == RegularFile::Failure::Unreadable) {
            // Keep what we know rather than answering defaults for everything; try again next time.
            log("ERROR: UserDefaults read(" + filePath_ + ") " + file.error());
            loaded_ = false;
            return;
        } else if (file.failure() != RegularFile::Failure::Missing) {
            // A folder, a device, a pipe or a huge file: never a store; it goes aside whole and
            // the next write puts a store in its place.
            keepUnreadableAside(file.error());
            now = stampOf(filePath_);
        }
    }
    stored_ = std::move(entries);
    applyPendingLocked();
    loadedStamp_ = now;
    loaded_ = true;
}

std::string UserDefaults::unreadablePath() const { return filePath_ + unreadableExtension; }

// The next write drops what could not be read: the file as it was is kept beside it first (one
// copy, the latest), so that nothing the user had is lost unseen.
void UserDefaults::keepUnreadableCopy(std::string const& text, std::size_t lines) {
    std::string const copy = unreadablePath();
    if (!writesFiles()) {
        log("ERROR: UserDefaults(" + filePath_ + ") skipped " + std::to_string(lines) + " unreadable lines");
        return;
    }
    if (writeFileAtomically(copy, text))
        log("ERROR: UserDefaults(" + filePath_ + ") skipped " + std::to_string(lines) +
            " unreadable lines; the file as it was is kept in " + copy);
    else
        log("ERROR: UserDefaults(" + filePath_ + ") skipped " + std::to_string(lines) +
            " unreadable lines, and could not keep them in " + copy + ": " + std::strerror(errno));
}

void UserDefaults::keepUnreadableAside(std::string const& reason) {
    std::string const aside = unreadablePath();
    if (!writesFiles()) {
        log("ERROR: UserDefaults(" + filePath_ + ") could not be read (" + reason + ")");
        return;
    }
    if (::rename(filePath_.c_str(), aside.c_str()) == 0)
        log("ERROR: UserDefaults(" + filePath_ + ") could not be read (" + reason + "); it is kept as " + aside);
    else
        log("ERROR: UserDefaults(" + filePath_ + ") could not be read (" + reason + ") nor moved to " + aside + ": " +
            std::strerror(errno));
}

bool UserDefaults::writeFileLocked(std::string const& text) { return writeFileAtomically(filePath_, text); }

bool UserDefaults::writeFileAtomically(std::string const& path, std::string const& text) {
    static std::atomic<unsigned> counter{0};
    std::string temporary =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return false;
    // Held until the rename: a locked partial file is one a start-up sweep leaves alone
    // (PartialFile); the descriptor closes on return.
    bool ok = FileLock::lockExclusive(fd.get()) && writeAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    int const savedErrno = errno;
    ::unlink(temporary.c_str());
    errno = savedErrno;
    return false;
}

// Stores the unsaved changes: under the cross-program lock, load what the others wrote, apply ours
// on top and replace the file.
bool UserDefaults::persistLocked() {
    if (pending_.empty())
        return true;
    // Kept in memory: read back here, written never (setWritesFiles).
    if (!writesFiles())
        return false;
    if (RenderThread::inside()) {
        deferred_ = true;
        return false;
    }
    // This write takes every waiting change, one made inside a render call too: the refresh below
    // must not start a write of its own while this one holds the file's lock.
    deferred_ = false;
    ensureParentFolder(filePath_);
    std::string lockPath = filePath_ + ".lock";
    FileDescriptor lockFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFile.get() < 0 || !FileLock::lockExclusive(lockFile.get())) {
        log("ERROR: UserDefaults lock(" + lockPath + ") " + std::strerror(errno));
        return false;
    }
    // Loading what the others wrote puts the unsaved changes back on top of it.
    refreshLocked();
    bool written = writeFileLocked(PropertyListText::writeDictionary(stored_, kHeader));
    if (!written) {
        log("ERROR: UserDefaults write(" + filePath_ + ") " + std::strerror(errno));
    } else {
        pending_.clear();
        later_ = false;
        loadedStamp_ = stampOf(filePath_);
        loaded_ = true;
    }
    FileLock::unlock(lockFile.get());
    return written;
}

void UserDefaults::change(std::string_view key, std::optional<Value> value, Write write) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        refreshLocked();
        if (holdsLocked(key, value))
            return;
        pending_.insert_or_assign(std::string(key), std::move(value));
        applyPendingLocked();
        if (write == Write::Later)
            later_ = true;
        else
            persistLocked();
    }
    NotificationCenter::defaultCenter().post(didChangeNotification, this);
}

bool UserDefaults::holdsLocked(std::string_view key, std::optional<Value> const& value) const {
    auto const found = stored_.find(key);
    if (found == stored_.end())
        return !value;
    return value && found->second == *value;
}

void UserDefaults::setObject(std::string_view key, Value value) {
    change(key, std::move(value));
}

void UserDefaults::setObjectLater(std::string_view key, Value value) {
    change(key, std::move(value), Write::Later);
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    change(key, std::nullopt);
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> guard(lock_);
    bool written = persistLocked();
    refreshLocked();
    return written;
}

// A write that fails keeps the change waiting for the next change or synchronize, as any other
// write does, rather than trying again (and saying so) at every tick.
void UserDefaults::writeDeferred() {
    if ((!deferred_.load() && !later_.load()) || RenderThread::inside())
        return;
    std::lock_guard<std::mutex> guard(lock_);
    if (later_.exchange(false))
        persistLocked();
    refreshLocked();
}

UserDefaults::~UserDefaults() {
    if ((later_.load() || deferred_.load()) && !RenderThread::inside())
        persistLocked();
}

void UserDefaults::registerDefaults(Dictionary const& defaults) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& [key, value] : defaults)
        registered_.insert_or_assign(key, value);
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) {
    std::lock_guard<std::mutex> guard(lock_);
    refreshLocked();
    if (auto found = stored_.find(key); found != stored_.end())
        return found->second;
    if (auto found = registered_.find(key); found != registered_.end())
        return found->second;
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) {
    auto value = objectForKey(key);
    return value && value->boolValue();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) {
    auto value = objectForKey(key);
    return value ? value->integerValue() : 0;
}

float UserDefaults::floatForKey(std::string_view key) {
    double value = doubleForKey(key);
    // Out of the float range is out of any use; keep the sign rather than wrapping into garbage.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

double UserDefaults::doubleForKey(std::string_view key) {
    auto value = objectForKey(key);
    return value ? value->doubleValue() : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) {
    auto value = objectForKey(key);
    return value ? value->stringValue() : std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) {
    auto value = objectForKey(key);
    if (!value || !value->array())
        return std::nullopt;
    return *value->array();
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) {
    auto value = objectForKey(key);
    if (!value || !value->data())
        return std::nullopt;
    return *value->data();
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) {
    auto value = objectForKey(key);
    if (!value || !value->dictionary())
        return std::nullopt;
    return *value->dictionary();
}

Dictionary UserDefaults::dictionaryRepresentation() {
    std::lock_guard<std::mutex> guard(lock_);
    refreshLocked();
    Dictionary all = registered_;
    for (auto const& [key, value] : stored_)
        all.insert_or_assign(key, value);
    return all;
}

} // namespace Platform
