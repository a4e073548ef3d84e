#pragma once

// Stored reference renders: a test renders a script and compares what it hears with a render kept
// in the repository, at a residual of at most -100 dB against the reference's RMS. An intended
// change of sound then shows as a measured difference, not as a new hash; bit-level differences
// (another optimisation level, another order of additions) pass.
//
// A reference is renewed only on purpose: with CORVANE_RENEW_SOUND_REFERENCES=1 in the
// environment the comparison writes the render as the new reference and reports its residual
// against the one it replaces (scripts/renew-sound-references.sh).
//
// File format (".csr", little-endian): "CSR1", then u32 channels, u32 frames, f32 scale, u32
// compressed bytes, then zlib's deflate of the samples. Each sample is round(x / scale * 2^23 - 1)
// as a 24-bit integer, scale being the render's peak; each channel's integers are stored as
// differences from the previous one modulo 2^24, and the low, middle and high bytes of all of them
// as three planes, which deflate packs well. The 24-bit step lies some 140 dB below the peak, so
// the stored form costs a residual far below the limit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace SoundReference {

using Channels = std::vector<std::vector<float>>;

inline constexpr double kLimitDb = -100.0;
inline constexpr std::int32_t kFullScale = (1 << 23) - 1;
inline constexpr char kMagic[4] = {'C', 'S', 'R', '1'};

inline bool renewing() {
    const char* v = std::getenv("CORVANE_RENEW_SOUND_REFERENCES");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

namespace Detail {

inline void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

inline std::uint32_t getU32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])) << (8 * i);
    return v;
}

inline std::int32_t signExtend24(std::uint32_t v) {
    v &= 0xffffffu;
    return (v & 0x800000u) ? static_cast<std::int32_t>(v) - (1 << 24) : static_cast<std::int32_t>(v);
}

inline float peakOf(const Channels& channels) {
    float peak = 0.0f;
    for (const auto& c : channels)
        for (float x : c)
            peak = std::max(peak, std::fabs(x));
    return peak;
}

} // namespace Detail

// The stored form of a render, as bytes of a ".csr" file.
inline std::string encode(const Channels& channels) {
    const std::size_t frames = channels.empty() ? 0 : channels.front().size();
    const float peak = Detail::peakOf(channels);
    const float scale = peak > 0.0f && std::isfinite(peak) ? peak : 1.0f;
    const std::size_t count = channels.size() * frames;
    std::string planes(3 * count, '\0');
    std::size_t n = 0;
    for (const auto& c : channels) {
        std::int32_t last = 0;
        for (std::size_t i = 0; i < frames; ++i, ++n) {
            const double q = std::nearbyint(static_cast<double>(c[i]) / scale * kFullScale);
            const auto now = static_cast<std::int32_t>(std::clamp(q, -double(kFullScale), double(kFullScale)));
            const auto d = static_cast<std::uint32_t>(now - last) & 0xffffffu;
            last = now;
            for (std::size_t b = 0; b < 3; ++b)
                planes[b * count + n] = static_cast<char>((d >> (8 * b)) & 0xffu);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(planes.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(planes.data()),
                  static_cast<uLong>(planes.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);
    std::string out(kMagic, 4);
    Detail::putU32(out, static_cast<std::uint32_t>(channels.size()));
    Detail::putU32(out, static_cast<std::uint32_t>(frames));
    std::uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    Detail::putU32(out, scaleBits);
    Detail::putU32(out, static_cast<std::uint32_t>(packed.size()));
    return out + packed;
}

// The render a ".csr" file's bytes hold; nothing when they are not one.
inline std::optional<Channels> decode(const std::string& bytes) {
    constexpr std::size_t kHeader = 20;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return std::nullopt;
    const std::uint32_t channelCount = Detail::getU32(bytes, 4);
    const std::uint32_t frames = Detail::getU32(bytes, 8);
    const std::uint32_t scaleBits = Detail::getU32(bytes, 12);
    const std::uint32_t packedSize = Detail::getU32(bytes, 16);
    float scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    const std::uint64_t count = std::uint64_t(channelCount) * frames;
    if (bytes.size() != kHeader + packedSize || count > (std::uint64_t(1) << 28))
        return std::nullopt;
    std::string planes(3 * count, '\0');
    uLongf planesSize = static_cast<uLongf>(planes.size());
    if (uncompress(reinterpret_cast<Bytef*>(planes.data()), &planesSize,
                   reinterpret_cast<const Bytef*>(bytes.data() + kHeader), packedSize) != Z_OK ||
        planesSize != planes.size())
        return std::nullopt;
    Channels channels(channelCount, std::vector<float>(frames));
    std::size_t n = 0;
    for (auto& c : channels) {
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; i < frames; ++i, ++n) {
            std::uint32_t d = 0;
            for (std::size_t b = 0; b < 3; ++b)
                d |= std::uint32_t(static_cast<unsigned char>(planes[b * count + n])) << (8 * b);
            last = (last + d) & 0xffffffu;
            c[i] = static_cast<float>(static_cast<double>(Detail::signExtend24(last)) / kFullScale * scale);
        }
    }
    return channels;
}

// The energy of (render - reference) against the reference's, in dB over all channels: -inf for
// the same samples. A reference of pure silence measures against 1 (full scale) instead.
inline double residualDb(const Channels& reference, const Channels& render) {
    double signal = 0.0;
    double error = 0.0;
    for (std::size_t c = 0; c < reference.size(); ++c) {
        for (std::size_t i = 0; i < reference[c].size(); ++i) {
            const double r = reference[c][i];
            const double e = static_cast<double>(render[c][i]) - r;
            signal += r * r;
            error += e * e;
        }
    }
    if (signal == 0.0)
        signal = static_cast<double>(reference.empty() ? 1 : reference.size() * reference.front().size());
    if (!std::isfinite(error))
        return HUGE_VAL;
    return error == 0.0 ? -HUGE_VAL : 10.0 * std::log10(error / signal);
}

inline std::optional<Channels> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    const std::string scratch = path + ".new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return std::rename(scratch.c_str(), path.c_str()) == 0;
}

// Where a test keeps its references: a folder of the source tree (from CORVANE_SOURCE_DIR).
class Store {
public:
    explicit Store(std::string folder) : folder_(std::move(folder)) {}

    std::string pathOf(const std::string& name) const { return folder_ + "/" + name + ".csr"; }

    // Whether render sounds as the stored reference `name` does (see the top of this file); while
    // renewing, stores it first and tells what it replaced.
    testing::AssertionResult matches(const std::string& name, const Channels& render) const {
        const std::string path = pathOf(name);
        if (renewing()) {
            const std::optional<Channels> earlier = readFile(path);
            const std::string bytes = encode(render);
            if (bytes.empty() || !writeFile(path, bytes))
                return testing::AssertionFailure() << "could not write " << path;
            std::printf("[renewed] %s: %zu bytes; residual against the earlier reference: %s\n", path.c_str(),
                        bytes.size(), earlier ? describe(*earlier, render).c_str() : "none was stored");
        }
        const std::optional<Channels> reference = readFile(path);
        if (!reference)
            return testing::AssertionFailure()
                   << "no readable reference " << path << " (scripts/renew-sound-references.sh renders it)";
        if (reference->size() != render.size())
            return testing::AssertionFailure() << name << ": " << render.size() << " channels, the reference has "
                                               << reference->size();
        for (std::size_t c = 0; c < render.size(); ++c)
            if ((*reference)[c].size() != render[c].size())
                return testing::AssertionFailure() << name << ": " << render[c].size()
                                                   << " frames, the reference has " << (*reference)[c].size();
        const double db = residualDb(*reference, render);
        if (db <= kLimitDb)
            return testing::AssertionSuccess() << name << ": residual " << db << " dB";
        return testing::AssertionFailure() << name << ": " << describe(*reference, render) << ", above the limit of "
                                           << kLimitDb << " dB";
    }

private:
    // The residual, and where the largest difference lies.
    static std::string describe(const Channels& reference, const Channels& render) {
        std::ostringstream text;
        if (reference.size() != render.size() ||
            (!reference.empty() && reference.front().size() != render.front().size())) {
            text << "another shape (" << reference.size() << " channels of "
                 << (reference.empty() ? 0 : reference.front().size()) << " frames before)";
            return text.str();
        }
        double worst = 0.0;
        std::size_t worstChannel = 0;
        std::size_t worstFrame = 0;
        for (std::size_t c = 0; c < reference.size(); ++c)
            for (std::size_t i = 0; i < reference[c].size(); ++i) {
                const double e = std::fabs(static_cast<double>(render[c][i]) - reference[c][i]);
                if (std::isnan(e) ? !std::isnan(worst) : e > worst) {
                    worst = e;
                    worstChannel = c;
                    worstFrame = i;
                }
            }
        text << "residual " << residualDb(reference, render) << " dB, largest difference " << worst << " at frame "
             << worstFrame << " of channel " << worstChannel;
        return text.str();
    }

    std::string folder_;
};

} // namespace SoundReference
