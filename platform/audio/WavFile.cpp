/*
 * Writes float WAV files and reads them back. WavWriter::open writes a placeholder header with an
 * empty data chunk, write appends interleaved little-endian samples and counts frames, and close
 * rewrites the header with the final sizes before renaming the .part file to the destination.
 * Failures go through fail, which records the reason and abandons the partial file. readWav loads
 * a whole file and walks its chunks, taking the format from fmt and the samples from data.
 */
#include "platform/audio/WavFile.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace Platform {

namespace {

// Little-endian fields written into a fixed header at increasing offsets.
class HeaderWriter {
public:
    explicit HeaderWriter(unsigned char* out) : out_(out) {}
    void u16(uint16_t v) {
        out_[at_++] = static_cast<unsigned char>(v & 0xff);
        out_[at_++] = static_cast<unsigned char>(v >> 8);
    }
    void u32(uint32_t v) {
        // Least significant byte first, as RIFF stores numbers whatever the host's byte order.
        for (int shift = 0; shift < 32; shift += 8) {
            out_[at_++] = static_cast<unsigned char>((v >> shift) & 0xff);
        }
    }
    void tag(const char* t) {
        for (int i = 0; i < 4; ++i) {
            out_[at_++] = static_cast<unsigned char>(t[i]);
        }
    }
    size_t size() const { return at_; }

private:
    unsigned char* out_;
    size_t at_ = 0;
};

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Header: RIFF(12) + fmt chunk(8 + 18) + fact chunk(8 + 4) + data chunk header(8).
constexpr uint32_t kFmtBytes = 18;
// 12 + 8 + 18 + 8 + 4 + 8 = 58 bytes, so samples start at offset 58.
constexpr uint32_t kHeaderBytes = 12 + 8 + kFmtBytes + 8 + 4 + 8;
constexpr uint32_t kBytesPerSample = Wav::kBitsPerSample / 8;

// A device, a pipe or a directory is written in place (or refused), never replaced by a file.
bool namesSomethingElseThanAFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace

WavWriter::~WavWriter() { abandon(); }

bool WavWriter::fail(const std::string& what) {
    error_ = what;
    abandon();
    return false;
}

bool WavWriter::open(const std::string& path, uint32_t sampleRate, uint16_t channels) {
    abandon();
    error_.clear();
    if (sampleRate == 0 || channels == 0) {
        error_ = "unusable WAV format";
        return false;
    }
    path_ = path;
    // A regular file, or a path that does not exist yet, is written beside it as path.part and
    // renamed by close, so an unfinished recording never takes the destination's name.
    partPath_ = namesSomethingElseThanAFile(path) ? path : path + ".part";
    sampleRate_ = sampleRate;
    channels_ = channels;
    frames_ = 0;
    file_ = std::fopen(partPath_.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = "cannot create " + partPath_ + ": " + std::strerror(errno);
        return false;
    }
    // close must seek back to patch the sizes, so a target that cannot seek, such as a pipe, is
    // refused here.
    if (std::fseek(file_, 0, SEEK_SET) != 0)
        return fail("cannot write a WAV file into " + path_ + ": it cannot seek back to complete the header");
    // The sizes are patched by close; a zero-length data chunk until then.
    return writeHeader(0) || fail("cannot write the header of " + partPath_ + ": " + std::strerror(errno));
}

bool WavWriter::writeHeader(uint32_t dataBytes) {
    const uint32_t blockAlign = channels_ * kBytesPerSample;
    std::array<unsigned char, kHeaderBytes> header{};
    HeaderWriter h(header.data());
    h.tag("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 50 + dataBytes, so 50 for an empty
    // recording.
    h.u32(kHeaderBytes - 8 + dataBytes);
    h.tag("WAVE");
    h.tag("fmt ");
    h.u32(kFmtBytes);
    h.u16(Wav::kFormatIeeeFloat);
    h.u16(channels_);
    h.u32(sampleRate_);
    // With four-byte samples, stereo at 48000 Hz gives a block align of 8 and 384000 bytes per
    // second.
    h.u32(sampleRate_ * blockAlign);
    h.u16(static_cast<uint16_t>(blockAlign));
    h.u16(Wav::kBitsPerSample);
    h.u16(0); // no extension bytes
    h.tag("fact");
    h.u32(4);
    // The fact chunk repeats the frame count, which write's limit keeps within 32 bits.
    h.u32(static_cast<uint32_t>(frames_));
    h.tag("data");
    h.u32(dataBytes);
    return std::fseek(file_, 0, SEEK_SET) == 0 &&
           std::fwrite(header.data(), 1, h.size(), file_) == h.size();
}

bool WavWriter::write(const float* const* channels, unsigned frames) {
    if (file_ == nullptr) {
        error_ = "WAV file not open";
        return false;
    }
    // The largest frame count whose data still fits the 32-bit RIFF size with the header: stereo
    // with four-byte samples allows (4294967295 - 58) / 8 = 536870904 frames, about 3.1 hours at
    // 48000 Hz.
    const uint64_t limit = (std::numeric_limits<uint32_t>::max() - kHeaderBytes) /
                           (uint64_t{channels_} * kBytesPerSample);
    if (frames_ + frames > limit) {
        return fail("WAV file would exceed 4 GiB");
    }
    bytes_.resize(size_t{frames} * channels_ * kBytesPerSample);
    unsigned char* out = bytes_.data();
    for (unsigned i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels_; ++c) {
            // The float's IEEE bits, split least significant byte first, give the same file on any
            // host byte order.
            const uint32_t bits = std::bit_cast<uint32_t>(channels[c][i]);
            *out++ = static_cast<unsigned char>(bits & 0xff);
            *out++ = static_cast<unsigned char>((bits >> 8) & 0xff);
            *out++ = static_cast<unsigned char>((bits >> 16) & 0xff);
            *out++ = static_cast<unsigned char>(bits >> 24);
        }
    }
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        return fail("cannot write " + partPath_ + ": " + std::strerror(errno));
    }
    frames_ += frames;
    return true;
}

bool WavWriter::close() {
    if (file_ == nullptr) {
        error_ = "WAV file not open";
        return false;
    }
    const auto dataBytes = static_cast<uint32_t>(frames_ * channels_ * kBytesPerSample);
    if (!writeHeader(dataBytes)) {
        return fail("cannot complete the header of " + partPath_ + ": " + std::strerror(errno));
    }
    // fclose flushes buffered samples, so a full disk may only show here; removePart then drops
    // the .part file.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        error_ = "cannot close " + partPath_ + ": " + std::strerror(errno);
        removePart();
        return false;
    }
    if (writesInPlace())
        return true;
    // The finished file replaces any file at path; if the move fails, the completed .part is
    // deleted rather than left behind.
    if (std::rename(partPath_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot move " + partPath_ + " to " + path_ + ": " + std::strerror(errno);
        std::remove(partPath_.c_str());
        return false;
    }
    return true;
}

void WavWriter::abandon() {
    // Only an open file is closed and its .part removed, so abandon after close, or from the
    // destructor, does nothing.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
        removePart();
    }
}

void WavWriter::removePart() {
    if (!writesInPlace())
        std::remove(partPath_.c_str());
}

std::optional<WavData> readWav(const std::string& path, std::string* error) {
    const auto failWith = [error](const std::string& what) -> std::optional<WavData> {
        if (error != nullptr) {
            *error = what;
        }
        return std::nullopt;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return failWith("cannot open " + path);
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);

    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return failWith("not a RIFF/WAVE file");
    }
    WavData wav;
    bool haveFormat = false;
    bool haveData = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* head = bytes.data() + at;
        const uint64_t size = get32(head + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) {
            return failWith("truncated chunk");
        }
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // A fmt body needs the 16 bytes read below; the 18-byte float header passes, and a
            // later fmt chunk replaces an earlier one.
            if (size < 16) {
                return failWith("short fmt chunk");
            }
            const unsigned char* f = bytes.data() + body;
            wav.formatTag = get16(f);
            wav.channels = get16(f + 2);
            wav.sampleRate = get32(f + 4);
            wav.byteRate = get32(f + 8);
            wav.blockAlign = get16(f + 12);
            wav.bitsPerSample = get16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) {
                return failWith("data chunk before fmt chunk");
            }
            // blockAlign must equal channels times four bytes, so stereo needs 8; anything else is
            // refused before samples are read.
            if (wav.formatTag != Wav::kFormatIeeeFloat || wav.bitsPerSample != Wav::kBitsPerSample ||
                wav.channels == 0 || wav.blockAlign != wav.channels * kBytesPerSample) {
                return failWith("not 32-bit IEEE float samples");
            }
            // A trailing partial frame is dropped: a 20-byte stereo data chunk gives 2 frames and
            // its last 4 bytes are ignored.
            wav.frames = size / wav.blockAlign;
            wav.samples.resize(wav.frames * wav.channels);
            const unsigned char* p = bytes.data() + body;
            for (float& s : wav.samples) {
                s = std::bit_cast<float>(get32(p));
                p += 4;
            }
            haveData = true;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    if (!haveData) {
        return failWith("no data chunk");
    }
    return wav;
}

} // namespace Platform
