#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace Lumora::DSP {

// A vector of trivially copyable T whose first N elements live inside it, spilling to the heap only
// beyond: the small records of an envelope, kept in the pages of the voice that holds it (populated
// at once) instead of small heap blocks faulted in one by one as an instance builds its voices. Its
// elements are reached through a pointer, as a std::vector's are, so reading one costs the same; that
// pointer may point inside the object, which therefore is neither copied nor moved.
template <class T, std::size_t N>
class InlineVector {
public:
    InlineVector() = default;
    InlineVector(const InlineVector&) = delete;
    InlineVector& operator=(const InlineVector&) = delete;

    // size value-initialised elements (the heap only beyond N).
    explicit InlineVector(std::size_t size) { resize(size); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    // Room for capacity elements, so that later pushes up to it allocate nothing (the heap only beyond N).
    void reserve(std::size_t capacity)
    {
        if (capacity > capacity_)
            grow(capacity);
    }
    void clear() { size_ = 0; }
    void push_back(const T& value)
    {
        if (size_ == capacity_)
            grow(2 * capacity_);
        data_[size_++] = value;
    }
    void resize(std::size_t size)
    {
        if (size > capacity_)
            grow(size);
        std::fill(data_ + std::min(size_, size), data_ + size, T{});
        size_ = size;
    }

private:
    void grow(std::size_t capacity)
    {
        auto more = std::make_unique<T[]>(capacity);
        std::copy(data_, data_ + size_, more.get());
        heap_ = std::move(more);
        data_ = heap_.get();
        capacity_ = capacity;
    }

    T inline_[N]{};
    T* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
    // Only the elements beyond N need the heap; a bare array's pointer, since capacity_ already tells its
    // length (a voice holds eighteen of these).
    std::unique_ptr<T[]> heap_;
};

} // namespace Lumora::DSP
