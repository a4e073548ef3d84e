#pragma once

#include <cstddef>

namespace Lumora {

// sum = ((c[0] + c[1]) + c[2]) + ... sample by sample over frames, the channels added in their
// order, in one pass over the block however many there are (none: silence). sum is none of them.
void sumInOrder(const float* const* channels, std::size_t count, float* sum, unsigned frames);

} // namespace Lumora
