/*
 * Builds the Turtle text of the LV2 bundle as three strings: the manifest, the plug-in description
 * and the factory presets, each opening with the same prefix block. The manifest names the
 * plug-in, its UI and every preset, and points by rdfs:seeAlso at the other two files. The plug-in
 * file lists four fixed ports, then one control port per parameter, then describes the state keys.
 * The presets file pairs each preset's values with the ports by position and adds a state block
 * holding the preset's number and name. turtleString and turtleNumber write every literal, so text
 * is quoted and numbers read back as decimals.
 */
#include "plugin/lv2/Lv2Turtle.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/foundation/QuotedText.h"
#include "plugin/lv2/Lv2Uris.h"

namespace Lumora::Lv2 {

namespace {

// Every generated document starts with this whole block, so each of the three files parses on its
// own with the short prefixes used below.
constexpr char const* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// The text goes between the angle brackets as it is, with no escaping.
std::string uri(std::string const& text) {
    return "<" + text + ">";
}

// Both the manifest and the presets file build a preset's subject here, so the same number gives
// the same IRI in both; for example, number 7 gives the preset prefix followed by "7".
std::string presetUri(long number) {
    return uri(kPresetPrefix + std::to_string(number));
}

// Leaves the last port's bracket open with no terminator, so parameter ports can follow as " , ["
// and pluginTurtle ends the statement with " .".
void writeFixedPorts(std::ostream& out) {
    out << "    lv2:port [\n"
           "        a lv2:InputPort , atom:AtomPort ;\n"
           "        atom:bufferType atom:Sequence ;\n"
           "        atom:supports midi:MidiEvent , time:Position ;\n"
           "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << kPortEventsIn << " ;\n"
        << "        lv2:symbol \"events_in\" ;\n"
           "        lv2:name \"MIDI and time in\"\n"
           "    ] , [\n"
           "        a lv2:OutputPort , lv2:AudioPort ;\n"
        << "        lv2:index " << kPortOutLeft << " ;\n"
        << "        lv2:symbol \"out_left\" ;\n"
           "        lv2:name \"Left\"\n"
           "    ] , [\n"
           "        a lv2:OutputPort , lv2:AudioPort ;\n"
        << "        lv2:index " << kPortOutRight << " ;\n"
        << "        lv2:symbol \"out_right\" ;\n"
           "        lv2:name \"Right\"\n"
           "    ] , [\n"
           "        a lv2:OutputPort , atom:AtomPort ;\n"
           "        atom:bufferType atom:Sequence ;\n"
           "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << kPortNotify << " ;\n"
        << "        lv2:symbol \"notify\" ;\n"
           "        lv2:name \"Notifications\"\n"
           "    ]";
}

// Starts with " , [" and so relies on writeFixedPorts having written the first port. The Integer
// kind adds lv2:integer, the Toggle kind adds lv2:toggled, and any other kind adds no port
// property.
void writeParameterPort(std::ostream& out, Lv2ParameterPort const& port) {
    out << " , [\n"
           "        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << port.index << " ;\n"
        << "        lv2:symbol " << turtleString(port.symbol) << " ;\n"
        << "        lv2:name " << turtleString(port.name) << " ;\n"
        << "        lv2:default " << turtleNumber(port.defaultValue) << " ;\n"
        << "        lv2:minimum " << turtleNumber(port.minimum) << " ;\n"
        << "        lv2:maximum " << turtleNumber(port.maximum);
    if (port.kind == Lv2ParameterPort::Kind::Integer)
        out << " ;\n        lv2:portProperty lv2:integer";
    else if (port.kind == Lv2ParameterPort::Kind::Toggle)
        out << " ;\n        lv2:portProperty lv2:toggled";
    out << "\n    ]";
}

// The state's own keys, described so that tools and hosts know what they hold.
void writeStateProperties(std::ostream& out) {
    // Each property is a complete statement ending in " .". It is written after the plug-in's
    // subject is closed, and its keys are the same constants that Lv2Urids maps.
    out << "\n" << uri(kStateLumoraData) << "\n"
        << "    a rdf:Property ;\n"
        << "    rdfs:label \"Corvane state\" ;\n"
        << "    rdfs:comment \"The whole state of the instrument as its own text.\" ;\n"
        << "    rdfs:range atom:String .\n\n"
        << uri(kStateFactoryPreset) << "\n"
        << "    a rdf:Property ;\n"
        << "    rdfs:label \"factory preset number\" ;\n"
        << "    rdfs:range atom:Int .\n\n"
        << uri(kStateFactoryPresetName) << "\n"
        << "    a rdf:Property ;\n"
        << "    rdfs:label \"factory preset name\" ;\n"
        << "    rdfs:range atom:String .\n";
}

} // namespace

std::string turtleString(std::string const& text) {
    std::string out;
    // The text is quoted, with control characters escaped in the form that ControlEscape::Unicode
    // selects.
    Platform::appendQuotedText(out, text, Platform::ControlEscape::Unicode);
    return out;
}

std::string turtleNumber(float value) {
    // NaN and infinities become 0.0, because a bare Turtle number has no form for them.
    if (!std::isfinite(value))
        value = 0.0f;
    char text[32];
    // Nine significant digits give back the same float when read.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string out = text;
    // A result with neither '.' nor 'e' would read as an integer. For example, 3.0f prints "3" and
    // becomes "3.0", and -2 becomes "-2.0", while "1e+10" is kept as it is.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

std::string manifestTurtle(std::vector<Lv2FactoryPreset> const& presets) {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(kPluginUri) << "\n"
        << "    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    lv2:binary <" << kBinaryName << "> ;\n"
        << "    rdfs:seeAlso <" << kPluginTurtle << "> .\n";
    // The editor lives in the plug-in's own instance (instance-access): the UI's library is
    // only the door to it.
    out << "\n" << uri(kUiUri) << "\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:binary <" << kUiBinaryName << "> ;\n"
        << "    lv2:requiredFeature <http://lv2plug.in/ns/ext/instance-access> , ui:parent , ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch ;\n"
        << "    lv2:extensionData ui:idleInterface , ui:resize .\n";
    // Each preset is listed here as well as in the presets file, with seeAlso pointing at it, so a
    // host can find the presets from the manifest alone.
    for (Lv2FactoryPreset const& preset : presets) {
        out << "\n" << presetUri(preset.number) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "    rdfs:seeAlso <" << kPresetsTurtle << "> .\n";
    }
    return out.str();
}

std::string pluginTurtle(std::vector<Lv2ParameterPort> const& ports) {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(kPluginUri) << "\n"
        << "    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    doap:name \"Corvane\" ;\n"
        << "    lv2:minorVersion 0 ;\n"
        << "    lv2:microVersion 1 ;\n"
        << "    rdfs:comment \"A polyphonic synthesizer.\" ;\n"
        << "    ui:ui " << uri(kUiUri) << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature work:schedule , opts:options ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface , work:interface , opts:interface ;\n";
    // Ports must follow the plug-in's other properties, and the fixed ports must come first,
    // because each parameter port is joined to them with " , ".
    writeFixedPorts(out);
    for (Lv2ParameterPort const& port : ports)
        writeParameterPort(out, port);
    // Closes the plug-in statement left open by the port writers.
    out << " .\n";
    writeStateProperties(out);
    return out.str();
}

std::string presetsTurtle(std::vector<Lv2ParameterPort> const& ports, std::vector<Lv2FactoryPreset> const& presets) {
    std::ostringstream out;
    out << kPrefixes;
    for (Lv2FactoryPreset const& preset : presets) {
        out << presetUri(preset.number) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "    rdfs:label " << turtleString(preset.name) << " ;\n";
        // A value goes to the port at the same position, and any excess on either side is dropped.
        // For example, with 5 ports and 3 values, only the first 3 ports are written.
        for (std::size_t i = 0; i < ports.size() && i < preset.portValues.size(); ++i) {
            out << (i == 0 ? "    lv2:port [\n" : " , [\n")
                << "        lv2:symbol " << turtleString(ports[i].symbol) << " ;\n"
                << "        pset:value " << turtleNumber(preset.portValues[i]) << "\n    ]";
        }
        // The loop writes a port block exactly when both lists are non-empty, so the separator
        // appears only after a port list.
        if (!ports.empty() && !preset.portValues.empty())
            out << " ;\n";
        out << "    state:state [\n"
            << "        " << uri(kStateFactoryPreset) << " \"" << preset.number << "\"^^xsd:int ;\n"
            << "        " << uri(kStateFactoryPresetName) << " " << turtleString(preset.name) << "\n"
            << "    ] .\n\n";
    }
    return out.str();
}

} // namespace Lumora::Lv2
