// The texts the bundle's Turtle is made of: port symbols LV2 accepts, literals that survive
// any name, numbers that read back as the same float.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/parameter/ParameterManager.h"
#include "engine/parameter/TypedParameters.h"
#include "plugin/lv2/Lv2ParameterPorts.h"
#include "plugin/lv2/Lv2Turtle.h"

using namespace Lumora::Lv2;

// Each case passes 42 as the number, which shows only when the symbol is already taken: text is
// lowercased, spaces and hyphens become underscores, a leading digit or an empty text gets a "p"
// prefix, two bytes outside ASCII each become "_", and "volume", listed as taken, turns into
// "volume_42".
TEST(Lv2Turtle, PortSymbolsAreValidAndUnique) {
    struct Case {
        char const* serializedName;
        std::vector<std::string> taken;
        char const* symbol;
    };
    for (Case const& c : std::vector<Case>{
             {"MASTER_TRANSPOSE", {}, "master_transpose"},
             {"OSC1 WAVE-TYPE", {}, "osc1_wave_type"},
             {"3BAND_EQ", {}, "p3band_eq"},
             {"", {}, "p"},
             {"FILTER\xC3\xA9", {}, "filter__"},
             {"VOLUME", {"volume"}, "volume_42"},
         }) {
        // The serialized name is printed on failure, so a failing case names itself.
        EXPECT_EQ(portSymbol(c.serializedName, 42, c.taken), c.symbol) << c.serializedName;
    }
}

TEST(Lv2Turtle, StringsAreEscapedAndNumbersReadBack) {
    EXPECT_EQ(turtleString("Pitch Bend Range (-)"), "\"Pitch Bend Range (-)\"");
    EXPECT_EQ(turtleString("a \"b\" \\ c\nd\te\x01"), "\"a \\\"b\\\" \\\\ c\\nd\\te\\u0001\"");

    // Whole values keep a ".0" so they read as decimals, and NaN and infinity both come out as
    // "0.0".
    EXPECT_EQ(turtleNumber(1.0f), "1.0");
    EXPECT_EQ(turtleNumber(-12.0f), "-12.0");
    EXPECT_EQ(turtleNumber(std::numeric_limits<float>::quiet_NaN()), "0.0");
    EXPECT_EQ(turtleNumber(std::numeric_limits<float>::infinity()), "0.0");
    // Values with no short exact decimal, such as 1/3 or 1e-7, must read back through strtof as
    // exactly the same float, not merely a close one.
    for (float v : {0.1f, 1.0f / 3.0f, 1e-7f, 0.75f, 123456.789f})
        EXPECT_EQ(std::strtof(turtleNumber(v).c_str(), nullptr), v) << turtleNumber(v);
}

// An SInt port from -12 to 12 with default 0, converted to the engine's normalized value and back.
TEST(Lv2Turtle, PortValuesMapToTheEnginesNormalizedValues) {
    Lv2ParameterPort transpose;
    transpose.type = Lumora::Parameter::Type::SInt;
    transpose.minimum = -12.0f;
    transpose.maximum = 12.0f;
    transpose.defaultValue = 0.0f;
    // Port value 7 becomes 71/127, and converting that back gives exactly 7.
    EXPECT_FLOAT_EQ(transpose.normalizedFromPort(7.0f), 71.0f / 127.0f);
    EXPECT_EQ(transpose.portFromNormalized(transpose.normalizedFromPort(7.0f)), 7.0f);
    // Out of range, infinite and not a number: clamped to the nearer end, and the default.
    for (float const high : {40.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(transpose.portFromNormalized(transpose.normalizedFromPort(high)), 12.0f) << high;
        EXPECT_EQ(transpose.portFromNormalized(transpose.normalizedFromPort(-high)), -12.0f) << -high;
    }
    EXPECT_EQ(transpose.portFromNormalized(transpose.normalizedFromPort(std::nanf(""))), 0.0f);
}

// A running instance takes its ports without symbols and names: every number and index must be
// the Turtle's, or a host's port would drive another parameter than the bundle says.
TEST(Lv2Turtle, AnInstancesPortsAreTheNamedPortsWithoutText) {
    using Lumora::Parameter;
    // Four parameters: "hidden" is HiddenFromHost and gets no port, and "again" serializes as
    // "volume", whose symbol "volume" is already taken.
    Lumora::ParameterManager manager("X", 1, nullptr);
    Lumora::Parameter_UFloat volume(&manager, 5, "Volume", "VOLUME", 0.75f, 0, 1, Parameter::Options::None,
                                    Lumora::SerializeWhat::SoundParameters, 0);
    Lumora::Parameter_SInt octave(&manager, 3, "", "OCTAVE", 1, -2, 2, Parameter::Options::None,
                                  Lumora::SerializeWhat::SoundParameters, 0);
    Lumora::Parameter_Bool hidden(&manager, 4, "Hidden", "HIDDEN", true, Parameter::Options::HiddenFromHost,
                                  Lumora::SerializeWhat::SoundParameters, 0);
    Lumora::Parameter_Bool again(&manager, 9, "Again", "volume", true, Parameter::Options::None,
                                 Lumora::SerializeWhat::SoundParameters, 0);
    auto const named = describeParameterPorts(manager);
    auto const unnamed = describeParameterPorts(manager, PortText::Unnamed);
    ASSERT_EQ(named.size(), 3u);
    ASSERT_EQ(unnamed.size(), named.size());
    // The clash is settled with the parameter's id, 9, so the third port's symbol is "volume_9".
    EXPECT_EQ(named[2].symbol, "volume_9");
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(unnamed[i].index, named[i].index);
        EXPECT_EQ(unnamed[i].parameterId, named[i].parameterId);
        EXPECT_EQ(unnamed[i].type, named[i].type);
        EXPECT_EQ(unnamed[i].kind, named[i].kind);
        EXPECT_EQ(unnamed[i].minimum, named[i].minimum);
        EXPECT_EQ(unnamed[i].maximum, named[i].maximum);
        EXPECT_EQ(unnamed[i].defaultValue, named[i].defaultValue);
        // Unnamed drops only the texts; every field checked above must match the named port of the
        // same position.
        EXPECT_TRUE(unnamed[i].symbol.empty() && unnamed[i].name.empty());
    }
}
