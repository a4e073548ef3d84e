#pragma once

#include <cstddef>

namespace Lumora::DSP {

// The samples of a delay line, zeros until written. A long line takes fresh pages from the system,
// which read as zeros without being written, so that it costs memory only where its delays have
// written: an instrument's lines are sized for their longest delays, most of which a sound never
// uses, and an effect at rest writes nothing.
class LineBuffer {
public:
    LineBuffer() = default;
    explicit LineBuffer(std::size_t size);
    ~LineBuffer();
    LineBuffer(LineBuffer&& other) noexcept;
    LineBuffer& operator=(LineBuffer&& other) noexcept;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    float* data() { return data_; }
    const float* data() const { return data_; }
    std::size_t size() const { return size_; }
    float& operator[](std::size_t i) { return data_[i]; }
    float operator[](std::size_t i) const { return data_[i]; }
    float* begin() { return data_; }
    float* end() { return data_ + size_; }
    const float* begin() const { return data_; }
    const float* end() const { return data_ + size_; }

    // Its owner writes the line in turn from index 0 after each clear, so only the first samples
    // written since, at most the part in use, can hold anything: clear() zeros that much rather
    // than the whole line, and nothing for a line still clear (as a resting effect's is when it wakes).
    void noteWritten(std::size_t n) { written_ = n >= used_ - written_ ? used_ : written_ + n; }
    void clear();
    // From now on its owner writes only the first n samples (at most the line) and reads no
    // others: the rest of a mapped line is never touched, so a line sized for the longest delay
    // costs no more than the delays in use. Clears the line.
    void useFirst(std::size_t n);
    std::size_t used() const { return used_; }
    // Makes the pages that the first n samples written after a clear go to (at most the part in
    // use) resident in one call, as writing them would, without writing, and, for a mapped line,
    // the rest of the part in use, which blocks read before they write it, in another: an owner
    // that renders soon after it is prepared takes those pages now rather than one fault at a time
    // in its first blocks. The samples stay zeros.
    void populate(std::size_t n);
    // Every sample of other, a line of the same size, and the part of it in use.
    void copyFrom(const LineBuffer& other);

private:
    void release();

    float* data_ = nullptr;
    std::size_t size_ = 0;
    // The bytes mapped from the system, 0 for a short line taken from the heap.
    std::size_t mapped_ = 0;
    std::size_t used_ = 0;
    std::size_t written_ = 0;
};

} // namespace Lumora::DSP
