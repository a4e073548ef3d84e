/*
 * Checks midiBytesOf, which turns one ALSA sequencer event into a MidiBytes of status and two data
 * bytes, or into no value. Each test builds zeroed events with the two helpers below and compares
 * the answer to a table. Channel events put their channel in the status's low nibble, while
 * real-time events carry zero data bytes. Other event types, and channel events whose values no
 * seven-bit data byte can hold, must answer nothing.
 */
#include "platform/midi/AlsaSeqEvent.h"

#include <gtest/gtest.h>

#include <cstring>

using Platform::MidiBytes;
using Platform::midiBytesOf;

namespace {

// The whole event is zeroed first, so the fields left unset read as zero rather than stack
// contents; the unsigned char casts still let a note of 128 or 255 through for the range tests.
snd_seq_event_t noteEvent(int type, int channel, int note, int velocity) {
    snd_seq_event_t e;
    std::memset(&e, 0, sizeof e);
    e.type = static_cast<snd_seq_event_type_t>(type);
    e.data.note.channel = static_cast<unsigned char>(channel);
    e.data.note.note = static_cast<unsigned char>(note);
    e.data.note.velocity = static_cast<unsigned char>(velocity);
    return e;
}

// Param is unsigned and value a signed int here, so the tables can pass negative bends and
// controller values of 1000 or -1.
snd_seq_event_t controlEvent(int type, int channel, unsigned param, int value) {
    snd_seq_event_t e;
    std::memset(&e, 0, sizeof e);
    e.type = static_cast<snd_seq_event_type_t>(type);
    e.data.control.channel = static_cast<unsigned char>(channel);
    e.data.control.param = param;
    e.data.control.value = value;
    return e;
}

} // namespace

TEST(AlsaSeqEvent, TurnsChannelAndRealTimeEventsIntoTheirMessages) {
    struct Case {
        const char* what;
        snd_seq_event_t event;
        MidiBytes expected;
    };
    // Pitch bend's signed value is shifted by 8192 into fourteen bits, low seven first: 0 gives
    // 8192, or 0x00 then 0x40; -8192 gives 0x00, 0x00; 8191 gives 16383, or 0x7F, 0x7F. Program
    // change and channel pressure carry their value in data1, with data2 left at 0.
    const Case cases[] = {
        {"note on", noteEvent(SND_SEQ_EVENT_NOTEON, 3, 60, 100), {0x93, 60, 100}},
        // The message type, not the translation, turns a silent note-on into a note-off.
        {"note on at velocity 0", noteEvent(SND_SEQ_EVENT_NOTEON, 0, 60, 0), {0x90, 60, 0}},
        {"note off", noteEvent(SND_SEQ_EVENT_NOTEOFF, 15, 61, 64), {0x8F, 61, 64}},
        {"key pressure", noteEvent(SND_SEQ_EVENT_KEYPRESS, 1, 62, 30), {0xA1, 62, 30}},
        {"controller", controlEvent(SND_SEQ_EVENT_CONTROLLER, 2, 7, 99), {0xB2, 7, 99}},
        {"program change", controlEvent(SND_SEQ_EVENT_PGMCHANGE, 4, 0, 5), {0xC4, 5, 0}},
        {"channel pressure", controlEvent(SND_SEQ_EVENT_CHANPRESS, 0, 0, 77), {0xD0, 77, 0}},
        {"pitch bend centre", controlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, 0), {0xE0, 0x00, 0x40}},
        {"pitch bend lowest", controlEvent(SND_SEQ_EVENT_PITCHBEND, 5, 0, -8192), {0xE5, 0x00, 0x00}},
        {"pitch bend highest", controlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, 8191), {0xE0, 0x7F, 0x7F}},
        {"clock", controlEvent(SND_SEQ_EVENT_CLOCK, 0, 0, 0), {0xF8, 0, 0}},
        {"start", controlEvent(SND_SEQ_EVENT_START, 0, 0, 0), {0xFA, 0, 0}},
        {"continue", controlEvent(SND_SEQ_EVENT_CONTINUE, 0, 0, 0), {0xFB, 0, 0}},
        {"stop", controlEvent(SND_SEQ_EVENT_STOP, 0, 0, 0), {0xFC, 0, 0}},
    };
    // ASSERT_TRUE ends the whole test at the first case that answers nothing, so later cases go
    // unchecked until it passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = midiBytesOf(c.event);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->status, c.expected.status);
        EXPECT_EQ(bytes->data1, c.expected.data1);
        EXPECT_EQ(bytes->data2, c.expected.data2);
    }
}

TEST(AlsaSeqEvent, AnswersNothingForEventsThatAreNoChannelOrRealTimeMessage) {
    const int types[] = {SND_SEQ_EVENT_SYSEX,      SND_SEQ_EVENT_PORT_START,   SND_SEQ_EVENT_PORT_EXIT,
                         SND_SEQ_EVENT_CLIENT_START, SND_SEQ_EVENT_PORT_SUBSCRIBED, SND_SEQ_EVENT_SONGPOS,
                         SND_SEQ_EVENT_CONTROL14,  SND_SEQ_EVENT_NONREGPARAM, SND_SEQ_EVENT_SENSING,
                         SND_SEQ_EVENT_NOTE};
    for (int type : types) {
        SCOPED_TRACE(type);
        // Every type gets the same non-zero param and value, so only its type can make it answer
        // nothing.
        EXPECT_FALSE(midiBytesOf(controlEvent(type, 0, 1, 2)).has_value());
    }
}

// A value that no data byte can carry makes the event malformed: it is dropped rather than played
// as the nearest value (a note 255 is no note 127, a bend beyond its range no full bend).
TEST(AlsaSeqEvent, AnswersNothingForAChannelEventWithAValueBeyondItsRange) {
    // Each case sits just past one field's limit: 128 for a data byte, and 8192 or -8193 for the
    // bend.
    const struct {
        const char* what;
        snd_seq_event_t event;
    } cases[] = {
        {"note on, note 255", noteEvent(SND_SEQ_EVENT_NOTEON, 0, 255, 127)},
        {"note on, velocity 200", noteEvent(SND_SEQ_EVENT_NOTEON, 0, 60, 200)},
        {"note off, note 128", noteEvent(SND_SEQ_EVENT_NOTEOFF, 0, 128, 0)},
        {"key pressure 255", noteEvent(SND_SEQ_EVENT_KEYPRESS, 0, 60, 255)},
        {"controller number 200", controlEvent(SND_SEQ_EVENT_CONTROLLER, 0, 200, 1)},
        {"controller value 1000", controlEvent(SND_SEQ_EVENT_CONTROLLER, 0, 7, 1000)},
        {"controller value below 0", controlEvent(SND_SEQ_EVENT_CONTROLLER, 0, 7, -1)},
        {"program 128", controlEvent(SND_SEQ_EVENT_PGMCHANGE, 0, 0, 128)},
        {"channel pressure 300", controlEvent(SND_SEQ_EVENT_CHANPRESS, 0, 0, 300)},
        {"pitch bend above the range", controlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, 8192)},
        {"pitch bend below the range", controlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, -8193)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(midiBytesOf(c.event).has_value());
    }
}
