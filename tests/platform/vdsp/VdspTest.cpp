#include "platform/vdsp/Vdsp.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Vdsp = Platform::Vdsp;

namespace {

const std::vector<size_t> kSizes{0, 1, 3, 7, 64, 513};

// Every length up to a hundred and a long one: each count of whole vectors and each part-vector
// of the wide loops.
std::vector<size_t> everyShortSize()
{
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 100; ++n)
        sizes.push_back(n);
    sizes.push_back(513);
    return sizes;
}

// Deterministic, varied test data, away from zero so that division stays finite.
std::vector<float> signal(size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    uint32_t s = seed * 2654435761u + 1u;
    for (auto& x : v) {
        s = s * 1664525u + 1013904223u;
        const float r = static_cast<float>(s >> 8) / static_cast<float>(1u << 24); // [0, 1)
        x = (r - 0.5f) * 8.0f;
        x += x < 0.0f ? -0.25f : 0.25f;
    }
    return v;
}

// Exact equality: the loops and the references are the same IEEE operations in the same order
// (the build forbids contraction into fused multiply-add), so vectorising must not change a bit.
void expectSame(const std::vector<float>& expected, const std::vector<float>& actual, const std::string& what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], actual[i]) << what << " at " << i;
}

// Operations of the form dst = f(a, b), dst = f(a) and dst = f(a, b, c) against per-sample references.
struct BinaryCase {
    const char* name;
    std::function<void(const float*, const float*, float*, size_t)> run;
    std::function<float(float, float)> reference;
};

struct UnaryCase {
    const char* name;
    std::function<void(const float*, float*, size_t)> run;
    std::function<float(float)> reference;
};

struct TernaryCase {
    const char* name;
    std::function<void(const float*, const float*, const float*, float*, size_t)> run;
    std::function<float(float, float, float)> reference;
};

const std::vector<BinaryCase> kBinaryCases{
    {"add", Vdsp::add, [](float a, float b) { return a + b; }},
    {"subtract", Vdsp::subtract, [](float a, float b) { return a - b; }},
    {"multiply", Vdsp::multiply, [](float a, float b) { return a * b; }},
    {"divide", Vdsp::divide, [](float a, float b) { return a / b; }},
    {"scaleAdd", [](const float* a, const float* b, float* d, size_t n) { Vdsp::scaleAdd(a, 0.7f, b, d, n); },
     [](float a, float b) { return a * 0.7f + b; }},
    {"scaleAddScaled",
     [](const float* a, const float* b, float* d, size_t n) { Vdsp::scaleAddScaled(a, 0.7f, b, -1.3f, d, n); },
     [](float a, float b) { return a * 0.7f + b * -1.3f; }},
    {"multiplyScaledTwice",
     [](const float* a, const float* b, float* d, size_t n) { Vdsp::multiplyScaledTwice(a, b, 0.8f, 0.3f, d, n); },
     [](float a, float b) {
         float x = a * b;
         x = x * 0.8f;
         return x * 0.3f;
     }},
};

const std::vector<UnaryCase> kUnaryCases{
    {"scale", [](const float* a, float* d, size_t n) { Vdsp::scale(a, -0.3f, d, n); },
     [](float a) { return a * -0.3f; }},
    {"scaleTwice", [](const float* a, float* d, size_t n) { Vdsp::scaleTwice(a, 0.8f, 0.3f, d, n); },
     [](float a) {
         float x = a * 0.8f;
         return x * 0.3f;
     }},
    {"scaleThrice", [](const float* a, float* d, size_t n) { Vdsp::scaleThrice(a, 0.8f, 0.3f, 1.1f, d, n); },
     [](float a) {
         float x = a * 0.8f;
         x = x * 0.3f;
         return x * 1.1f;
     }},
    {"scaleTwiceWide", [](const float* a, float* d, size_t n) { Vdsp::scaleTwiceWide(a, 0.8f, 0.3f, d, n); },
     [](float a) {
         float x = a * 0.8f;
         return x * 0.3f;
     }},
    {"scaleThriceWide",
     [](const float* a, float* d, size_t n) { Vdsp::scaleThriceWide(a, 0.8f, 0.3f, 1.1f, d, n); },
     [](float a) {
         float x = a * 0.8f;
         x = x * 0.3f;
         return x * 1.1f;
     }},
    {"addScalar", [](const float* a, float* d, size_t n) { Vdsp::addScalar(a, 1.7f, d, n); },
     [](float a) { return a + 1.7f; }},
    {"square", Vdsp::square, [](float a) { return a * a; }},
    {"clip", [](const float* a, float* d, size_t n) { Vdsp::clip(a, -1.5f, 2.0f, d, n); },
     [](float a) { return a < -1.5f ? -1.5f : (a > 2.0f ? 2.0f : a); }},
};

const std::vector<TernaryCase> kTernaryCases{
    {"multiplyAdd", Vdsp::multiplyAdd, [](float a, float b, float c) { return a * b + c; }},
    {"addThreeScaled",
     [](const float* a, const float* b, const float* c, float* dst, size_t n) {
         Vdsp::addThreeScaled(a, b, c, 0.5f, dst, n);
     },
     [](float a, float b, float c) { return ((a + b) + c) * 0.5f; }},
};

} // namespace

TEST(VdspArithmetic, BinaryOperationsMatchReferenceInAndOutOfPlace)
{
    for (const auto& op : kBinaryCases) {
        for (size_t n : kSizes) {
            const std::string what = std::string(op.name) + " n=" + std::to_string(n);
            const auto a = signal(n, 1), b = signal(n, 2);
            std::vector<float> expected(n);
            for (size_t i = 0; i < n; ++i)
                expected[i] = op.reference(a[i], b[i]);

            std::vector<float> out(n, 99.0f);
            op.run(a.data(), b.data(), out.data(), n);
            expectSame(expected, out, what + " out of place");

            auto intoA = a;
            op.run(intoA.data(), b.data(), intoA.data(), n);
            expectSame(expected, intoA, what + " in place on a");

            auto intoB = b;
            op.run(a.data(), intoB.data(), intoB.data(), n);
            expectSame(expected, intoB, what + " in place on b");
        }
    }
}

// The wide loops take whole vectors and the block's last part-vector under a mask: every length
// up to a hundred (each count of whole vectors and each part), from pointers at every float offset
// of a vector, out of place and in place. Each sample is the reference's, and nothing before the
// block or after its end is written.
TEST(VdspArithmetic, EveryShortLengthAndOffsetMatchesTheReference)
{
    constexpr size_t kGuard = 8;
    constexpr float kUntouched = 99.0f;
    const auto guarded = [&](const std::vector<float>& buffer, size_t offset, size_t n, const std::string& what) {
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (i < offset || i >= offset + n) {
                ASSERT_EQ(kUntouched, buffer[i]) << what << " wrote outside the block at " << i;
            }
        }
    };
    const auto placed = [&](const std::vector<float>& samples, size_t offset) {
        std::vector<float> buffer(offset + samples.size() + kGuard, kUntouched);
        std::copy(samples.begin(), samples.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
        return buffer;
    };
    const auto block = [](const std::vector<float>& buffer, size_t offset, size_t n) {
        const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<float>(from, from + static_cast<std::ptrdiff_t>(n));
    };
    for (size_t n = 0; n <= 100; ++n) {
        const auto a = signal(n, 11), b = signal(n, 12);
        for (size_t offset = 0; offset < 8; ++offset) {
            const std::string at = " n=" + std::to_string(n) + " offset=" + std::to_string(offset);
            const auto inA = placed(a, offset + 1), inB = placed(b, 7 - offset);
            for (const BinaryCase& op : kBinaryCases) {
                const std::string what = op.name + at;
                std::vector<float> expected(n);
                for (size_t i = 0; i < n; ++i)
                    expected[i] = op.reference(a[i], b[i]);
                auto out = placed(std::vector<float>(n, kUntouched), offset);
                op.run(inA.data() + offset + 1, inB.data() + 7 - offset, out.data() + offset, n);
                expectSame(expected, block(out, offset, n), what + " out of place");
                guarded(out, offset, n, what + " out of place");
                auto onA = inA;
                op.run(onA.data() + offset + 1, inB.data() + 7 - offset, onA.data() + offset + 1, n);
                expectSame(expected, block(onA, offset + 1, n), what + " in place");
                guarded(onA, offset + 1, n, what + " in place");
            }
            const auto inC = placed(signal(n, 13), offset + 3);
            for (const TernaryCase& op : kTernaryCases) {
                const std::string what = op.name + at;
                const auto c = signal(n, 13);
                std::vector<float> expected(n);
                for (size_t i = 0; i < n; ++i)
                    expected[i] = op.reference(a[i], b[i], c[i]);
                auto out = placed(std::vector<float>(n, kUntouched), offset);
                op.run(inA.data() + offset + 1, inB.data() + 7 - offset, inC.data() + offset + 3, out.data() + offset,
                       n);
                expectSame(expected, block(out, offset, n), what + " out of place");
                guarded(out, offset, n, what + " out of place");
            }
            for (const UnaryCase& op : kUnaryCases) {
                const std::string what = op.name + at;
                std::vector<float> expected(n);
                for (size_t i = 0; i < n; ++i)
                    expected[i] = op.reference(a[i]);
                auto out = placed(std::vector<float>(n, kUntouched), offset);
                op.run(inA.data() + offset + 1, out.data() + offset, n);
                expectSame(expected, block(out, offset, n), what + " out of place");
                guarded(out, offset, n, what + " out of place");
                auto onA = inA;
                op.run(onA.data() + offset + 1, onA.data() + offset + 1, n);
                expectSame(expected, block(onA, offset + 1, n), what + " in place");
                guarded(onA, offset + 1, n, what + " in place");
            }
        }
    }
}

// Blocks that each end where a page nothing may touch begins: a load or store past a block's end
// faults at once, which the sanitizer, blind to masked vector loads and stores, would not report.
class PageEndBlocks {
public:
    explicit PageEndBlocks(size_t count)
        : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        for (size_t k = 0; k < count; ++k) {
            void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            EXPECT_NE(p, MAP_FAILED);
            EXPECT_EQ(0, mprotect(static_cast<char*>(p) + page_, page_, PROT_NONE));
            regions_.push_back(static_cast<char*>(p));
        }
    }
    ~PageEndBlocks()
    {
        for (char* p : regions_)
            munmap(p, 2 * page_);
    }
    PageEndBlocks(const PageEndBlocks&) = delete;
    PageEndBlocks& operator=(const PageEndBlocks&) = delete;

    // Block k's last n samples before its guard page, filled with the test signal.
    float* operator()(size_t k, size_t n) const
    {
        float* block = reinterpret_cast<float*>(regions_[k] + page_) - n;
        const auto values = signal(n, static_cast<uint32_t>(k + 1));
        std::copy(values.begin(), values.end(), block);
        return block;
    }

private:
    size_t page_;
    std::vector<char*> regions_;
};

// Every operation with a wide loop, over every length up to five vectors, with each input and
// output at the end of its block: none reads or writes a sample past the block's end (a fault
// ends the test).
TEST(VdspMemory, NoOperationTouchesPastABlocksEnd)
{
    const PageEndBlocks at(10);
    using Run = std::function<void(size_t n)>;
    const std::vector<std::pair<const char*, Run>> operations{
        {"addPairs", [&](size_t n) { Vdsp::addPairs(at(0, n), at(1, n), at(2, n), at(3, n), at(4, n), at(5, n), n); }},
        {"scalePairs", [&](size_t n) { Vdsp::scalePairs(at(0, n), 0.5f, at(1, n), at(2, n), 1.5f, at(3, n), n); }},
        {"scaleApart", [&](size_t n) { Vdsp::scaleApart(at(0, n), 0.5f, 1.5f, at(1, n), at(2, n), n); }},
        {"scaleAddScaledPairs",
         [&](size_t n) {
             Vdsp::scaleAddScaledPairs(at(0, n), 0.5f, at(1, n), 1.5f, at(2, n), at(3, n), 0.3f, at(4, n), 0.7f,
                                       at(5, n), n);
         }},
        {"scaleAddScaledSumPairs",
         [&](size_t n) {
             Vdsp::scaleAddScaledSumPairs(at(0, n), 0.5f, at(1, n), at(2, n), 1.5f, at(3, n), at(4, n), 0.3f,
                                          at(5, n), 0.7f, at(6, n), n);
         }},
        {"scaleAddScaledTwice",
         [&](size_t n) {
             Vdsp::scaleAddScaledTwice(at(0, n), at(1, n), 0.5f, 1.5f, at(2, n), 0.3f, 0.7f, at(3, n), n);
         }},
        {"scaleAddScaledThenSum",
         [&](size_t n) {
             const float* const a[3] = {at(0, n), at(1, n), at(2, n)};
             const float* const b[3] = {at(3, n), at(4, n), at(5, n)};
             float* const parts[3] = {at(6, n), at(7, n), at(8, n)};
             const float scales[3] = {0.5f, 1.5f, -0.7f};
             Vdsp::scaleAddScaledThenSum(a, scales, b, scales, 0.3f, parts, at(9, n), n);
         }},
        {"allZero", [&](size_t n) { Vdsp::allZero(at(0, n), n); }},
        {"rampMultiply", [&](size_t n) { Vdsp::rampMultiply(at(0, n), 0.9f, -0.01f, at(1, n), n); }},
        {"rampMultiplyAdd", [&](size_t n) { Vdsp::rampMultiplyAdd(at(0, n), 0.9f, -0.01f, at(1, n), n); }},
        {"rampInclusiveSquared", [&](size_t n) { Vdsp::rampInclusiveSquared(0.9f, 0.1f, at(0, n), n); }},
        {"rampSquaredMultiplyScaledTwice",
         [&](size_t n) { Vdsp::rampSquaredMultiplyScaledTwice(at(0, n), 0.9f, -0.01f, 0.5f, 1.5f, at(1, n), n); }},
    };
    for (size_t n = 0; n <= 40; ++n) {
        for (const auto& operation : operations)
            operation.second(n);
        for (const BinaryCase& op : kBinaryCases)
            op.run(at(0, n), at(1, n), at(2, n), n);
        for (const UnaryCase& op : kUnaryCases)
            op.run(at(0, n), at(1, n), n);
        for (const TernaryCase& op : kTernaryCases)
            op.run(at(0, n), at(1, n), at(2, n), at(3, n), n);
    }
}

// An output that starts a few samples after an input reads, at each sample, what the one-by-one
// loop has already written there: the results then run through one another like a recursion. One
// that starts before it reads only what is still to be overwritten. Each operation with the output
// behind or ahead of either input by up to a vector and one, over every length up to five vectors
// (a part-vector alone, whole ones and both).
TEST(VdspArithmetic, OutputIntoAShiftedInputMatchesTheOneByOneLoop)
{
    const std::vector<ptrdiff_t> shifts{-9, -8, -7, -3, -1, 1, 2, 3, 7, 8, 9};
    // The block got, shifted by `shift`: the input at `from`, the output at `to`.
    struct Shifted {
        std::vector<float> got, want;
        size_t from, to;
        Shifted(size_t n, ptrdiff_t shift)
            : got(signal(n + static_cast<size_t>(std::abs(shift)), static_cast<uint32_t>(n))), want(got),
              from(shift < 0 ? static_cast<size_t>(-shift) : 0), to(shift < 0 ? 0 : static_cast<size_t>(shift))
        {
        }
    };
    for (size_t n = 0; n <= 40; ++n) {
        const auto x = signal(n, 2), y = signal(n, 3);
        for (const ptrdiff_t shift : shifts) {
            const std::string at = " n=" + std::to_string(n) + " shift " + std::to_string(shift);
            for (const BinaryCase& op : kBinaryCases) {
                for (const bool shiftA : {true, false}) {
                    Shifted b(n, shift);
                    for (size_t i = 0; i < n; ++i) {
                        const float v = b.want[b.from + i];
                        b.want[b.to + i] = shiftA ? op.reference(v, x[i]) : op.reference(x[i], v);
                    }
                    if (shiftA)
                        op.run(b.got.data() + b.from, x.data(), b.got.data() + b.to, n);
                    else
                        op.run(x.data(), b.got.data() + b.from, b.got.data() + b.to, n);
                    expectSame(b.want, b.got, std::string(op.name) + (shiftA ? " on a" : " on b") + at);
                }
            }
            for (const UnaryCase& op : kUnaryCases) {
                Shifted b(n, shift);
                for (size_t i = 0; i < n; ++i)
                    b.want[b.to + i] = op.reference(b.want[b.from + i]);
                op.run(b.got.data() + b.from, b.got.data() + b.to, n);
                expectSame(b.want, b.got, std::string(op.name) + at);
            }
            for (const TernaryCase& op : kTernaryCases) {
                for (int which = 0; which < 3; ++which) {
                    Shifted b(n, shift);
                    // The shifted input in place `which`, the other two in order.
                    const auto inputs = [&](const float* s, const float* t, const float* u) {
                        return which == 0 ? std::array{s, t, u}
                                          : which == 1 ? std::array{t, s, u} : std::array{t, u, s};
                    };
                    for (size_t i = 0; i < n; ++i) {
                        const auto in = inputs(&b.want[b.from + i], &x[i], &y[i]);
                        b.want[b.to + i] = op.reference(*in[0], *in[1], *in[2]);
                    }
                    const auto in = inputs(b.got.data() + b.from, x.data(), y.data());
                    op.run(in[0], in[1], in[2], b.got.data() + b.to, n);
                    expectSame(b.want, b.got, std::string(op.name) + " on input " + std::to_string(which) + at);
                }
            }
        }
    }
}

TEST(VdspArithmetic, UnaryOperationsMatchReferenceInAndOutOfPlace)
{
    for (const auto& op : kUnaryCases) {
        for (size_t n : kSizes) {
            const std::string what = std::string(op.name) + " n=" + std::to_string(n);
            const auto a = signal(n, 3);
            std::vector<float> expected(n);
            for (size_t i = 0; i < n; ++i)
                expected[i] = op.reference(a[i]);

            std::vector<float> out(n, 99.0f);
            op.run(a.data(), out.data(), n);
            expectSame(expected, out, what + " out of place");

            auto inPlace = a;
            op.run(inPlace.data(), inPlace.data(), n);
            expectSame(expected, inPlace, what + " in place");
        }
    }
}

// Two scales of one input, each output the input's product as scale() gives it, with either output
// on the input.
TEST(VdspArithmetic, ScaleApartIsTwoScalesInAndOutOfPlace)
{
    for (size_t n : everyShortSize()) {
        const std::string what = "scaleApart n=" + std::to_string(n);
        const auto a = signal(n, 7);
        std::vector<float> first(n), second(n);
        Vdsp::scale(a.data(), -0.3f, first.data(), n);
        Vdsp::scale(a.data(), 1.7f, second.data(), n);
        std::vector<float> out1(n, 99.0f), out2(n, 99.0f);
        Vdsp::scaleApart(a.data(), -0.3f, 1.7f, out1.data(), out2.data(), n);
        expectSame(first, out1, what + " out of place, first");
        expectSame(second, out2, what + " out of place, second");
        auto into1 = a;
        Vdsp::scaleApart(into1.data(), -0.3f, 1.7f, into1.data(), out2.data(), n);
        expectSame(first, into1, what + " on the input, first");
        expectSame(second, out2, what + " beside the input, second");
        auto into2 = a;
        Vdsp::scaleApart(into2.data(), -0.3f, 1.7f, out1.data(), into2.data(), n);
        expectSame(first, out1, what + " beside the input, first");
        expectSame(second, into2, what + " on the input, second");
    }
    Vdsp::scaleApart(nullptr, 1.0f, 2.0f, nullptr, nullptr, 0);
}

// Two passes in one: each output what its one pass gives (add, scaleAddScaled, scale), out of
// place, on one of its own inputs, and with one input shared by both pairs.
TEST(VdspArithmetic, PairsAreTwoPassesInAndOutOfPlace)
{
    using Pairs = void (*)(const float*, const float*, float*, const float*, const float*, float*, size_t);
    using One = void (*)(const float*, const float*, float*, size_t);
    struct Kind {
        const char* name;
        Pairs pairs;
        One first;  // the first pair's pass
        One second; // the second pair's
    };
    const Kind kinds[] = {
        {"addPairs", Vdsp::addPairs, Vdsp::add, Vdsp::add},
        {"scaleAddScaledPairs",
         [](const float* a1, const float* b1, float* d1, const float* a2, const float* b2, float* d2, size_t n) {
             Vdsp::scaleAddScaledPairs(a1, -0.3f, b1, 1.7f, d1, a2, 0.6f, b2, -2.5f, d2, n);
         },
         [](const float* a, const float* b, float* d, size_t n) { Vdsp::scaleAddScaled(a, -0.3f, b, 1.7f, d, n); },
         [](const float* a, const float* b, float* d, size_t n) { Vdsp::scaleAddScaled(a, 0.6f, b, -2.5f, d, n); }},
        // b takes no part in a scale.
        {"scalePairs",
         [](const float*, const float* b1, float* d1, const float*, const float* b2, float* d2, size_t n) {
             Vdsp::scalePairs(b1, -0.3f, d1, b2, 1.7f, d2, n);
         },
         [](const float*, const float* b, float* d, size_t n) { Vdsp::scale(b, -0.3f, d, n); },
         [](const float*, const float* b, float* d, size_t n) { Vdsp::scale(b, 1.7f, d, n); }},
    };
    for (const Kind& kind : kinds) {
        for (size_t n : everyShortSize()) {
            const std::string what = std::string(kind.name) + " n=" + std::to_string(n);
            const auto a1 = signal(n, 4), b1 = signal(n, 5), a2 = signal(n, 6), b2 = signal(n, 8);
            std::vector<float> first(n), second(n), shared(n);
            kind.first(a1.data(), b1.data(), first.data(), n);
            kind.second(a2.data(), b2.data(), second.data(), n);
            kind.second(a1.data(), b2.data(), shared.data(), n);
            std::vector<float> out1(n, 99.0f), out2(n, 99.0f);
            kind.pairs(a1.data(), b1.data(), out1.data(), a2.data(), b2.data(), out2.data(), n);
            expectSame(first, out1, what + " out of place, first");
            expectSame(second, out2, what + " out of place, second");
            auto onA = a1, onB = b2;
            kind.pairs(onA.data(), b1.data(), onA.data(), a2.data(), onB.data(), onB.data(), n);
            expectSame(first, onA, what + " on a, first");
            expectSame(second, onB, what + " on b, second");
            auto sharedOut = b2;
            kind.pairs(a1.data(), b1.data(), out1.data(), a1.data(), sharedOut.data(), sharedOut.data(), n);
            expectSame(first, out1, what + " shared input, first");
            expectSame(shared, sharedOut, what + " shared input, second");
        }
        kind.pairs(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    }
}

// The sums' pairs are addPairs then scaleAddScaledPairs, bit for bit: out of place and each output
// on its own a input.
TEST(VdspArithmetic, SumPairsAreAddPairsThenScaleAddScaledPairs)
{
    for (size_t n : everyShortSize()) {
        const std::string what = "scaleAddScaledSumPairs n=" + std::to_string(n);
        const auto a1 = signal(n, 4), b = signal(n, 5), c1 = signal(n, 6), a2 = signal(n, 7), c2 = signal(n, 8);
        std::vector<float> sum1(n), sum2(n), first(n), second(n);
        Vdsp::addPairs(b.data(), c1.data(), sum1.data(), b.data(), c2.data(), sum2.data(), n);
        Vdsp::scaleAddScaledPairs(a1.data(), -0.3f, sum1.data(), 1.7f, first.data(), a2.data(), 0.6f, sum2.data(),
                                  -2.5f, second.data(), n);
        std::vector<float> out1(n, 99.0f), out2(n, 99.0f);
        Vdsp::scaleAddScaledSumPairs(a1.data(), -0.3f, b.data(), c1.data(), 1.7f, out1.data(), a2.data(), 0.6f,
                                     c2.data(), -2.5f, out2.data(), n);
        expectSame(first, out1, what + " out of place, first");
        expectSame(second, out2, what + " out of place, second");
        auto on1 = a1, on2 = a2;
        Vdsp::scaleAddScaledSumPairs(on1.data(), -0.3f, b.data(), c1.data(), 1.7f, on1.data(), on2.data(), 0.6f,
                                     c2.data(), -2.5f, on2.data(), n);
        expectSame(first, on1, what + " on a1");
        expectSame(second, on2, what + " on a2");
    }
    Vdsp::scaleAddScaledSumPairs(nullptr, 1.0f, nullptr, nullptr, 1.0f, nullptr, nullptr, 1.0f, nullptr, 1.0f, nullptr,
                                 0);
}

// The chained scales stand for separate scale passes: each product rounds (and overflows or
// underflows) on its own, where a single product by the folded factor would not.
TEST(VdspArithmetic, ChainedScalesEqualSeparatePassesAtTheEdges)
{
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> a{big, -big, tiny, 3.0f * tiny, -0.0f, 0.0f, inf, -inf, 1.0f / 3.0f, 0.1f};
    const struct {
        float first, second, third;
    } factors[] = {{2.0f, 0.5f, 1.0f}, {0.5f, 2.0f, 3.0f}, {0.8f, 0.3f, 1.1f}, {0.0f, inf, 1.0f}, {-1.0f, 0.0f, 2.0f}};
    for (const auto& f : factors) {
        std::vector<float> twice(a.size()), thrice(a.size()), twiceWide(a.size()), thriceWide(a.size());
        Vdsp::scaleTwice(a.data(), f.first, f.second, twice.data(), a.size());
        Vdsp::scaleThrice(a.data(), f.first, f.second, f.third, thrice.data(), a.size());
        Vdsp::scaleTwiceWide(a.data(), f.first, f.second, twiceWide.data(), a.size());
        Vdsp::scaleThriceWide(a.data(), f.first, f.second, f.third, thriceWide.data(), a.size());
        auto separate = a;
        Vdsp::scale(separate.data(), f.first, separate.data(), separate.size());
        Vdsp::scale(separate.data(), f.second, separate.data(), separate.size());
        for (size_t i = 0; i < a.size(); ++i) {
            // Bit patterns, so that a NaN, the sign of a zero and a flushed denormal all count.
            EXPECT_EQ(std::bit_cast<uint32_t>(separate[i]), std::bit_cast<uint32_t>(twice[i])) << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(separate[i]), std::bit_cast<uint32_t>(twiceWide[i])) << i;
        }
        Vdsp::scale(separate.data(), f.third, separate.data(), separate.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(std::bit_cast<uint32_t>(separate[i]), std::bit_cast<uint32_t>(thrice[i])) << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(separate[i]), std::bit_cast<uint32_t>(thriceWide[i])) << i;
        }
    }
}

TEST(VdspArithmetic, ThreeInputOperationsMatchReferenceInPlaceOnEveryInput)
{
    for (const auto& op : kTernaryCases) {
        for (size_t n : kSizes) {
            const std::string what = std::string(op.name) + " n=" + std::to_string(n);
            const auto a = signal(n, 4), b = signal(n, 5), c = signal(n, 6);
            std::vector<float> expected(n);
            for (size_t i = 0; i < n; ++i)
                expected[i] = op.reference(a[i], b[i], c[i]);

            std::vector<float> out(n, 99.0f);
            op.run(a.data(), b.data(), c.data(), out.data(), n);
            expectSame(expected, out, what + " out of place");

            for (int which = 0; which < 3; ++which) {
                auto a2 = a, b2 = b, c2 = c;
                float* dst = which == 0 ? a2.data() : which == 1 ? b2.data() : c2.data();
                op.run(a2.data(), b2.data(), c2.data(), dst, n);
                expectSame(expected, which == 0 ? a2 : which == 1 ? b2 : c2,
                           what + " in place on input " + std::to_string(which));
            }
        }
    }
}

TEST(VdspArithmetic, ThreeScaleAddsThenTheirSumAreTheSeparatePasses)
{
    for (size_t n : everyShortSize()) {
        std::vector<float> in[6];
        for (uint32_t k = 0; k < 6; ++k)
            in[k] = signal(n, 10 + k);
        const float* const a[3] = {in[0].data(), in[1].data(), in[2].data()};
        const float* const b[3] = {in[3].data(), in[4].data(), in[5].data()};
        const float scaleA[3] = {0.7f, -1.3f, 0.25f};
        const float scaleB[3] = {0.3f, 2.1f, -0.6f};
        std::vector<float> want[3], got[3];
        for (int k = 0; k < 3; ++k) {
            want[k].assign(n, 0.0f);
            got[k].assign(n, 99.0f);
            Vdsp::scaleAddScaled(a[k], scaleA[k], b[k], scaleB[k], want[k].data(), n);
        }
        std::vector<float> wantSum(n), gotSum(n, 99.0f);
        Vdsp::addThreeScaled(want[0].data(), want[1].data(), want[2].data(), 0.5f, wantSum.data(), n);
        float* const parts[3] = {got[0].data(), got[1].data(), got[2].data()};
        Vdsp::scaleAddScaledThenSum(a, scaleA, b, scaleB, 0.5f, parts, gotSum.data(), n);
        const std::string what = "n=" + std::to_string(n);
        for (int k = 0; k < 3; ++k)
            expectSame(want[k], got[k], what + " part " + std::to_string(k));
        expectSame(wantSum, gotSum, what + " sum");
    }
}

TEST(VdspArithmetic, ZeroLengthCallsTouchNothing)
{
    // Null pointers prove that nothing is dereferenced (the sanitizers also reject a memmove from null).
    Vdsp::fill(1.0f, nullptr, 0);
    Vdsp::clear(nullptr, 0);
    Vdsp::copy(nullptr, nullptr, 0);
    Vdsp::copyStrided(nullptr, 1, nullptr, -1, 0);
    for (const auto& op : kBinaryCases)
        op.run(nullptr, nullptr, nullptr, 0);
    for (const auto& op : kUnaryCases)
        op.run(nullptr, nullptr, 0);
    for (const auto& op : kTernaryCases)
        op.run(nullptr, nullptr, nullptr, nullptr, 0);
    Vdsp::ramp(0.0f, 1.0f, nullptr, 0);
    Vdsp::rampInclusive(0.0f, 1.0f, nullptr, 0);
    Vdsp::rampInclusiveSquared(0.0f, 1.0f, nullptr, 0);
    Vdsp::rampExclusive(0.0f, 1.0f, nullptr, 0);
    EXPECT_EQ(0.5f, Vdsp::rampMultiply(nullptr, 0.5f, 0.1f, nullptr, 0));
    EXPECT_EQ(0.5f, Vdsp::rampMultiplyAdd(nullptr, 0.5f, 0.1f, nullptr, 0));
    Vdsp::rampSquaredMultiplyScaledTwice(nullptr, 0.5f, 0.1f, 1.0f, 1.0f, nullptr, 0);
    Vdsp::tableLookup(nullptr, 1.0f, 0.0f, nullptr, 0, nullptr, 0);
    EXPECT_EQ(0.0f, Vdsp::sum(nullptr, 0));
    EXPECT_EQ(0.0f, Vdsp::maxMagnitude(nullptr, 0));
    Vdsp::BiquadHistory h{1.0f, 2.0f, 3.0f, 4.0f};
    Vdsp::biquad(Vdsp::BiquadCoefficients{0.5f, 0.1f, 0.1f, 0.2f, 0.1f}, h, nullptr, nullptr, 0);
    EXPECT_EQ(1.0f, h.x1);
    EXPECT_EQ(2.0f, h.x2);
    EXPECT_EQ(3.0f, h.y1);
    EXPECT_EQ(4.0f, h.y2);
}

TEST(VdspMemory, FillAndClearWriteExactlyNSamples)
{
    for (size_t n : kSizes) {
        std::vector<float> buffer(n + 1, 7.0f);
        Vdsp::fill(-2.5f, buffer.data(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(-2.5f, buffer[i]);
        EXPECT_EQ(7.0f, buffer[n]);
        Vdsp::clear(buffer.data(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(0.0f, buffer[i]);
        EXPECT_EQ(7.0f, buffer[n]);
    }
}

TEST(VdspMemory, CopyHandlesOverlapInBothDirections)
{
    const size_t n = 513;
    const auto original = signal(n + 5, 7);

    std::vector<float> plain(n);
    Vdsp::copy(original.data(), plain.data(), n);
    expectSame(std::vector<float>(original.begin(), original.begin() + n), plain, "plain copy");

    // Shift right by 5 within one buffer: a forward loop would smear the first samples.
    auto right = original;
    Vdsp::copy(right.data(), right.data() + 5, n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(original[i], right[i + 5]) << i;

    auto left = original;
    Vdsp::copy(left.data() + 5, left.data(), n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(original[i + 5], left[i]) << i;

    auto same = original;
    Vdsp::copy(same.data(), same.data(), n);
    expectSame(original, same, "copy onto itself");
}

TEST(VdspMemory, CopyStridedGathersScattersAndReverses)
{
    const std::vector<float> interleaved{0, 10, 1, 11, 2, 12, 3, 13};
    std::vector<float> right(4);
    Vdsp::copyStrided(interleaved.data() + 1, 2, right.data(), 1, 4);
    EXPECT_EQ((std::vector<float>{10, 11, 12, 13}), right);

    std::vector<float> out(8, 0.0f);
    Vdsp::copyStrided(right.data(), 1, out.data(), 2, 4);
    EXPECT_EQ((std::vector<float>{10, 0, 11, 0, 12, 0, 13, 0}), out);

    // A negative stride walks backwards from the pointer given.
    std::vector<float> reversed(4);
    Vdsp::copyStrided(right.data() + 3, -1, reversed.data(), 1, 4);
    EXPECT_EQ((std::vector<float>{13, 12, 11, 10}), reversed);
}

TEST(VdspReduction, SumAndMaxMagnitude)
{
    for (size_t n : kSizes) {
        const auto a = signal(n, 8);
        float total = 0.0f, largest = 0.0f;
        for (float x : a) {
            total += x;
            largest = std::max(largest, std::fabs(x));
        }
        EXPECT_FLOAT_EQ(total, Vdsp::sum(a.data(), n)) << n;
        EXPECT_EQ(largest, Vdsp::maxMagnitude(a.data(), n)) << n;
    }
    const std::vector<float> negativePeak{0.5f, -3.0f, 2.0f};
    EXPECT_EQ(3.0f, Vdsp::maxMagnitude(negativePeak.data(), negativePeak.size()));
}

// Silence is every sample +0 or -0, whatever the others around it: over every length up to five
// vectors and at each starting lane, one sample at each place set to a zero of either sign, a
// denormal, a NaN or a plain value, among +0s or -0s, with a plain value just past the block's end
// that must not be read as part of it.
TEST(VdspReduction, AllZeroIsEverySampleAZeroOfEitherSign)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float values[] = {0.0f, -0.0f, denormal, -denormal, nan, 1.0f, -2.5f};
    for (size_t n = 0; n <= 40; ++n) {
        for (size_t offset = 0; offset < 8; ++offset) {
            for (const float background : {0.0f, -0.0f}) {
                std::vector<float> block(offset + n + 1, background);
                block[offset + n] = 1.0f;
                const float* x = block.data() + offset;
                EXPECT_TRUE(Vdsp::allZero(x, n)) << "n=" << n << " offset " << offset;
                for (size_t at = 0; at < n; ++at) {
                    for (const float v : values) {
                        block[offset + at] = v;
                        const bool want = std::bit_cast<uint32_t>(v) << 1 == 0;
                        ASSERT_EQ(want, Vdsp::allZero(x, n)) << "n=" << n << " offset " << offset << " " << v
                                                             << " at " << at;
                    }
                    block[offset + at] = background;
                }
            }
        }
    }
}

// The two sums and the peak of one pass are those of two scaleAddScaled passes and maxMagnitude,
// bit for bit, at every length around the vector width, with a NaN and infinities among the inputs
// (a NaN sum is never the peak, nor hides an earlier one; an infinite one is the peak).
TEST(VdspReduction, ScaleAddScaledTwiceIsTwoPassesAndThePeakOfTheFirst)
{
    for (size_t n : everyShortSize()) {
        for (int special = 0; special < 3; ++special) {
            auto a = signal(n, 3), b = signal(n, 4);
            // The peak, then a NaN in the same lane of the next group of eight, and one in the tail.
            if (n > 24 && special == 1) {
                a[0] = 1000.0f;
                a[8] = std::numeric_limits<float>::quiet_NaN();
                a[n - 1] = std::numeric_limits<float>::quiet_NaN();
            }
            if (n > 5 && special == 2) {
                b[n / 2] = std::numeric_limits<float>::infinity();
                a[1] = -std::numeric_limits<float>::infinity();
            }
            const std::string what = "n=" + std::to_string(n) + " special=" + std::to_string(special);
            std::vector<float> first(n, 99.0f), second(n, 99.0f), expectedFirst(n), expectedSecond(n);
            Vdsp::scaleAddScaled(a.data(), 0.7f, b.data(), -1.3f, expectedFirst.data(), n);
            Vdsp::scaleAddScaled(a.data(), 0.3f, b.data(), 2.1f, expectedSecond.data(), n);
            const float peak = Vdsp::scaleAddScaledTwice(a.data(), b.data(), 0.7f, -1.3f, first.data(), 0.3f, 2.1f,
                                                         second.data(), n);
            const auto sameBits = [](const std::vector<float>& x, const std::vector<float>& y) {
                return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](float p, float q) {
                    return std::bit_cast<std::uint32_t>(p) == std::bit_cast<std::uint32_t>(q);
                });
            };
            EXPECT_TRUE(sameBits(first, expectedFirst)) << what;
            EXPECT_TRUE(sameBits(second, expectedSecond)) << what;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(Vdsp::maxMagnitude(expectedFirst.data(), n)),
                      std::bit_cast<std::uint32_t>(peak))
                << what;
        }
    }
}

TEST(VdspRamp, EverySampleIsStartPlusIndexTimesStepOverLongBlocks)
{
    // Accumulating the step would drift by many ulps over this length; indexing must not.
    const size_t n = 100000;
    const float start = 0.1f, step = 1.0e-5f;
    std::vector<float> out(n);
    Vdsp::ramp(start, step, out.data(), n);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(start + static_cast<float>(i) * step, out[i]) << i;
}

TEST(VdspRamp, InclusiveAndExclusiveEnds)
{
    struct Case {
        size_t n;
        float start, end;
    };
    for (const Case& c : {Case{1, 2.0f, 5.0f}, Case{2, 2.0f, 5.0f}, Case{5, 0.0f, 1.0f}, Case{513, 1.0f, -3.0f},
                          Case{4097, 0.25f, 0.75f}}) {
        std::vector<float> inclusive(c.n), exclusive(c.n), squared(c.n);
        Vdsp::rampInclusive(c.start, c.end, inclusive.data(), c.n);
        Vdsp::rampExclusive(c.start, c.end, exclusive.data(), c.n);
        Vdsp::rampInclusiveSquared(c.start, c.end, squared.data(), c.n);
        const float inclusiveStep = c.n > 1 ? (c.end - c.start) / static_cast<float>(c.n - 1) : 0.0f;
        const float exclusiveStep = (c.end - c.start) / static_cast<float>(c.n);
        for (size_t i = 0; i < c.n; ++i) {
            ASSERT_EQ(c.start + static_cast<float>(i) * inclusiveStep, inclusive[i]) << c.n << " " << i;
            ASSERT_EQ(c.start + static_cast<float>(i) * exclusiveStep, exclusive[i]) << c.n << " " << i;
            ASSERT_EQ(inclusive[i] * inclusive[i], squared[i]) << c.n << " " << i;
            ASSERT_TRUE(std::isfinite(inclusive[i]));
        }
        EXPECT_EQ(c.start, inclusive.front());
        if (c.n > 1) {
            EXPECT_NEAR(c.end, inclusive.back(), 1e-5f * std::fabs(c.end - c.start)) << c.n;
        }
        // The exclusive ramp's next sample, one beyond the block, would be the end.
        EXPECT_NEAR(c.end, exclusive.back() + exclusiveStep, 1e-5f * std::fabs(c.end - c.start)) << c.n;
    }
}

TEST(VdspRamp, RampMultiplyAndAddMatchReferenceAndReturnNextGain)
{
    const float start = 0.8f, step = -0.0015f;
    for (size_t n : everyShortSize()) {
        const std::string what = "n=" + std::to_string(n);
        const auto src = signal(n, 9), base = signal(n, 10);
        std::vector<float> product(n), accumulated(n);
        for (size_t i = 0; i < n; ++i) {
            const float g = start + static_cast<float>(i) * step;
            product[i] = src[i] * g;
            accumulated[i] = base[i] + src[i] * g;
        }
        const float next = start + static_cast<float>(n) * step;

        std::vector<float> out(n);
        EXPECT_EQ(next, Vdsp::rampMultiply(src.data(), start, step, out.data(), n)) << what;
        expectSame(product, out, what + " rampMultiply");

        auto inPlace = src;
        Vdsp::rampMultiply(inPlace.data(), start, step, inPlace.data(), n);
        expectSame(product, inPlace, what + " rampMultiply in place");

        auto sumInto = base;
        EXPECT_EQ(next, Vdsp::rampMultiplyAdd(src.data(), start, step, sumInto.data(), n)) << what;
        expectSame(accumulated, sumInto, what + " rampMultiplyAdd");

        // Source and destination one buffer: dst[i] += dst[i] * gain.
        auto selfAdd = src;
        Vdsp::rampMultiplyAdd(selfAdd.data(), start, step, selfAdd.data(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(src[i] + src[i] * (start + static_cast<float>(i) * step), selfAdd[i]) << what << " " << i;
    }
}

// The squared ramp applied in one pass must give the bits of the two passes it stands for: the ramp
// written squared into a buffer, then the buffer applied with both scales. Every length up to 300
// (both vector tails), rising and falling ramps, a scale of exactly 1, in place, and inputs that
// carry NaN and infinities.
TEST(VdspRamp, SquaredRampTimesTwoScalesIsTheBufferedPasses)
{
    struct Case {
        float start, end, first, second;
    };
    const Case cases[] = {{0.0f, 1.0f, 1.0f, 0.25f}, {0.9f, 0.3f, 0.8f, 0.7f}, {0.2f, 0.2f, 1.0f, 1.0f},
                          {1.0e-12f, 0.6f, 0.75f, 0.3f}};
    for (const Case& c : cases) {
        for (size_t n = 1; n <= 300; ++n) {
            const std::string what = "n=" + std::to_string(n) + " start=" + std::to_string(c.start);
            auto src = signal(n, static_cast<uint32_t>(n));
            src[n / 2] = std::numeric_limits<float>::quiet_NaN();
            src[n - 1] = std::numeric_limits<float>::infinity();
            if (n > 2)
                src[1] = -std::numeric_limits<float>::infinity();
            std::vector<float> env(n), expected(n), out(n);
            Vdsp::rampInclusiveSquared(c.start, c.end, env.data(), n);
            Vdsp::multiplyScaledTwice(src.data(), env.data(), c.first, c.second, expected.data(), n);
            const float step = n > 1 ? (c.end - c.start) / static_cast<float>(n - 1) : 0.0f;
            Vdsp::rampSquaredMultiplyScaledTwice(src.data(), c.start, step, c.first, c.second, out.data(), n);
            auto inPlace = src;
            Vdsp::rampSquaredMultiplyScaledTwice(inPlace.data(), c.start, step, c.first, c.second, inPlace.data(), n);
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(expected[i]), std::bit_cast<uint32_t>(out[i])) << what << " " << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(expected[i]), std::bit_cast<uint32_t>(inPlace[i]))
                    << what << " in place " << i;
            }
        }
    }
}

// An output a few samples behind its input reads, at each sample, what the one-by-one loop wrote
// there before; one ahead of it reads only what is still to be overwritten. Each ramp both ways, as
// the one-by-one loop runs it, over every short length.
TEST(VdspRamp, RampsIntoAShiftedInputMatchTheOneByOneLoop)
{
    const float start = 0.9f, step = -0.013f, first = 0.8f, second = 0.7f;
    struct Ramp {
        const char* name;
        std::function<void(const float*, float*, size_t)> run;
        std::function<float(float src, float dst, float gain)> reference;
    };
    const Ramp ramps[] = {
        {"rampSquaredMultiplyScaledTwice",
         [&](const float* src, float* dst, size_t n) {
             Vdsp::rampSquaredMultiplyScaledTwice(src, start, step, first, second, dst, n);
         },
         [&](float src, float, float r) { return src * (r * r) * first * second; }},
        {"rampMultiply", [&](const float* src, float* dst, size_t n) { Vdsp::rampMultiply(src, start, step, dst, n); },
         [](float src, float, float r) { return src * r; }},
        {"rampMultiplyAdd",
         [&](const float* src, float* dst, size_t n) { Vdsp::rampMultiplyAdd(src, start, step, dst, n); },
         [](float src, float dst, float r) { return dst + src * r; }},
    };
    for (const Ramp& ramp : ramps) {
        for (size_t n = 0; n <= 100; ++n) {
            for (const ptrdiff_t shift : {-9, -8, -3, -1, 1, 3, 7, 8, 9}) {
                const size_t room = static_cast<size_t>(shift < 0 ? -shift : shift);
                auto got = signal(n + room, static_cast<uint32_t>(n));
                auto want = got;
                const size_t from = shift < 0 ? room : 0;
                const size_t to = shift < 0 ? 0 : room;
                for (size_t i = 0; i < n; ++i)
                    want[to + i] = ramp.reference(want[from + i], want[to + i], start + static_cast<float>(i) * step);
                ramp.run(got.data() + from, got.data() + to, n);
                expectSame(want, got, std::string(ramp.name) + " n=" + std::to_string(n) + " shift " +
                                          std::to_string(shift));
            }
        }
    }
}

// The squared ramp over every short length, from every float offset of a vector: each sample the
// square of the ramp's, and nothing after the block written.
TEST(VdspRamp, SquaredRampOverEveryShortLengthAndOffset)
{
    for (size_t n = 0; n <= 100; ++n) {
        std::vector<float> ramp(n);
        Vdsp::rampInclusive(0.3f, 1.1f, ramp.data(), n);
        for (size_t offset = 0; offset < 8; ++offset) {
            std::vector<float> out(offset + n + 8, 99.0f);
            Vdsp::rampInclusiveSquared(0.3f, 1.1f, out.data() + offset, n);
            for (size_t i = 0; i < out.size(); ++i) {
                const bool inside = i >= offset && i < offset + n;
                const float want = inside ? ramp[i - offset] * ramp[i - offset] : 99.0f;
                ASSERT_EQ(want, out[i]) << "n=" << n << " offset=" << offset << " at " << i;
            }
        }
    }
}

TEST(VdspTableLookup, EdgePositions)
{
    // An exactly sized table: the sanitizer reports any read past the last entry.
    const std::vector<float> table{0.0f, 10.0f, 20.0f, 40.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float position, expected;
    };
    const std::vector<Case> cases{
        {0.0f, 0.0f},    {0.25f, 2.5f},  {1.0f, 10.0f},   {1.5f, 15.0f}, {2.75f, 35.0f},
        {3.0f, 40.0f},   {3.5f, 40.0f},  {100.0f, 40.0f}, {inf, 40.0f},  {-1.0f, 0.0f},
        {-0.5f, 0.0f},   {-0.99f, 0.0f}, {-inf, 0.0f},    {nan, 0.0f},
    };
    // Eight rounds of the cases, so that each is read in every lane of an eight-wide step; then the
    // cases alone, which leaves a tail after the wide steps.
    for (size_t rounds : {size_t{8}, size_t{1}}) {
        std::vector<float> positions, out(rounds * cases.size(), 99.0f);
        for (size_t r = 0; r < rounds; ++r)
            for (const auto& c : cases)
                positions.push_back(c.position);
        Vdsp::tableLookup(positions.data(), 1.0f, 0.0f, table.data(), table.size(), out.data(), out.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(cases[i % cases.size()].expected, out[i])
                << "position " << cases[i % cases.size()].position << " at " << i;
    }

    // Scale and offset apply before the clamp: (x + 1) * 1.5 maps -1..1 onto 0..3.
    const std::vector<float> x{-2.0f, -1.0f, 0.0f, 1.0f / 3.0f, 1.0f, 2.0f};
    std::vector<float> mapped(x.size());
    Vdsp::tableLookup(x.data(), 1.5f, 1.5f, table.data(), table.size(), mapped.data(), mapped.size());
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 15.0f, 20.0f, 40.0f, 40.0f}), mapped);
}

TEST(VdspTableLookup, SingleEntryAndEmptyTables)
{
    const std::vector<float> one{3.0f};
    const std::vector<float> positions{-1.0f, 0.0f, 0.5f, 7.0f};
    std::vector<float> out(positions.size());
    Vdsp::tableLookup(positions.data(), 1.0f, 0.0f, one.data(), one.size(), out.data(), out.size());
    EXPECT_EQ((std::vector<float>{3.0f, 3.0f, 3.0f, 3.0f}), out);

    // Enough positions for the wide steps, on one entry and on two (where the last pair is the table).
    const std::vector<float> many{-1.0f, 0.0f, 0.5f, 7.0f, 1.0f, 0.25f, 0.75f, 2.0f, 0.5f};
    const std::vector<float> two{2.0f, 6.0f};
    std::vector<float> fromOne(many.size()), fromTwo(many.size());
    Vdsp::tableLookup(many.data(), 1.0f, 0.0f, one.data(), one.size(), fromOne.data(), many.size());
    Vdsp::tableLookup(many.data(), 1.0f, 0.0f, two.data(), two.size(), fromTwo.data(), many.size());
    EXPECT_EQ(std::vector<float>(many.size(), 3.0f), fromOne);
    EXPECT_EQ((std::vector<float>{2.0f, 2.0f, 4.0f, 6.0f, 6.0f, 3.0f, 5.0f, 6.0f, 4.0f}), fromTwo);

    // No table to read: silence rather than a read through a null pointer.
    Vdsp::tableLookup(positions.data(), 1.0f, 0.0f, nullptr, 0, out.data(), out.size());
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}), out);
}

TEST(VdspTableLookup, MatchesReferenceOverBlocksInAndOutOfPlace)
{
    const size_t tableSize = 257;
    std::vector<float> table(tableSize);
    for (size_t i = 0; i < tableSize; ++i)
        table[i] = std::sin(static_cast<float>(i) * 0.05f);
    const float scale = 40.0f, offset = 128.0f; // inputs of about +-4.25 reach past both ends
    for (size_t n : kSizes) {
        const auto positions = signal(n, 11);
        std::vector<float> expected(n);
        for (size_t i = 0; i < n; ++i) {
            float p = positions[i] * scale + offset;
            p = std::min(std::max(p, 0.0f), static_cast<float>(tableSize - 1));
            const float k = std::floor(p);
            const auto index = static_cast<size_t>(k);
            expected[i] = index + 1 < tableSize ? table[index] + (p - k) * (table[index + 1] - table[index])
                                                : table[index];
        }
        const std::string how = " n=" + std::to_string(n);
        std::vector<float> out(n);
        Vdsp::tableLookup(positions.data(), scale, offset, table.data(), tableSize, out.data(), n);
        expectSame(expected, out, "out of place" + how);

        auto inPlace = positions;
        Vdsp::tableLookup(inPlace.data(), scale, offset, table.data(), tableSize, inPlace.data(), n);
        expectSame(expected, inPlace, "in place" + how);
    }
}

// The looked-up samples added to another signal in one pass give tableLookup into a buffer and
// then add, bit for bit: a table of one entry, and the output on either input.
TEST(VdspTableLookup, LookupAddedEqualsLookupThenAdd)
{
    const float scale = 40.0f, offset = 128.0f;
    for (const size_t tableSize : {size_t{257}, size_t{1}}) {
        std::vector<float> table(tableSize);
        for (size_t i = 0; i < tableSize; ++i)
            table[i] = std::sin(static_cast<float>(i) * 0.05f) + 0.5f;
        for (size_t n : kSizes) {
            const auto positions = signal(n, 11), addTo = signal(n, 12);
            const std::string how = " table " + std::to_string(tableSize) + " n=" + std::to_string(n);
            std::vector<float> looked(n), expected(n);
            Vdsp::tableLookup(positions.data(), scale, offset, table.data(), tableSize, looked.data(), n);
            Vdsp::add(addTo.data(), looked.data(), expected.data(), n);

            std::vector<float> out(n, 99.0f);
            Vdsp::tableLookupAdd(positions.data(), scale, offset, table.data(), tableSize, addTo.data(),
                                 out.data(), n);
            expectSame(expected, out, "out of place" + how);

            auto onAddend = addTo;
            Vdsp::tableLookupAdd(positions.data(), scale, offset, table.data(), tableSize, onAddend.data(),
                                 onAddend.data(), n);
            expectSame(expected, onAddend, "onto the addend" + how);

            auto onPositions = positions;
            Vdsp::tableLookupAdd(onPositions.data(), scale, offset, table.data(), tableSize, addTo.data(),
                                 onPositions.data(), n);
            expectSame(expected, onPositions, "onto the positions" + how);
        }
    }
}

namespace {

std::vector<float> referenceBiquad(const Vdsp::BiquadCoefficients& c, const std::vector<float>& x)
{
    std::vector<float> y(x.size());
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        y[i] = c.b0 * x[i] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = y[i];
    }
    return y;
}

// A resonant low-pass near a quarter of the sample rate (a0 normalised to 1).
const Vdsp::BiquadCoefficients kResonant{0.2066f, 0.4131f, 0.2066f, -0.3695f, 0.1958f};

} // namespace

TEST(VdspBiquad, TwoBlocksCarryHistoryAndMatchOneLongRun)
{
    for (size_t first : kSizes) {
        for (size_t second : {size_t{1}, size_t{64}, size_t{513}}) {
            const std::string what = "blocks " + std::to_string(first) + "+" + std::to_string(second);
            const auto x = signal(first + second, 12);
            const auto expected = referenceBiquad(kResonant, x);

            std::vector<float> y(x.size());
            Vdsp::BiquadHistory h;
            Vdsp::biquad(kResonant, h, x.data(), y.data(), first);
            Vdsp::biquad(kResonant, h, x.data() + first, y.data() + first, second);
            expectSame(expected, y, what + " out of place");

            auto inPlace = x;
            Vdsp::BiquadHistory h2;
            Vdsp::biquad(kResonant, h2, inPlace.data(), inPlace.data(), first);
            Vdsp::biquad(kResonant, h2, inPlace.data() + first, inPlace.data() + first, second);
            expectSame(expected, inPlace, what + " in place");

            const size_t n = x.size();
            EXPECT_EQ(x[n - 1], h.x1) << what;
            EXPECT_EQ(n >= 2 ? x[n - 2] : 0.0f, h.x2) << what;
            EXPECT_EQ(expected[n - 1], h.y1) << what;
            EXPECT_EQ(n >= 2 ? expected[n - 2] : 0.0f, h.y2) << what;
        }
    }
}

TEST(VdspBiquad, OnePoleImpulseResponseDecaysGeometricallyAcrossBlocks)
{
    // y[i] = (1 - p) x[i] + p y[i-1]: the impulse response is (1 - p) p^i.
    const float p = 0.9f;
    const Vdsp::BiquadCoefficients onePole{1.0f - p, 0.0f, 0.0f, -p, 0.0f};
    std::vector<float> x(200, 0.0f), y(200);
    x[0] = 1.0f;
    Vdsp::BiquadHistory h;
    Vdsp::biquad(onePole, h, x.data(), y.data(), 7);
    Vdsp::biquad(onePole, h, x.data() + 7, y.data() + 7, 193);
    double gainSum = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double expected = (1.0 - p) * std::pow(static_cast<double>(p), static_cast<double>(i));
        ASSERT_NEAR(expected, y[i], 1e-6) << i;
        gainSum += y[i];
    }
    EXPECT_NEAR(1.0, gainSum, 1e-4); // unity gain at DC
}

TEST(VdspBiquad, FeedForwardDelaysAcrossTheBlockBoundaryAndDefaultPassesThrough)
{
    // b2 = 1 alone delays the input by two samples; the delay line must survive the block split.
    const Vdsp::BiquadCoefficients delayTwo{0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    const std::vector<float> x{1, 2, 3, 4, 5, 6};
    std::vector<float> y(x.size());
    Vdsp::BiquadHistory h;
    Vdsp::biquad(delayTwo, h, x.data(), y.data(), 1);
    Vdsp::biquad(delayTwo, h, x.data() + 1, y.data() + 1, 5);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 2, 3, 4}), y);

    // Reset forgets the history.
    h.reset();
    std::vector<float> afterReset(2);
    Vdsp::biquad(delayTwo, h, x.data(), afterReset.data(), 2);
    EXPECT_EQ((std::vector<float>{0, 0}), afterReset);

    const auto a = signal(65, 13);
    std::vector<float> passed(a.size());
    Vdsp::BiquadHistory fresh;
    Vdsp::biquad(Vdsp::BiquadCoefficients{}, fresh, a.data(), passed.data(), a.size());
    expectSame(a, passed, "default coefficients");
}
