#include "platform/audiounit/LiveMidi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

// A data byte with bit 7 set makes a channel message malformed, in either data byte and for every
// kind, and so does a data byte missing; bytes beyond those a message carries are not judged.
TEST(LiveMidi, AChannelMessageWithBit7SetInADataByteOrCutShortIsMalformed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {"note on", {0x90, 60, 100}, true},
        {"note on, note beyond 127", {0x90, 0xFF, 0x7F}, false},
        {"note on, velocity beyond 127", {0x93, 60, 0x80}, false},
        {"note off, note beyond 127", {0x80, 0x80, 0}, false},
        {"key pressure", {0xA1, 0xC0, 10}, false},
        {"controller value beyond 127", {0xB0, 7, 0xFF}, false},
        {"pitch bend, highest", {0xE0, 0x7F, 0x7F}, true},
        {"pitch bend, both bytes beyond 127", {0xE0, 0xFF, 0xFF}, false},
        {"pitch bend, low byte beyond 127", {0xEF, 0x80, 0x40}, false},
        {"program change", {0xC2, 5}, true},
        {"program change beyond 127", {0xC2, 0x85}, false},
        {"channel pressure beyond 127", {0xD0, 0x90}, false},
        // A one-byte message carries its byte only: what follows in the event is not its.
        {"program change with a stray byte", {0xC2, 5, 0xF8}, true},
        {"note on cut short", {0x90, 60}, false},
        {"note on, status alone", {0x90}, false},
        {"note off cut short", {0x85, 60}, false},
        {"key pressure cut short", {0xA0, 60}, false},
        {"controller cut short", {0xB0, 7}, false},
        {"pitch bend cut short", {0xE0, 0x00}, false},
        {"program change, status alone", {0xC2}, false},
        {"channel pressure, status alone", {0xD0}, false},
        {"clock", {0xF8}, true},
        {"song position", {0xF2, 0x10, 0x20}, true},
        {"song position cut short", {0xF2, 0x10}, false},
        {"song select", {0xF3, 4}, true},
        {"song select, status alone", {0xF3}, false},
        {"tune request", {0xF6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LiveMidi::wellFormed(c.bytes.data(), c.bytes.size()), c.wellFormed);
    }
}
