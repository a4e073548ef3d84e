#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/FileDescriptor.h"

namespace Platform {

// A file the program is handed to read (a document, the state backup, the settings, a MIDI file,
// an information list), opened only when it is a regular file of a bounded size: a folder, a
// device (a link to /dev/zero), a pipe or a socket is refused at once, without waiting for a
// writer or reading without end, and so is a file larger than the bound.
class RegularFile {
public:
    // Every file the program reads is far smaller: a sound or the whole state is some kilobytes,
    // a long Standard MIDI File a few megabytes.
    static constexpr std::uint64_t kMaximumBytes = 16 * 1024 * 1024;

    // What went wrong, for the one line that reports it.
    enum class Failure { None, Missing, Folder, NotRegular, TooLarge, Unreadable };

    explicit RegularFile(std::string const& path, std::uint64_t maximumBytes = kMaximumBytes);
    RegularFile(RegularFile const&) = delete;
    RegularFile& operator=(RegularFile const&) = delete;

    bool isOpen() const { return descriptor_.get() >= 0; }
    int descriptor() const { return descriptor_.get(); }
    Failure failure() const { return failure_; }
    // "file not found", "a folder, not a file", "not a regular file", "larger than 16 MB", or
    // the system's reason, to follow the path and a colon; empty when open.
    std::string const& error() const { return error_; }

    // The whole content, read to its end; false (with the reason) when reading fails or the file
    // grew beyond the bound meanwhile.
    bool readAll(std::string& text);

    // Opens and reads in one; false with the reason in error when given.
    static bool read(std::string const& path, std::string& text, std::string* error = nullptr,
                     std::uint64_t maximumBytes = kMaximumBytes);

private:
    void fail(Failure failure, std::string error);

    FileDescriptor descriptor_;
    std::uint64_t maximumBytes_;
    Failure failure_ = Failure::None;
    std::string error_;
};

} // namespace Platform
