#include "platform/foundation/PartialFile.h"

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileLock.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform::PartialFile {

namespace {

constexpr char const* kSavingPrefix = ".corvane-saving-";
constexpr char const* kDefaultsStore = ".defaults";
constexpr char const* kDefaultsMark = ".tmp.";
// A save writes its partial file within moments; one untouched this long is left over even when
// its process id now names another running process.
constexpr std::time_t kLeftOverAfterSeconds = 60 * 60;
// Names taken one after the other before creating gives up: each is taken only by a stale file
// of a process that had this one's id.
constexpr int kNamesTried = 64;

bool startsWith(std::string const& text, char const* start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

// The decimal number that starts at `from` and ends at `end` (or the text's end); nothing when
// there is no digit or something else follows.
std::optional<long long> numberIn(std::string const& text, std::size_t from, std::size_t end) {
    if (end == std::string::npos)
        end = text.size();
    if (from >= end || end - from > 18)
        return std::nullopt;
    long long value = 0;
    for (std::size_t i = from; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The writer's process id of a partial file's name, ".corvane-saving-<pid>-<n>" or
// "….defaults….tmp.<pid>.<n>".
std::optional<long long> writerOf(std::string const& name) {
    if (startsWith(name, kSavingPrefix)) {
        std::size_t const from = std::strlen(kSavingPrefix);
        std::size_t const dash = name.find('-', from);
        if (dash == std::string::npos || !numberIn(name, dash + 1, std::string::npos))
            return std::nullopt;
        return numberIn(name, from, dash);
    }
    std::size_t const mark = name.rfind(kDefaultsMark);
    if (mark == std::string::npos || name.find(kDefaultsStore) >= mark)
        return std::nullopt;
    std::size_t const from = mark + std::strlen(kDefaultsMark);
    std::size_t const dot = name.find('.', from);
    if (dot == std::string::npos || !numberIn(name, dot + 1, std::string::npos))
        return std::nullopt;
    return numberIn(name, from, dot);
}

bool processRuns(long long pid) {
    if (pid <= 0 || pid > static_cast<long long>(INT32_MAX))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool writtenLongAgo(struct stat const& info) {
    return std::time(nullptr) - info.st_mtime > kLeftOverAfterSeconds;
}

// Opens a partial file whose writer is gone and takes its lock: no writer holds it then, and none
// will open it again (a writer only ever makes a new name). -1 when it is not stale.
int lockIfStale(std::string const& path) {
    std::string const name = boost::filesystem::path(path).filename().string();
    auto const writer = writerOf(name);
    struct stat info {};
    if (!writer || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    if (processRuns(*writer) && !writtenLongAgo(info))
        return -1;
    int const descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev
        || !FileLock::tryLockExclusive(descriptor)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool removeIfStale(std::string const& path) {
    FileDescriptor const held(lockIfStale(path));
    return held.get() >= 0 && ::unlink(path.c_str()) == 0;
}

} // namespace

Created createBeside(std::string const& place, unsigned mode) {
    static std::atomic<unsigned> counter{0};
    std::string const folder = boost::filesystem::path(place).parent_path().string();
    Created created;
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        std::string const name =
            kSavingPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        created.path = folder.empty() ? name : folder + "/" + name;
        created.descriptor = ::open(created.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (created.descriptor >= 0 || errno != EEXIST)
            break;
    }
    if (created.descriptor >= 0 && !FileLock::lockExclusive(created.descriptor)) {
        int const reason = errno;
        ::close(created.descriptor);
        ::unlink(created.path.c_str());
        created.descriptor = -1;
        errno = reason;
    }
    return created;
}

bool isPartialName(std::string const& name) {
    return writerOf(name).has_value();
}

bool isStale(std::string const& path) {
    FileDescriptor const held(lockIfStale(path));
    return held.get() >= 0;
}

std::size_t removeStale(std::string const& folder, bool recursive) {
    namespace bfs = boost::filesystem;
    boost::system::error_code ec;
    // Gathered first: the walk would otherwise look at a file it has just removed.
    std::vector<std::string> found;
    auto consider = [&](bfs::directory_entry const& entry) {
        if (isPartialName(entry.path().filename().string()))
            found.push_back(entry.path().string());
    };
    if (recursive) {
        bfs::recursive_directory_iterator it(folder, bfs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != bfs::recursive_directory_iterator(); it.increment(ec))
            consider(*it);
    } else {
        bfs::directory_iterator it(folder, ec);
        for (; !ec && it != bfs::directory_iterator(); it.increment(ec))
            consider(*it);
    }
    std::size_t removed = 0;
    for (std::string const& path : found)
        removed += removeIfStale(path) ? 1 : 0;
    return removed;
}

} // namespace Platform::PartialFile
