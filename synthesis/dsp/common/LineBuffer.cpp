#include "synthesis/dsp/common/LineBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace Lumora::DSP {

namespace {

// Lines from this length on (a few pages) are mapped on their own; shorter ones share the heap's
// pages, which are written anyway.
constexpr std::size_t kMappedBytes = 16384;

} // namespace

LineBuffer::LineBuffer(std::size_t size) : size_(size), used_(size)
{
    if (size == 0)
        return;
    const std::size_t bytes = size * sizeof(float);
    if (bytes >= kMappedBytes) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t length = (bytes + page - 1) / page * page;
        void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<float*>(pages);
        mapped_ = length;
        return;
    }
    data_ = static_cast<float*>(std::calloc(size, sizeof(float)));
    if (data_ == nullptr)
        throw std::bad_alloc();
}

LineBuffer::~LineBuffer()
{
    release();
}

LineBuffer::LineBuffer(LineBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , mapped_(std::exchange(other.mapped_, 0))
    , used_(std::exchange(other.used_, 0))
    , written_(std::exchange(other.written_, 0))
{
}

LineBuffer& LineBuffer::operator=(LineBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        used_ = std::exchange(other.used_, 0);
        written_ = std::exchange(other.written_, 0);
    }
    return *this;
}

void LineBuffer::clear()
{
    std::fill_n(data_, written_, 0.0f);
    written_ = 0;
}

void LineBuffer::useFirst(std::size_t n)
{
    clear();
    used_ = std::min(n, size_);
}

// A system without MADV_POPULATE_WRITE (before Linux 5.14) refuses it; each page then takes a write
// of the zero it holds, which faults it in, as the first block would. The rest of a mapped line's
// part in use, which blocks read before they have written it, is mapped for reading, so that those
// reads fault nowhere either (where the system maps its one page of zeros that costs no memory;
// where it gives every page read a page of its own, the first blocks would have taken them anyway).
void LineBuffer::populate(std::size_t n)
{
    const std::size_t samples = std::min(n, used_);
    if (samples == 0)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data_) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data_ + samples) + page - 1) / page * page;
#if defined(MADV_POPULATE_WRITE) && defined(MADV_POPULATE_READ)
    if (::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0) {
        const auto usedEnd = (reinterpret_cast<std::uintptr_t>(data_ + used_) + page - 1) / page * page;
        if (mapped_ != 0 && usedEnd > end)
            ::madvise(reinterpret_cast<void*>(end), usedEnd - end, MADV_POPULATE_READ);
        return;
    }
#endif
    volatile float* const cells = data_;
    const std::size_t perPage = page / sizeof(float);
    for (std::size_t i = 0; i < samples; i += perPage)
        cells[i] = cells[i];
    cells[samples - 1] = cells[samples - 1];
}

// Beyond the samples each has written both lines hold zeros.
void LineBuffer::copyFrom(const LineBuffer& other)
{
    clear();
    std::copy_n(other.data_, other.written_, data_);
    used_ = other.used_;
    written_ = other.written_;
}

void LineBuffer::release()
{
    if (mapped_ != 0)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
    used_ = 0;
    written_ = 0;
}

} // namespace Lumora::DSP
