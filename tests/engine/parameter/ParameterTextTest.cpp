/*
 * Checks the text a ParameterManager writes and reads: a header of its name and version, then one
 * key and six-decimal normalized value per line, in ascending id, for the parameters the mask
 * selects. Once a text and its header are accepted, reading returns the selected parameters to
 * their defaults (NoInitialize ones aside) and then applies each line. Old headerless three-field
 * lines, converter renames, locale independence and the token given to observers are checked case
 * by case. A seeded walk compares whole-text reading with a reference that splits the text with
 * boost and hands each line to the manager's one-line readers.
 */
#include <clocale>
#include <iterator>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <gtest/gtest.h>

#include "engine/parameter/ParamTestSupport.h"
#include "engine/parameter/ParameterManager.h"
#include "engine/parameter/TypedParameters.h"

using namespace Lumora;
using Token = ParameterObserver::Token;
using Ev = AutomationEventType;
using Opt = Parameter::Options;
using ParamTest::RecordingObserver;

namespace {

// Same mask as in the other tests; the first serialize case expects it to select QUALITY, a
// GlobalSettings parameter, as well as what SoundParameters alone selects.
constexpr SerializeWhat kSound = static_cast<SerializeWhat>(0x10100);
constexpr SerializeWhat kGlobal = SerializeWhat::GlobalSettings;
constexpr SerializeWhat kArp = SerializeWhat::ArpeggiatorPart;

// A small manager: ids deliberately out of order, one parameter of each kind of mask.
struct ParameterTextFixture : ::testing::Test {
    ParameterTextFixture() { manager.addObserver(&observer); }

    ParameterManager manager{"X", 2, nullptr};
    Parameter_UFloat volume{&manager, 5, "Volume", "VOLUME", 0.75f, 0, 1, Opt::None, kSound, 0};
    // The default 0 is stored as 64/127; concrete 1 is stored as 65/127 and written 0.511811.
    Parameter_SInt octave{&manager, 3, "Octave", "OCTAVE", 0, -2, 2, Opt::None, kSound, 0};
    // NoInitialize: neither reading a text nor initialize resets QUALITY.
    Parameter_UInt quality{&manager, 9, "Quality", "QUALITY", 1, 0, 2, Opt::NoInitialize, kGlobal, 0};
    // Belongs to the ArpeggiatorPart mask, so kSound readings neither write it nor reset it.
    Parameter_Bool arpOn{&manager, 7, "Arp", "ARP_ON", false, Opt::None, kArp, 0};
    // NoSerialize: never written, which is why id 4 never appears between OCTAVE and VOLUME.
    Parameter_UFloat hidden{&manager, 4, "Hidden", "HIDDEN", 0.5f, 0, 1, Opt::NoSerialize, kSound, 0};
    // NoDeserialize: written and reset by initialize, but its lines are ignored when reading.
    Parameter_UFloat locked{&manager, 6, "Locked", "LOCKED", 0.5f, 0, 1, Opt::NoDeserialize, kSound, 0};
    RecordingObserver observer;
};

} // namespace

// Ids 3, 5, 6 and 9 come out in ascending order whatever the construction order, and QUALITY's
// default 1 is written as 1/127 = 0.007874.
TEST_F(ParameterTextFixture, WritesHeaderThenSelectedParametersInAscendingIdWithSixDecimals) {
    octave.setConcreteValue(1, Token::Mixed);
    volume.setNormalizedValue(0.1234567f, Token::Mixed, Ev::None);
    struct Case { SerializeWhat what; const char* text; };
    const Case cases[] = {
        {kSound,
         "X\tversion:2\nOCTAVE\t0.511811\nVOLUME\t0.123457\nLOCKED\t0.500000\nQUALITY\t0.007874\n"},
        {SerializeWhat::SoundParameters,
         "X\tversion:2\nOCTAVE\t0.511811\nVOLUME\t0.123457\nLOCKED\t0.500000\n"},
        {kArp, "X\tversion:2\nARP_ON\t0.000000\n"},
        {SerializeWhat::MicroTuningPart, ""},  // nothing selected: not even a header
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.serialize(c.what, SerializeWhere::Document), c.text)
            << static_cast<uint32_t>(c.what);
    }
}

// Skips when no de_DE.UTF-8 locale is installed; the next test covers the same case on any system
// through a C++ locale facet.
TEST_F(ParameterTextFixture, NumbersUseTheCLocaleWhateverTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale's returned string may be overwritten by the next call, so it is copied before the
    // switch.
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    // Both the C locale and the C++ global locale get a decimal comma, so text formatted or parsed
    // through either would show it.
    std::locale::global(std::locale("de_DE.UTF-8"));
    volume.setNormalizedValue(0.25f, Token::Mixed, Ev::None);
    const std::string text = manager.serialize(kSound, SerializeWhere::Document);
    const bool ok = manager.deserialize(kSound, "X\tversion:2\nVOLUME\t0.625000\n",
                                        SerializeWhere::Document);
    // Both locales are restored before the checks, so later tests run in the saved locale even if
    // a check here fails.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(text.find("VOLUME\t0.250000\n"), std::string::npos) << text;
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.625f);
}

namespace {
// Changes only the decimal point. The locale built with it takes ownership of the new'd facet and
// deletes it when the last locale using it goes away.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};
} // namespace

// Runs everywhere: a process-wide C++ locale whose decimal point is a comma.
TEST_F(ParameterTextFixture, NumbersIgnoreAGlobalCommaLocale) {
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    volume.setNormalizedValue(0.25f, Token::Mixed, Ev::None);
    const std::string text = manager.serialize(kSound, SerializeWhere::Document);
    const bool ok = manager.deserialize(kSound, "X\tversion:2\nVOLUME\t0.625000\n",
                                        SerializeWhere::Document);
    std::locale::global(std::locale::classic());
    EXPECT_NE(text.find("VOLUME\t0.250000\n"), std::string::npos) << text;
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.625f);
}

// Every value is changed after writing, so reading must bring back -2, 0.3 and 2. QUALITY is
// NoInitialize but is still written under kSound and read from its line.
TEST_F(ParameterTextFixture, ReadsBackWhatItWrote) {
    octave.setConcreteValue(-2, Token::Mixed);
    volume.setNormalizedValue(0.3f, Token::Mixed, Ev::None);
    quality.setValue(2, Token::Mixed, Ev::None);
    const std::string text = manager.serialize(kSound, SerializeWhere::Document);
    octave.setConcreteValue(2, Token::Mixed);
    volume.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
    quality.setValue(0, Token::Mixed, Ev::None);
    EXPECT_TRUE(manager.deserialize(kSound, text, SerializeWhere::Document));
    EXPECT_FLOAT_EQ(octave.concreteValue(), -2);
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.3f);
    EXPECT_FLOAT_EQ(quality.concreteValue(), 2);
}

TEST_F(ParameterTextFixture, TokenFollowsWhereTheTextComesFrom) {
    struct Case { SerializeWhere where; Token token; };
    // Only PluginHostState texts are expected to report as Token::Host; every other source reports
    // as Token::Document, always with Ev::None.
    const Case cases[] = {
        {SerializeWhere::Document, Token::Document},
        {SerializeWhere::InterAppHostState, Token::Document},
        {SerializeWhere::PluginHostState, Token::Host},
        {SerializeWhere::StateBackup, Token::Document},
    };
    for (const Case& c : cases) {
        volume.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
        observer.reports.clear();
        EXPECT_TRUE(manager.deserialize(kSound, "X\tversion:2\nVOLUME\t0.1\n", c.where));
        ASSERT_FALSE(observer.reports.empty());
        for (const auto& r : observer.reports) {
            EXPECT_EQ(r.token, c.token) << static_cast<int>(c.where);
            EXPECT_EQ(r.event, Ev::None);
        }
    }
}

TEST_F(ParameterTextFixture, ReadingResetsUnmentionedParametersAndHonoursOptionsAndMask) {
    // Every selected value is first moved off its default, so the header-only reading shows which
    // ones are reset.
    octave.setConcreteValue(2, Token::Mixed);
    volume.setNormalizedValue(0.1f, Token::Mixed, Ev::None);
    quality.setValue(2, Token::Mixed, Ev::None);
    locked.setNormalizedValue(0.2f, Token::Mixed, Ev::None);
    arpOn.setValue(true, Token::Mixed, Ev::None);
    // The header alone: every selected parameter back to its default, except NoInitialize.
    EXPECT_TRUE(manager.deserialize(kSound, "X\tversion:2\n", SerializeWhere::Document));
    EXPECT_FLOAT_EQ(octave.concreteValue(), 0);
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.75f);
    EXPECT_FLOAT_EQ(quality.concreteValue(), 2);
    // LOCKED is reset although it is NoDeserialize: that option stops its lines from being read,
    // not initialize from resetting it.
    EXPECT_FLOAT_EQ(locked.normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(arpOn.normalizedValue(), 1.0f);  // outside the mask: untouched

    // NoDeserialize lines and lines of parameters outside the mask are ignored, yet count as read.
    EXPECT_TRUE(manager.deserialize(kSound, "X\tversion:2\nLOCKED\t0.9\nARP_ON\t0\nVOLUME\t0.2\n",
                                    SerializeWhere::Document));
    EXPECT_FLOAT_EQ(locked.normalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(arpOn.normalizedValue(), 1.0f);
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.2f);
}

TEST_F(ParameterTextFixture, LinesOfTheWrongShapeAndUnknownKeysAreSkipped) {
    struct Case { const char* text; bool ok; float volume; float octave; };
    // After runs of tabs collapse, a line must have exactly two fields. An extra field or a lone
    // key skips the line, so its parameter keeps the default from the reset. A bad number makes
    // the reading return false, yet later lines are still read. A header whose second field holds
    // more than the version, here version 3, is accepted.
    const Case cases[] = {
        {"X\tversion:2\nNOPE\t0.1\nVOLUME\t0.2\n", true, 0.2f, 0},
        {"X\tversion:2\n\n\nVOLUME\t\t\t0.2\n\nOCTAVE\t0.511811", true, 0.2f, 1},
        {"X\tversion:2\nVOLUME\t0.2\textra\textra\nOCTAVE\n", true, 0.75f, 0},
        {"X\tversion:2\nVOLUME\tloud\nOCTAVE\t0.511811\n", false, 0.75f, 1},
        {"X\tkind:synth|version:3\nVOLUME\t0.2\n", true, 0.2f, 0},
    };
    for (const Case& c : cases) {
        volume.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
        octave.setConcreteValue(-1, Token::Mixed);
        EXPECT_EQ(manager.deserialize(kSound, c.text, SerializeWhere::Document), c.ok) << c.text;
        EXPECT_FLOAT_EQ(volume.normalizedValue(), c.volume) << c.text;
        EXPECT_FLOAT_EQ(octave.concreteValue(), c.octave) << c.text;
    }
}

TEST_F(ParameterTextFixture, EmptyTextAndBadHeaderVersion) {
    volume.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
    // An empty text returns false before anything is reset.
    EXPECT_FALSE(manager.deserialize(kSound, "", SerializeWhere::Document));
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.9f);  // an empty text changes nothing

    // A version that is not a whole number refuses the whole text before the reset, so volume
    // keeps 0.9.
    for (const char* header : {"X\tversion:two\nVOLUME\t0.2\n", "X\tversion:\nVOLUME\t0.2\n",
                               "X\tversion:2.5\nVOLUME\t0.2\n"}) {
        volume.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
        EXPECT_FALSE(manager.deserialize(kSound, header, SerializeWhere::Document)) << header;
        EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.9f) << header;  // refused whole: nothing is reset
    }
}

TEST_F(ParameterTextFixture, OldThreeFieldLines) {
    struct Case { const char* text; bool ok; float octave; float volume; float quality; };
    // The old form gives a type word and a concrete value, and is read only while no header of
    // this manager has been seen. A wrong type word (float for a sint) or an unreadable number
    // returns false and leaves that parameter at its default. QUALITY, being NoInitialize, keeps 1
    // unless a line sets it.
    const Case cases[] = {
        // headerless old form: concrete values with their type word
        {"OCTAVE\tsint\t-2\nVOLUME\tufloat\t0.25\n", true, -2, 0.25f, 1},
        {"QUALITY\tuint\t200\n", true, 0, 0.75f, 2},  // clamped to the parameter's maximum
        {"OCTAVE\tfloat\t1\nVOLUME\tufloat\t0.25\n", false, 0, 0.25f, 1},
        {"VOLUME\tufloat\tnothing\n", false, 0, 0.75f, 1},
        // once a header was read, three-field lines are ignored
        {"X\tversion:2\nOCTAVE\tsint\t-2\nVOLUME\t0.25\n", true, 0, 0.25f, 1},
        // a header of another manager is an ordinary (unknown) line: old lines still count
        {"Y\tversion:2\nOCTAVE\tsint\t-2\n", true, -2, 0.75f, 1},
    };
    for (const Case& c : cases) {
        octave.setConcreteValue(1, Token::Mixed);
        volume.setNormalizedValue(0.9f, Token::Mixed, Ev::None);
        quality.setValue(1, Token::Mixed, Ev::None);
        EXPECT_EQ(manager.deserialize(kSound, c.text, SerializeWhere::Document), c.ok) << c.text;
        EXPECT_FLOAT_EQ(octave.concreteValue(), c.octave) << c.text;
        EXPECT_FLOAT_EQ(volume.normalizedValue(), c.volume) << c.text;
        EXPECT_FLOAT_EQ(quality.concreteValue(), c.quality) << c.text;
    }
}

namespace {

// Renames "OLD_VOLUME" to VOLUME and splits "BOTH" into two lines.
struct TestConverter : ParameterConverter {
    // The third argument, the version, is ignored. Pairs pushed into convertedParams are read in
    // place of the line.
    bool convert(const std::string& name, const std::string& value, int) override {
        if (name == "OLD_VOLUME") {
            convertedParams.emplace_back("VOLUME", value);
            return true;
        }
        if (name == "BOTH") {
            convertedParams.emplace_back("VOLUME", value);
            convertedParams.emplace_back("OCTAVE", "bad");
            return true;
        }
        return false;
    }
};

} // namespace

TEST(ParameterTextConverter, ConvertedPairsReplaceTheLine) {
    TestConverter converter;
    ParameterManager manager("X", 2, &converter);
    Parameter_UFloat volume(&manager, 5, "Volume", "VOLUME", 0.75f, 0, 1, Opt::None, kSound, 0);
    Parameter_SInt octave(&manager, 3, "Octave", "OCTAVE", 1, -2, 2, Opt::None, kSound, 0);
    EXPECT_TRUE(manager.deserialize(kSound, "X\tversion:2\nOLD_VOLUME\t0.125\n",
                                    SerializeWhere::Document));
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.125f);
    // Old lines go through the converter too, with their value already normalized.
    EXPECT_TRUE(manager.deserialize(kSound, "OLD_VOLUME\tufloat\t0.5\n", SerializeWhere::Document));
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.5f);
    // The line's answer is the AND of its pairs; a bad pair defaults its parameter.
    octave.setConcreteValue(-2, Token::Mixed);
    EXPECT_FALSE(manager.deserialize(kSound, "X\tversion:2\nBOTH\t0.25\n", SerializeWhere::Document));
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.25f);
    // The bad pair gives octave its default 1, not the -2 it held before.
    EXPECT_FLOAT_EQ(octave.concreteValue(), 1);
}

// Only changed parameters report. HIDDEN and LOCKED are already at their defaults and QUALITY is
// NoInitialize, so exactly two reports come, in ascending id (OCTAVE 3, then VOLUME 5), carrying
// the token for PluginHostState.
TEST_F(ParameterTextFixture, InitializeResetsSelectedParametersAndReportsEachChange) {
    octave.setConcreteValue(2, Token::Mixed);
    volume.setNormalizedValue(0.1f, Token::Mixed, Ev::None);
    quality.setValue(2, Token::Mixed, Ev::None);
    observer.reports.clear();
    manager.initialize(kSound, SerializeWhere::PluginHostState);
    EXPECT_FLOAT_EQ(octave.concreteValue(), 0);
    EXPECT_FLOAT_EQ(volume.normalizedValue(), 0.75f);
    EXPECT_FLOAT_EQ(quality.concreteValue(), 2);
    ASSERT_EQ(observer.reports.size(), 2u);
    EXPECT_EQ(observer.reports[0].param, &octave);
    EXPECT_EQ(observer.reports[1].param, &volume);
    EXPECT_EQ(observer.reports[0].token, Token::Host);
}

namespace {

// One side of the walk below: a name held by two parameters (the lower id answers to it), one
// locked, one of another mask, and the converter's renamed and split lines.
struct WalkManager {
    TestConverter converter;
    ParameterManager manager{"X", 2, &converter};
    Parameter_UFloat volume{&manager, 5, "Volume", "VOLUME", 0.75f, 0, 1, Opt::None, kSound, 0};
    Parameter_UFloat shadow{&manager, 8, "Shadow", "VOLUME", 0.5f, 0, 1, Opt::None, kSound, 0};
    Parameter_SInt octave{&manager, 3, "Octave", "OCTAVE", 0, -2, 2, Opt::None, kSound, 0};
    Parameter_UFloat locked{&manager, 6, "Locked", "LOCKED", 0.5f, 0, 1, Opt::NoDeserialize, kSound, 0};
    Parameter_Bool arpOn{&manager, 7, "Arp", "ARP_ON", false, Opt::None, kArp, 0};
    Parameter_UFloat tail{&manager, 11, "Tail", "A_TAIL", 0.25f, 0, 1, Opt::None, kSound, 0};

    // Normalized values in the map's iteration order. Both sides are built alike, so their vectors
    // line up entry by entry.
    std::vector<float> values() const {
        std::vector<float> all;
        for (const auto& [id, param] : manager.getParameterMap()) {
            all.push_back(param->normalizedValue());
        }
        return all;
    }
};

// The reading as the manager did it line by line: boost's split for the lines and the tab runs,
// each line through the public one-line reading, which looks its name up in the map.
bool readLineByLine(ParameterManager& manager, SerializeWhat what, const std::string& text) {
    // Like the whole-text reading, refuses an empty text or an unreadable header before resetting
    // anything, then initializes, then applies the lines.
    if (text.empty() || !manager.hasReadableHeader(text)) {
        return false;
    }
    manager.initialize(what, SerializeWhere::Document);
    std::vector<std::string> lines;
    // Splitting on line feeds keeps empty lines as empty strings; each gives one empty field and
    // matches no branch below.
    boost::algorithm::split(lines, text, boost::algorithm::is_any_of("\n"));
    int version = -1;
    bool result = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        // token_compress_on merges a run of tabs into one separator, but a leading tab still
        // yields an empty first field.
        boost::algorithm::split(fields, lines[i], boost::algorithm::is_any_of("\t"),
                                boost::algorithm::token_compress_on);
        if (i == 0 && fields.size() == 2 && fields[0] == "X") {
            // Only the first line can be the header, and only the exact field version:2 sets the
            // version; otherwise it stays -1 and three-field lines keep being read.
            version = fields[1] == "version:2" ? 2 : version;
        } else if (version < 0 && fields.size() == 3) {
            // The call comes before && result, so every line is still read after one has failed.
            result = manager.deserializeOldVersionFormat(what, fields[0], fields[1], fields[2], version,
                                                         Token::Document) && result;
        } else if (fields.size() == 2) {
            result = manager.deserialize(what, fields[0], fields[1], version, Token::Document) && result;
        }
    }
    return result;
}

} // namespace

// A seeded walk of damaged and odd documents (runs of tabs and line feeds at either end, empty
// lines, unknown, shared, locked and converted names, bad numbers, old three-field lines):
// reading a whole text gives the parameters and the answer that reading it line by line gives.
TEST(ParameterTextWalk, AWholeTextReadsAsItsLinesReadOneByOne) {
    const char* const names[] = {"VOLUME", "OCTAVE", "LOCKED", "ARP_ON", "A_TAIL", "OLD_VOLUME",
                                 "BOTH", "NOPE", "", "VOLUMEX", "X"};
    const char* const values[] = {"0.25", "0.9", "-3", "7", "", "bad", "0.5x", "1e40", "nan", "0.000001"};
    const char* const kinds[] = {"ufloat", "sint", "bool", "what"};
    // A fixed seed makes every run build the same 400 texts, so a failure can be reproduced.
    std::mt19937 random(35);
    auto pick = [&random](const auto& list) {
        return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(random)];
    };
    auto tabs = [&random] { return std::string(std::uniform_int_distribution<int>(1, 3)(random), '\t'); };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int header = std::uniform_int_distribution<int>(0, 3)(random);
        // Header forms: none, plain, with a run of tabs, or an empty first line in its place.
        text += header == 0 ? "" : header == 1 ? "X\tversion:2\n" : header == 2 ? "X\t\tversion:2\n" : "\n";
        const int lines = std::uniform_int_distribution<int>(0, 8)(random);
        for (int line = 0; line < lines; ++line) {
            // Shapes: 0 is an empty line, 1 adds leading tabs, 2 is an old three-field line with a
            // type word, 3 adds trailing tabs, and the rest are plain two-field lines.
            const int shape = std::uniform_int_distribution<int>(0, 9)(random);
            if (shape == 0) {
                text += "\n";
                continue;
            }
            if (shape == 1) {
                text += tabs();
            }
            text += pick(names);
            text += tabs();
            if (shape == 2) {
                text += pick(kinds);
                text += tabs();
            }
            text += pick(values);
            if (shape == 3) {
                text += tabs();
            }
            text += "\n";
        }
        // Appended without a line feed, so some texts end mid-line; it also keeps the text from
        // being empty.
        if (text.empty() || random() % 3 == 0) {
            text += "VOLUME\t0.125";
        }
        WalkManager whole;
        WalkManager byLine;
        // Each manager reads under kSound and then under kArp, so the second reading starts from
        // the state the first left, the same on both sides.
        for (SerializeWhat what : {kSound, kArp}) {
            const bool read = whole.manager.deserialize(what, text, SerializeWhere::Document);
            EXPECT_EQ(read, readLineByLine(byLine.manager, what, text)) << text;
            EXPECT_EQ(whole.values(), byLine.values()) << text;
        }
    }
}
