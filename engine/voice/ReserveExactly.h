#pragma once

#include <algorithm>
#include <vector>

namespace Lumora {

// Room for exactly frames samples: a buffer that holds more gives the rest back, so that a short
// block length keeps an instrument small. The samples within the new room are kept. Not on the
// render thread.
inline void reserveExactly(std::vector<float>& buffer, unsigned frames) {
    if (buffer.capacity() == frames) {
        return;
    }
    std::vector<float> resized;
    resized.reserve(frames);
    resized.assign(buffer.begin(), buffer.begin() + std::min<std::size_t>(buffer.size(), frames));
    buffer.swap(resized);
}

} // namespace Lumora
