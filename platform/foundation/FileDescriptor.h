#pragma once

namespace Platform {

// An open POSIX file descriptor, closed (and any lock on it dropped) on every way out of the
// scope that opened it. A descriptor below 0 is a failed open and is never closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;

    int get() const { return descriptor_; }
    // Closes now and answers whether the close succeeded: a delayed write error (NFS, a full
    // disk on some file systems) shows only here.
    bool close();

private:
    int descriptor_;
};

} // namespace Platform
