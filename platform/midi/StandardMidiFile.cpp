/*
 * Parses Standard MIDI Files of format 0 or 1 into one list of events ordered by time. The header
 * is checked first. Each MTrk chunk goes to a TrackParser, which appends every channel and
 * system-exclusive message to one byte store shared by all tracks, records its tick, track, offset
 * and length, and collects tempo changes. Once all tracks are read, events and tempos are stably
 * sorted by tick. The tempos then become segments with start times in seconds, and secondsAt times
 * each event from them. read loads a file's bytes and parses them.
 */
#include "platform/midi/StandardMidiFile.h"

#include "platform/foundation/RegularFile.h"

#include <algorithm>
#include <cstdio>

namespace Platform {

namespace {

// The message is written only when the caller passed a place for it; returning false lets callers
// write `return fail(...)`.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string hex(unsigned byte) {
    char text[8];
    // Masking keeps two hex digits, so 0x9A prints as "0x9A"; eight characters hold that and the
    // terminator.
    std::snprintf(text, sizeof text, "0x%02X", byte & 0xFFu);
    return text;
}

// An event parked until sorting: its tick, its track index, and where its bytes sit in the shared
// store.
struct PendingEvent {
    uint64_t tick;
    uint16_t track;
    uint32_t offset;
    uint32_t length;
};

struct PendingTempo {
    uint64_t tick;
    uint32_t microsecondsPerQuarter;
};

} // namespace

// Bounds-checked big-endian reads over one chunk or the whole file.
class StandardMidiFile::Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}

    // Holds because every read that moves pos_ first checks there are enough bytes left.
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    // Each fixed-size read returns false without moving when too few bytes remain.
    bool u8(uint8_t& value) {
        if (remaining() < 1) return false;
        value = data_[pos_++];
        return true;
    }
    bool peek(uint8_t& value) const {
        if (remaining() < 1) return false;
        value = data_[pos_];
        return true;
    }
    bool u16(uint16_t& value) {
        if (remaining() < 2) return false;
        // For example, the bytes 01 E0 read as 480.
        value = uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t& value) {
        if (remaining() < 4) return false;
        value = (uint32_t(data_[pos_]) << 24) | (uint32_t(data_[pos_ + 1]) << 16) |
                (uint32_t(data_[pos_ + 2]) << 8) | uint32_t(data_[pos_ + 3]);
        pos_ += 4;
        return true;
    }
    // A variable-length quantity: seven bits per byte, most significant first, at most four bytes.
    bool vlq(uint32_t& value) {
        // For example, 81 00 gives (1 << 7) | 0 = 128, and FF FF FF 7F gives the largest value,
        // 0x0FFFFFFF; a fourth byte with bit 7 set fails.
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte;
            if (!u8(byte)) return false;
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }
    // A count of 0 succeeds with an empty span.
    bool take(std::size_t count, std::span<const uint8_t>& out) {
        if (remaining() < count) return false;
        out = data_.subspan(pos_, count);
        pos_ += count;
        return true;
    }

private:
    std::span<const uint8_t> data_;
    std::size_t pos_ = 0;
};

namespace {

// Reads one track chunk's events into the shared stores; false with a message when malformed.
class TrackParser {
public:
    // The stores belong to the caller and are shared by all tracks, so offsets stay valid across
    // tracks.
    TrackParser(uint16_t track, std::vector<PendingEvent>& events, std::vector<uint8_t>& bytes,
                std::vector<PendingTempo>& tempos)
        : track_(track), events_(events), bytes_(bytes), tempos_(tempos) {}

    template <class Reader>
    bool parse(Reader& in, uint64_t& endTick, std::string* error) {
        const std::string where = "track " + std::to_string(track_) + ": ";
        uint64_t tick = 0;
        // 0 means that no channel status has been seen yet in this chunk.
        uint8_t running = 0;
        while (!in.atEnd()) {
            uint32_t delta;
            if (!in.vlq(delta)) return fail(error, where + "an event time runs past the chunk");
            tick += delta;
            // endTick follows every event time, so it holds the last time even when the chunk has
            // no end-of-track event.
            endTick = tick;
            uint8_t status;
            // Peeking leaves a running-status data byte unread so channelMessage can read it as
            // data.
            if (!in.peek(status)) return fail(error, where + "an event is missing after its time");
            if (status < 0x80) {
                // Running status: the data bytes reuse the last channel status.
                if (running == 0) return fail(error, where + "a data byte without a status");
                status = running;
            } else {
                in.u8(status);
            }

            if (status < 0xF0) {
                if (!channelMessage(in, tick, status)) {
                    return fail(error, where + "the channel message " + hex(status) + " is cut short");
                }
                // Only channel messages set the running status; meta and system-exclusive events
                // leave it as it was.
                running = status;
            } else if (status == 0xFF) {
                bool endOfTrack = false;
                if (!metaEvent(in, tick, endOfTrack)) return fail(error, where + "a meta event runs past the chunk");
                // Anything in the chunk after end-of-track is ignored.
                if (endOfTrack) return true;
            } else if (status == 0xF0 || status == 0xF7) {
                if (!sysExEvent(in, tick, status)) {
                    return fail(error, where + "a system-exclusive event runs past the chunk");
                }
            } else {
                // System common and real-time statuses such as F1 or F8 are rejected.
                return fail(error, where + "the status " + hex(status) + " cannot appear in a file");
            }
        }
        // A chunk that ends without an end-of-track event is still accepted.
        return true;
    }

private:
    template <class Reader>
    bool channelMessage(Reader& in, uint64_t tick, uint8_t status) {
        const uint8_t kind = status & 0xF0;
        // Program change and channel pressure take one data byte; every other channel kind takes
        // two.
        const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        uint8_t message[3] = {status, 0, 0};
        for (std::size_t i = 0; i < dataBytes; ++i) {
            // A data byte with bit 7 set fails the message just as a short chunk does.
            if (!in.u8(message[1 + i]) || message[1 + i] >= 0x80) return false;
        }
        // The status is stored with every message, including one read under running status.
        add(tick, std::span<const uint8_t>(message, 1 + dataBytes));
        return true;
    }

    template <class Reader>
    bool metaEvent(Reader& in, uint64_t tick, bool& endOfTrack) {
        uint8_t type;
        uint32_t length = 0;
        std::span<const uint8_t> data;
        // Meta events other than tempo and end-of-track are read past and not kept.
        if (!in.u8(type) || !in.vlq(length) || !in.take(length, data)) return false;
        if (type == 0x2F) endOfTrack = true;
        // Tempo is three big-endian bytes in microseconds per quarter note: 07 A1 20 is 500000, or
        // 120 beats per minute.
        if (type == 0x51 && length == 3) {
            const uint32_t tempo = (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
            // A tempo of zero would make every later event happen at once; it is ignored.
            if (tempo != 0) tempos_.push_back({tick, tempo});
        }
        return true;
    }

    // F0 events carry a system-exclusive message without its F0; F7 events carry raw bytes.
    template <class Reader>
    bool sysExEvent(Reader& in, uint64_t tick, uint8_t status) {
        uint32_t length;
        std::span<const uint8_t> data;
        if (!in.vlq(length) || !in.take(length, data)) return false;
        // An F0 event is stored with its F0 put back. An F7 event is stored as given, and one with
        // no bytes leaves no event.
        const uint32_t offset = static_cast<uint32_t>(bytes_.size());
        if (status == 0xF0) bytes_.push_back(0xF0);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        const uint32_t size = static_cast<uint32_t>(bytes_.size()) - offset;
        if (size > 0) events_.push_back({tick, track_, offset, size});
        return true;
    }

    void add(uint64_t tick, std::span<const uint8_t> message) {
        const uint32_t offset = static_cast<uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), message.begin(), message.end());
        events_.push_back({tick, track_, offset, static_cast<uint32_t>(message.size())});
    }

    const uint16_t track_;
    std::vector<PendingEvent>& events_;
    std::vector<uint8_t>& bytes_;
    std::vector<PendingTempo>& tempos_;
};

} // namespace

std::optional<StandardMidiFile> StandardMidiFile::parse(std::span<const uint8_t> data,
                                                        std::string* error) {
    Reader file(data);
    std::span<const uint8_t> id;
    uint32_t headerLength;
    // Compares the four id bytes with the first four characters of the literal.
    if (!file.take(4, id) || !std::equal(id.begin(), id.end(), "MThd") || !file.u32(headerLength)) {
        fail(error, "not a Standard MIDI File");
        return std::nullopt;
    }
    std::span<const uint8_t> headerData;
    // Header bytes past the six that are read are skipped along with the header.
    if (headerLength < 6 || !file.take(headerLength, headerData)) {
        fail(error, "the file header is cut short");
        return std::nullopt;
    }
    Reader header(headerData);
    uint16_t format, tracks, division;
    // These reads cannot fail, since the header holds at least six bytes.
    header.u16(format);
    header.u16(tracks);
    header.u16(division);
    if (format > 1) {
        fail(error, "format " + std::to_string(format) + " is not supported");
        return std::nullopt;
    }

    StandardMidiFile smf;
    smf.format_ = format;
    // Read as signed, a set top bit means SMPTE time.
    smf.division_ = static_cast<int16_t>(division);
    double smpteTicksPerSecond = 0;
    if (smf.division_ < 0) {
        // The high byte is minus the frame rate: for 0xE728 it is 0xE7 = -25, so 25 fps at 0x28 =
        // 40 ticks a frame, 1000 ticks per second.
        const int fps = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0) {
            fail(error, "the SMPTE division is invalid");
            return std::nullopt;
        }
        // 29 stands for drop-frame 30 at the 1000/1001 colour rate.
        smpteTicksPerSecond = (fps == 29 ? 30000.0 / 1001.0 : fps) * ticksPerFrame;
    } else if (division == 0) {
        fail(error, "the division is zero");
        return std::nullopt;
    }

    std::vector<PendingEvent> pending;
    std::vector<PendingTempo> tempos;
    uint64_t lastTick = 0;
    int found = 0;
    // Each chunk starts with an 8-byte id and length; a shorter tail is ignored.
    while (file.remaining() >= 8) {
        uint32_t length = 0;
        // These reads succeed because at least eight bytes remain.
        file.take(4, id);
        file.u32(length);
        std::span<const uint8_t> body;
        if (!file.take(length, body)) {
            fail(error, "a chunk runs past the end of the file");
            return std::nullopt;
        }
        // A skipped chunk has already been read past and is not counted as a track.
        if (!std::equal(id.begin(), id.end(), "MTrk")) continue;   // unknown chunks are skipped
        // Track numbers are 16-bit, so chunks after track 65534 are left unread.
        if (found == 0xFFFF) break;
        Reader track(body);
        uint64_t endTick = 0;
        // A track's number is its position among the MTrk chunks.
        TrackParser parser(static_cast<uint16_t>(found), pending, smf.bytes_, tempos);
        // The parser has already written the message.
        if (!parser.parse(track, endTick, error)) return std::nullopt;
        lastTick = std::max(lastTick, endTick);
        ++found;
    }
    // Fewer MTrk chunks than the header claims fail; more are accepted and all counted.
    if (found < tracks) {
        fail(error, "the file holds " + std::to_string(found) + " of its " + std::to_string(tracks) +
                        " tracks");
        return std::nullopt;
    }
    smf.tracks_ = found;

    // Tracks were read one after another, so a stable sort by tick leaves ties in track order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingEvent& a, const PendingEvent& b) { return a.tick < b.tick; });
    // Tempos on the same tick keep file order, so the later one replaces the earlier below.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const PendingTempo& a, const PendingTempo& b) { return a.tick < b.tick; });

    // seconds(tick) = segment start + (tick - segment tick) * microseconds per quarter
    //                 / (ticks per quarter * 10^6), segment by segment. An SMPTE division fixes
    // real time directly, so its tempo events change nothing.
    smf.tempos_.push_back({0, 0.0, 500000});
    if (smpteTicksPerSecond == 0) {
        for (const PendingTempo& t : tempos) {
            TempoChange& last = smf.tempos_.back();
            if (t.tick == last.tick) {
                last.microsecondsPerQuarter = t.microsecondsPerQuarter;   // the later one wins
                continue;
            }
            // For example, at division 480 and tempo 500000, a change at tick 960 starts at 960 ×
            // 500000 / (480 × 10^6) = 1.0 second.
            const long double elapsed = static_cast<long double>(t.tick - last.tick) *
                                        last.microsecondsPerQuarter / (division * 1e6L);
            smf.tempos_.push_back({t.tick, static_cast<double>(last.seconds + elapsed),
                                   t.microsecondsPerQuarter});
        }
    }

    smf.events_.reserve(pending.size());
    for (const PendingEvent& p : pending) {
        // secondsAt reads the finished segment list, so every event is timed only after all tempos
        // are in place.
        smf.events_.push_back({smf.secondsAt(p.tick), p.tick, p.track, p.offset, p.length});
        smf.longest_ = std::max<std::size_t>(smf.longest_, p.length);
        lastTick = std::max(lastTick, p.tick);
    }
    // The duration reaches the latest tick any track ended at, including a delay before its
    // end-of-track.
    smf.duration_ = smf.secondsAt(lastTick);
    return smf;
}

double StandardMidiFile::secondsAt(uint64_t tick) const {
    if (division_ < 0) {
        // The rate is worked out again from the stored division; for 1000 ticks per second, tick
        // 2500 is 2.5 seconds.
        const int fps = -static_cast<int8_t>(static_cast<uint16_t>(division_) >> 8);
        const long double rate = (fps == 29 ? 30000.0L / 1001.0L : fps) * (division_ & 0xFF);
        return static_cast<double>(tick / rate);
    }
    // upper_bound finds the first segment starting after the tick. The first segment starts at
    // tick 0, so the one before always exists.
    auto after = std::upper_bound(tempos_.begin(), tempos_.end(), tick,
                                  [](uint64_t t, const TempoChange& c) { return t < c.tick; });
    const TempoChange& segment = *(after - 1);
    const long double elapsed = static_cast<long double>(tick - segment.tick) *
                                segment.microsecondsPerQuarter / (division_ * 1e6L);
    return static_cast<double>(segment.seconds + elapsed);
}

std::optional<StandardMidiFile> StandardMidiFile::read(const std::string& path, std::string* error) {
    std::string bytes;
    if (!RegularFile::read(path, bytes, error)) return std::nullopt;
    // The string's bytes are viewed as unsigned bytes; a read failure has already returned with
    // its error.
    return parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
}

} // namespace Platform
