#include "engine/files/FileSystem.h"

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/PartialFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Lumora::filesystem {

namespace bfs = boost::filesystem;
using boost::system::error_code;

namespace {

void printLine(std::string const& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Something is there, even a link that leads nowhere: a destination that must not exist yet.
bool occupied(Path const& path) {
    error_code ec;
    return bfs::symlink_status(path, ec).type() != bfs::file_not_found && !ec;
}

// Never replaces what stands at the destination, even a file another program made there a moment
// before: the kernel checks and moves in one step. A file system that cannot do that (some
// network ones) gets the check, then the move.
void renameWithoutReplacing(Path const& source, Path const& destination, error_code& ec) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS) {
        ec = error_code(errno, boost::system::generic_category());
        return;
    }
    if (occupied(destination))
        ec = error_code(EEXIST, boost::system::generic_category());
    else
        bfs::rename(source, destination, ec);
}

bool writeAll(int descriptor, char const* bytes, size_t length) {
    off_t offset = 0;
    while (static_cast<size_t>(offset) < length) {
        ssize_t written = ::pwrite(descriptor, bytes + offset, length - static_cast<size_t>(offset), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        offset += written;
    }
    return true;
}

// Copies into a destination that does not exist yet; a partial copy is removed again.
bool copyItem(Path const& source, Path const& destination, error_code& ec) {
    if (occupied(destination)) {
        ec = error_code(EEXIST, boost::system::generic_category());
        return false;
    }
    bfs::file_status status = bfs::symlink_status(source, ec);
    if (ec)
        return false;
    if (status.type() == bfs::file_not_found) {
        ec = error_code(ENOENT, boost::system::generic_category());
        return false;
    }
    bfs::copy(source, destination, bfs::copy_options::recursive | bfs::copy_options::copy_symlinks, ec);
    if (ec) {
        error_code ignored;
        bfs::remove_all(destination, ignored);
        return false;
    }
    return true;
}

// Reserving the space first turns a full disk into a failure before any byte is written.
bool reserve(int descriptor, size_t length) {
    if (length == 0)
        return true;
    int const reserved = ::posix_fallocate(descriptor, 0, static_cast<off_t>(length));
    if (reserved != ENOSPC && reserved != EDQUOT && reserved != EFBIG)
        return true;
    errno = reserved;
    return false;
}

// The text written over the open file itself, for a file that must keep its place (a device, a
// pipe); the caller holds the lock while the content changes.
bool writeInPlace(int descriptor, char const* text, size_t length) {
    struct stat before {};
    bool ok = ::fstat(descriptor, &before) == 0;
    if (ok && !reserve(descriptor, length)) {
        int const reason = errno;
        if (::ftruncate(descriptor, before.st_size) != 0) {
            // The former length could not be restored; the old bytes are still there.
        }
        errno = reason;
        ok = false;
    }
    ok = ok && writeAll(descriptor, text, length);
    ok = ok && ::ftruncate(descriptor, static_cast<off_t>(length)) == 0;
    return ok && ::fdatasync(descriptor) == 0;
}

Path resolvedPath(Path const& path) {
    error_code ec;
    Path resolved = bfs::canonical(path, ec);
    return ec ? path : resolved;
}

enum class Replacement { Done, Failed, NoRoomBeside };

// Where a new name cannot be made beside the document or cannot take the document's place, though
// the document itself may be written: a folder that takes no new names (EACCES, EPERM), a
// read-only mount with the document bound writable into it (EROFS), a document that is itself a
// mount point (EBUSY).
bool noRoomBeside(int reason) {
    return reason == EACCES || reason == EPERM || reason == EROFS || reason == EBUSY;
}

// The new name itself reaches the disk, so a power cut after success keeps the new document.
void syncFolderOf(Path const& place) {
    Platform::FileDescriptor folder(::open(place.parent_path().empty() ? "." : place.parent_path().c_str(),
                                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

// Writes the whole text into a new file beside the place and moves it over the place, so a
// reader, a crash or a kill at any moment finds the former document or the new one, never a mix.
// The partial file stays locked until it has the document's name (Platform::PartialFile).
Replacement replaceWhole(Path const& place, char const* text, size_t length, mode_t const* keptMode) {
    Platform::PartialFile::Created const created = Platform::PartialFile::createBeside(place.string(), 0666);
    Platform::FileDescriptor descriptor(created.descriptor);
    if (descriptor.get() < 0)
        return noRoomBeside(errno) ? Replacement::NoRoomBeside : Replacement::Failed;
    // A replaced document keeps its own permissions; a new one gets what the creation mask allows.
    bool ok = keptMode == nullptr || ::fchmod(descriptor.get(), *keptMode) == 0;
    ok = ok && reserve(descriptor.get(), length) && writeAll(descriptor.get(), text, length);
    ok = ok && ::fdatasync(descriptor.get()) == 0;
    bool const written = ok;
    ok = ok && ::rename(created.path.c_str(), place.c_str()) == 0;
    if (!ok) {
        int const reason = errno;
        ::unlink(created.path.c_str());
        errno = reason;
        return written && noRoomBeside(reason) ? Replacement::NoRoomBeside : Replacement::Failed;
    }
    // The descriptor closes only on return, after the rename: until then its lock tells a
    // start-up sweep that this file is being written.
    syncFolderOf(place);
    return Replacement::Done;
}

} // namespace

std::string trimLastSlash(std::string const& path) {
    if (!path.empty() && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string trimHeadDot(std::string const& text) {
    if (!text.empty() && text.front() == '.')
        return text.substr(1);
    return text;
}

std::string temporaryPath() {
    return trimLastSlash(Platform::temporaryDirectory());
}

bool exists(Path const& path) {
    error_code ec;
    return bfs::exists(path, ec) && !ec;
}

bool is_regular_file(Path const& path) {
    error_code ec;
    bfs::file_status status = bfs::status(path, ec);
    return !ec && bfs::exists(status) && !bfs::is_directory(status);
}

bool is_directory(Path const& path) {
    error_code ec;
    return bfs::is_directory(path, ec) && !ec;
}

bool rename(Path const& source, Path const& destination) {
    error_code ec;
    renameWithoutReplacing(source, destination, ec);
    // Another file system: move by copying, and delete the source only once the copy is whole.
    if (ec && ec.value() == EXDEV) {
        ec.clear();
        if (copyItem(source, destination, ec))
            bfs::remove_all(source, ec);
    }
    if (!ec)
        return true;
    printLine("moveItemAtPath:" + source.string() + " -> " + destination.string() + " : " + ec.message());
    return false;
}

bool createDirectory(Path const& path, bool withIntermediateDirectories) {
    error_code ec;
    if (withIntermediateDirectories) {
        bfs::create_directories(path, ec);
        if (!ec && !filesystem::is_directory(path))
            ec = error_code(EEXIST, boost::system::generic_category());
    } else if (occupied(path)) {
        ec = error_code(EEXIST, boost::system::generic_category());
    } else {
        bfs::create_directory(path, ec);
    }
    if (!ec)
        return true;
    printLine("createDirectory:" + path.string() + " : " + ec.message());
    return false;
}

bool createDirectory(Path const& path) {
    return createDirectory(path, false);
}

bool removeDirectory(Path const& path) {
    error_code ec;
    if (!occupied(path))
        ec = error_code(ENOENT, boost::system::generic_category());
    else
        bfs::remove_all(path, ec);
    if (!ec)
        return true;
    printLine("removeDirectory: " + path.string() + " " + ec.message());
    return false;
}

bool copyFile(Path const& source, Path const& destination) {
    error_code ec;
    if (copyItem(source, destination, ec))
        return true;
    printLine("copyFile: " + source.string() + " -> " + destination.string() + " " + ec.message());
    return false;
}

bool copyDirectory(Path const& source, Path const& destination) {
    return copyFile(source, destination);
}

std::vector<std::string> fileList(Path const& directory, std::string const& extension) {
    std::string filter;
    if (!extension.empty() && extension != ".")
        filter = extension.front() == '.' ? extension : "." + extension;

    error_code ec;
    std::vector<std::string> names;
    bfs::directory_iterator it(directory, ec);
    for (; !ec && it != bfs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        printLine("fileList: " + directory.string() + " " + ec.message());
        return {};
    }
    std::sort(names.begin(), names.end());

    std::vector<std::string> directories;
    std::vector<std::string> files;
    for (std::string const& name : names) {
        if (Platform::PartialFile::isPartialName(name))
            continue;
        if (!filter.empty()
            && (name.size() < filter.size() || name.compare(name.size() - filter.size(), filter.size(), filter) != 0))
            continue;
        Path full = directory / name;
        if (filesystem::is_directory(full))
            directories.push_back(full.string());
        else if (filesystem::is_regular_file(full))
            files.push_back(full.string());
    }
    directories.insert(directories.end(), files.begin(), files.end());
    return directories;
}

bool isEmptyDirectory(Path const& path) {
    error_code ec;
    bfs::directory_iterator it(path, ec);
    if (ec) {
        printLine("isEmptyDirectory: " + path.string() + " " + ec.message());
        return false;
    }
    return it == bfs::directory_iterator();
}

bool isDescendant(Path const& a, Path const& b) {
    Path relative = bfs::relative(a, b);
    // Compared by component: an entry whose name merely begins with two dots is still inside.
    return relative.empty() || *relative.begin() != "..";
}

bool isParent(Path const& a, Path const& b) {
    return bfs::relative(a, b) == "..";
}

std::pair<bool, std::string> readTextFromFile(Path const& path, bool lock, std::string* reason) {
    Platform::RegularFile file(path.string());
    if (!file.isOpen()) {
        if (file.failure() == Platform::RegularFile::Failure::Missing)
            std::fprintf(stderr, "ERROR! : readTextFromFile(%s) fopen faild.", path.c_str());
        else
            printLine("ERROR! : readTextFromFile(" + path.string() + ") " + file.error() + ".");
        if (reason)
            *reason = file.error();
        return {false, ""};
    }
    if (lock && !Platform::FileLock::lockExclusive(file.descriptor())) {
        if (reason)
            *reason = std::strerror(errno);
        return {false, ""};
    }
    std::string text;
    bool const read = file.readAll(text);
    if (lock && file.isOpen())
        Platform::FileLock::unlock(file.descriptor());
    if (!read) {
        printLine("ERROR! : readTextFromFile(" + path.string() + ") " + file.error() + ".");
        if (reason)
            *reason = file.error();
        return {false, ""};
    }
    return {true, text};
}

namespace {

bool writeText(Path const& path, std::string const& text, bool lock) {
    size_t const length = std::strlen(text.c_str());
    struct stat target {};
    bool const existed = ::stat(path.c_str(), &target) == 0;
    // The former file, opened for writing, proves it may be written (a document made read-only
    // stays refused) and carries the lock that the other program waits on.
    Platform::FileDescriptor former(existed ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1);
    if (existed && former.get() < 0)
        return false;
    if (existed && lock && !Platform::FileLock::lockExclusive(former.get()))
        return false;
    // A device, a pipe or the like is no document: replacing it would put a file where it stood.
    if (existed && !S_ISREG(target.st_mode))
        return writeInPlace(former.get(), text.c_str(), length) && former.close();
    // Beside the file a link leads to, so the link stays a link.
    Path const place = existed ? resolvedPath(path) : path;
    mode_t const formerMode = target.st_mode & 07777;
    Replacement const replacement = replaceWhole(place, text.c_str(), length, existed ? &formerMode : nullptr);
    // Where no new file can take the document's place but the document may be written (see
    // noRoomBeside), it is written over, the old way: the only way left to save it.
    if (replacement == Replacement::NoRoomBeside && existed)
        return writeInPlace(former.get(), text.c_str(), length) && former.close();
    return replacement == Replacement::Done;
}

} // namespace

bool writeTextToFile(Path const& path, std::string const& text, bool lock, std::string* reason) {
    errno = 0;
    bool const written = writeText(path, text, lock);
    if (!written && reason)
        *reason = std::strerror(errno != 0 ? errno : EIO);
    return written;
}

} // namespace Lumora::filesystem
