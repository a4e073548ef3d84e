/*
 * Opens a path for reading and keeps it open only if fstat shows a regular file within
 * maximumBytes; otherwise it records a Failure and a reason. readAll then reads to the end and
 * fails again if the content outgrows the bound, and read chains the two steps. Every failure goes
 * through fail, which closes the descriptor, so isOpen turns false and a later readAll returns
 * false at once.
 */
#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Whole megabytes, rounded down: 16777216 bytes gives "16 MB".
std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

} // namespace

// Opened without blocking: opening a pipe nobody writes to would wait for a writer.
RegularFile::RegularFile(std::string const& path, std::uint64_t maximumBytes)
    : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), maximumBytes_(maximumBytes) {
    if (!isOpen()) {
        if (errno == ENOENT)
            fail(Failure::Missing, "file not found");
        else
            fail(Failure::Unreadable, std::strerror(errno));
        return;
    }
    struct stat info {};
    // fstat on the descriptor checks the very file that was opened, not the path again; O_NONBLOCK
    // is cleared only once the file is found regular and within the bound.
    if (::fstat(descriptor(), &info) != 0)
        fail(Failure::Unreadable, std::strerror(errno));
    else if (S_ISDIR(info.st_mode))
        fail(Failure::Folder, "a folder, not a file");
    else if (!S_ISREG(info.st_mode))
        fail(Failure::NotRegular, "not a regular file");
    else if (static_cast<std::uint64_t>(info.st_size) > maximumBytes_)
        fail(Failure::TooLarge, "larger than " + megabytes(maximumBytes_));
    else
        ::fcntl(descriptor(), F_SETFL, ::fcntl(descriptor(), F_GETFL) & ~O_NONBLOCK);
}

void RegularFile::fail(Failure failure, std::string error) {
    if (isOpen())
        descriptor_.close();
    failure_ = failure;
    error_ = std::move(error);
}

bool RegularFile::readAll(std::string& text) {
    text.clear();
    if (!isOpen())
        return false;
    char buffer[16384];
    while (true) {
        ssize_t const n = ::read(descriptor(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(Failure::Unreadable, std::strerror(errno));
            text.clear();
            return false;
        }
        if (n == 0)
            return true;
        // Checked per chunk because the file may have grown since the size check. Under a 16 MB
        // bound, the chunk that would pass 16777216 bytes fails, and the text read so far is
        // cleared.
        if (text.size() + static_cast<std::size_t>(n) > maximumBytes_) {
            fail(Failure::TooLarge, "larger than " + megabytes(maximumBytes_));
            text.clear();
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool RegularFile::read(std::string const& path, std::string& text, std::string* error, std::uint64_t maximumBytes) {
    RegularFile file(path, maximumBytes);
    bool const read = file.readAll(text);
    if (!read && error)
        *error = file.error();
    return read;
}

} // namespace Platform
