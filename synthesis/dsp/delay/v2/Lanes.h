#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The second-generation lines' vector loops: W floats, and their bit patterns, side by side, each
// lane doing what the sample loop does to one sample, the same operations in the same order. W is
// 4, or 8 in the functions built for AVX2 (see WideLoops.h). Groups are loaded and stored with
// memcpy in place: a function taking or giving eight lanes by value would change its calling
// convention between builds with and without AVX.
namespace Lumora::DSPv2::Lanes {

template <unsigned W>
struct Of;

template <>
struct Of<4> {
    using Float = float __attribute__((vector_size(16)));
    using Bits = std::int32_t __attribute__((vector_size(16)));
};

template <>
struct Of<8> {
    using Float = float __attribute__((vector_size(32)));
    using Bits = std::int32_t __attribute__((vector_size(32)));
};

// A finite sample's magnitude has a bit pattern of at most this (NaN and infinity have larger ones).
constexpr std::int32_t kLargestFinite = 0x7F7FFFFF;

// Sets the lanes of flags where v is not finite.
template <class F, class B>
[[gnu::always_inline]] inline void markNotFinite(B& flags, const F& v)
{
    const B magnitude = B{} + 0x7FFFFFFF;
    flags |= (reinterpret_cast<B>(v) & magnitude) > kLargestFinite;
}

// Whether no lane of flags (as markNotFinite sets them) is set.
template <class B>
[[gnu::always_inline]] inline bool noneSet(const B& flags)
{
    typename Of<4>::Bits four;
    if constexpr (sizeof(B) == 32)
        four = __builtin_shufflevector(flags, flags, 0, 1, 2, 3) | __builtin_shufflevector(flags, flags, 4, 5, 6, 7);
    else
        four = flags;
#if defined(__SSE2__)
    __m128 lanes;
    __builtin_memcpy(&lanes, &four, sizeof lanes);
    return _mm_movemask_ps(lanes) == 0;
#else
    return (four[0] | four[1] | four[2] | four[3]) == 0;
#endif
}

} // namespace Lumora::DSPv2::Lanes
