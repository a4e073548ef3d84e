// Numbers beyond the float range read alike in every stored text: "1e308" as "inf" (the top of the
// range the reader clamps to), "-1e308" as "-inf", a number too small for a float as 0, and a NaN
// parameter value as no number at all (the default).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mapping/MidiParamMapper.h"
#include "engine/midifx/ArpeggiatorData.h"
#include "engine/parameter/ParameterManager.h"
#include "engine/parameter/TypedParameters.h"
#include "engine/tuning/MicroTuning.h"

using namespace Lumora;
using Opt = Parameter::Options;

namespace {

constexpr SerializeWhat kSound = SerializeWhat::SoundParameters;

struct Parameters {
    ParameterManager manager{"X", 2, nullptr};
    Parameter_UFloat level{&manager, 1, "Level", "LEVEL", 0.3f, 0, 1, Opt::None, kSound, 0};
    Parameter_SInt octave{&manager, 2, "Octave", "OCTAVE", 1, -12, 12, Opt::None, kSound, 0};
};

// One way a stored number comes in: the value it ends as, and the ends of its range.
struct Reader {
    const char* name;
    std::function<float(const std::string&)> read;
    float top;
    float bottom;
    bool parameter; // a parameter's value, whose NaN counts as no number
};

float parameterText(const std::string& line, bool integer, SerializeWhere where = SerializeWhere::Document)
{
    Parameters p;
    p.manager.deserialize(kSound, line, where);
    return integer ? p.octave.concreteValue() : p.level.normalizedValue();
}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = {
        {"parameter line", [](const std::string& t) { return parameterText("X\tversion:2\nLEVEL\t" + t, false); },
         1.0f, 0.0f, true},
        {"parameter line of the host's state, integer",
         [](const std::string& t) {
             return parameterText("X\tversion:2\nOCTAVE\t" + t, true, SerializeWhere::PluginHostState);
         },
         12.0f, -12.0f, true},
        {"old parameter line", [](const std::string& t) { return parameterText("OCTAVE\tsint\t" + t, true); }, 12.0f,
         -12.0f, true},
        {"old parameter line, real", [](const std::string& t) { return parameterText("LEVEL\tufloat\t" + t, false); },
         1.0f, 0.0f, true},
        {"micro-tuning detune",
         [](const std::string& t) {
             MicroTuning table;
             table.deserialize("1\n0:" + t + "\n");
             return table.data(0).detune;
         },
         1.0f, -1.0f, false},
        {"arpeggiator swing",
         [](const std::string& t) {
             ArpeggiatorData data;
             data.deserialize("2\n0\n" + t + "\n");
             return data.swing.load();
         },
         1.0f, 0.0f, false},
        {"mapping curve",
         [](const std::string& t) {
             Parameters p;
             MidiParamMapper mapper(nullptr);
             mapper.deserialize("LEVEL\t1\t176\t7\t0\t0.5\t0.5\t" + t + "\n", &p.manager);
             const std::string text = mapper.serialize(&p.manager);
             return text.empty() ? -99.0f : std::stof(text.substr(text.rfind('\t') + 1));
         },
         1.0f, 0.0f, false},
    };
    return all;
}

} // namespace

TEST(OutOfRangeText, EveryReaderTakesNumbersBeyondTheFloatRangeAsTheNearestEnd)
{
    const std::string manyDigits(60, '9');
    const std::vector<std::string> large = {"inf", "1e308", "1e39", "3.5e38", "1e999999999999", manyDigits,
                                            manyDigits + ".5e3"};
    const std::vector<std::string> small = {"1e-50", "-1e-50", "0." + std::string(60, '0') + "1", "1e-999999999999"};
    for (const Reader& r : readers()) {
        for (const std::string& text : large) {
            EXPECT_EQ(r.read(text), r.top) << r.name << ": " << text;
            EXPECT_EQ(r.read("+" + text), r.top) << r.name << ": +" << text;
            EXPECT_EQ(r.read("-" + text), r.bottom) << r.name << ": -" << text;
        }
        for (const std::string& text : small)
            EXPECT_EQ(r.read(text), r.read("0")) << r.name << ": " << text;
    }
}

// A NaN parameter value reads as a text without a number: the default.
TEST(OutOfRangeText, ANotANumberParameterValueKeepsTheDefault)
{
    for (const Reader& r : readers()) {
        if (!r.parameter)
            continue;
        for (const char* text : {"nan", "-nan", "NAN", "nan(1)"})
            EXPECT_EQ(r.read(text), r.read("x")) << r.name << ": " << text;
    }
}
