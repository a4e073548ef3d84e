/*
 * Releases the owned descriptor when asked or on destruction.
 */
#include "platform/foundation/FileDescriptor.h"

#include <unistd.h>

#include <utility>

namespace Platform {

FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool FileDescriptor::close() {
    // The member becomes -1 before the close, so the destructor skips it even when the close
    // fails.
    return ::close(std::exchange(descriptor_, -1)) == 0;
}

} // namespace Platform
