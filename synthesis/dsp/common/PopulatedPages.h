#pragma once

#include <cstddef>

namespace Lumora::DSP {

// Pages mapped from the system for an object of `bytes`, made resident in one call before it is
// built: a plug-in instance builds its voices (some 20 kB each) as it is instantiated, and taking
// their pages from the heap one fault at a time costs many times more than populating them at once
// on a virtual machine. Throws std::bad_alloc when the system refuses.
void* populatedPages(std::size_t bytes);
// Gives back what populatedPages(bytes) answered, for the same bytes.
void releasePopulatedPages(void* pages, std::size_t bytes) noexcept;

} // namespace Lumora::DSP
