/*
 * Maps private anonymous pages with MAP_POPULATE so they are resident before use, throws
 * std::bad_alloc when mmap fails, and unmaps with the same page-rounded length.
 */
#include "synthesis/dsp/common/PopulatedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace Lumora::DSP {

namespace {

std::size_t wholePages(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 20000 bytes become 20480.
    return (bytes + page - 1) / page * page;
}

} // namespace

void* populatedPages(std::size_t bytes) {
    void* pages = ::mmap(nullptr, wholePages(bytes), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return pages;
}

void releasePopulatedPages(void* pages, std::size_t bytes) noexcept {
    if (pages != nullptr)
        ::munmap(pages, wholePages(bytes));
}

} // namespace Lumora::DSP
