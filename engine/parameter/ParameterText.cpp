// The text form of a parameter manager: a header line "<name>\tversion:<n>", then one line
// "<serialized name>\t<normalized value, six decimals>" per selected parameter.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "engine/parameter/NumberText.h"
#include "engine/parameter/ParameterManager.h"

namespace Lumora {

namespace {

using Token = ParameterObserver::Token;

Token tokenFor(SerializeWhere where) {
    // Host-state reads and resets carry Token::Host, and every other place carries
    // Token::Document, so an observer holding one of these tokens skips its own changes.
    return where == SerializeWhere::PluginHostState ? Token::Host : Token::Document;
}

// The fields of a line between runs of tabs (a run counts as one separator; a leading or trailing
// run still bounds an empty field), into strings that the caller reuses from line to line.
void splitFields(std::string_view line, std::vector<std::string>& fields) {
    // Here "a\t\tb" gives "a","b", "\ta" gives "","a", and "a\t" gives "a","": find_first_not_of
    // returns npos, the min turns that into the line's size, and the field there is empty.
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('\t', start);
        const std::string_view field = line.substr(start, end == std::string_view::npos ? end : end - start);
        if (count < fields.size()) {
            // Assigning into an existing string keeps the capacity it had from earlier lines.
            fields[count].assign(field);
        } else {
            fields.emplace_back(field);
        }
        ++count;
        if (end == std::string_view::npos) {
            break;
        }
        start = std::min(line.find_first_not_of('\t', end), line.size());
    }
    // This drops the fields left over from a longer earlier line.
    fields.resize(count);
}

bool nameBefore(const std::pair<std::string_view, Parameter*>& entry, std::string_view name) {
    // The comparator lets lower_bound search the index, which is sorted by name.
    return entry.first < name;
}

enum class HeaderVersion { Absent, Bad, Read };

// The header's second field holds "key:value" pieces separated by "|"; only "version" counts.
HeaderVersion readHeaderVersion(const std::string& field, int& version) {
    // Take "x:1|version:3": it reads 3 and answers Read. A version piece without a whole number
    // answers Bad at once, and a later version piece overrides an earlier one. With no version
    // piece the answer is Absent and version is left as it was.
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, field, boost::algorithm::is_any_of("|"));
    HeaderVersion result = HeaderVersion::Absent;
    for (const std::string& piece : pieces) {
        std::vector<std::string> kv;
        boost::algorithm::split(kv, piece, boost::algorithm::is_any_of(":"));
        if (kv.size() < 2 || kv[0] != "version") {
            continue;
        }
        const std::optional<int> v = NumberText::wholeInt(kv[1]);
        if (!v) {
            return HeaderVersion::Bad;
        }
        version = *v;
        result = HeaderVersion::Read;
    }
    return result;
}

} // namespace

std::string ParameterManager::serialize(SerializeWhat what, SerializeWhere) {
    // Parameters come out in ascending id because the map is ordered. Those marked NoSerialize,
    // and those whose serializeWhat shares no bit with what, are left out.
    std::string body;
    for (const auto& [id, param] : parameters_) {
        if (param->hasOption(Parameter::Options::NoSerialize) ||
            !sharesBit(param->serializeWhat(), what)) {
            continue;
        }
        body += param->serializedName();
        body += '\t';
        body += NumberText::fixed6(param->normalizedValue());
        body += '\n';
    }
    // With nothing selected the answer is the empty string, with no header, and deserialize
    // refuses an empty text without resetting anything.
    if (body.empty()) {
        return body;
    }
    return name_ + "\tversion:" + std::to_string(version_) + "\n" + body;
}

void ParameterManager::initialize(SerializeWhat what, SerializeWhere where) {
    const Token token = tokenFor(where);
    for (auto& [id, param] : parameters_) {
        if (param->hasOption(Parameter::Options::NoInitialize) ||
            !sharesBit(param->serializeWhat(), what)) {
            continue;
        }
        // The default goes through the type's own setter, so it is quantized and reported like any
        // other change, with no automation event.
        param->setNormalizedValue(param->defaultValue(), token, AutomationEventType::None);
    }
}

bool ParameterManager::hasReadableHeader(const std::string& text) const {
    std::vector<std::string> fields;
    // Only the first line is checked; a text without a newline is checked whole.
    splitFields(std::string_view(text).substr(0, text.find('\n')), fields);
    int version = -1;
    // Only a first line of exactly two fields that names this manager and holds an unreadable
    // version fails. A missing header, a header for another name, or a header without a version
    // piece all pass, and so does the empty text.
    return !(fields.size() == 2 && fields[0] == name_ &&
             readHeaderVersion(fields[1], version) == HeaderVersion::Bad);
}

bool ParameterManager::deserialize(SerializeWhat what, const std::string& text,
                                   SerializeWhere where) {
    bool everyLine = true;
    return deserialize(what, text, where, everyLine);
}

bool ParameterManager::deserialize(SerializeWhat what, const std::string& text,
                                   SerializeWhere where, bool& everyLine) {
    // The flag starts false, so every early return leaves it false.
    everyLine = false;
    if (text.empty() || !hasReadableHeader(text)) {
        return false;
    }
    const Token token = tokenFor(where);
    // Everything selected is reset first, so a parameter that the text does not mention ends at
    // its default, except those marked NoInitialize.
    initialize(what, where);

    // The index is built once per text, so each line costs a binary search instead of a walk over
    // the whole map.
    const NameIndex index = nameIndex();
    const std::string_view rest(text);
    std::vector<std::string> fields;
    int version = -1;
    bool result = true;
    bool shapesKnown = true;
    // A trailing newline yields a final empty line, which is ignored below; the loop breaks at
    // npos before the wrapped start could be used.
    for (std::size_t start = 0, i = 0;; ++i) {
        const std::size_t end = rest.find('\n', start);
        splitFields(rest.substr(start, end == std::string_view::npos ? end : end - start), fields);
        start = end + 1;
        // Only the first line can be the header. Without one, or without a version piece, version
        // stays at -1.
        if (i == 0 && fields.size() == 2 && fields[0] == name_) {
            if (readHeaderVersion(fields[1], version) == HeaderVersion::Bad) {
                return false;
            }
        } else if (version < 0 && fields.size() == 3) {
            // The call comes before "&& result", so every line is still applied after one has
            // failed.
            result = deserializeOldVersionFormat(what, fields[0], fields[1], fields[2], version, token) && result;
        } else if (fields.size() == 2) {
            result = deserializeLine(what, fields[0], fields[1], version, token, &index) && result;
        } else if (fields.size() > 1 || !fields.front().empty()) {
            shapesKnown = false;
        }
        if (end == std::string_view::npos) {
            break;
        }
    }
    everyLine = result && shapesKnown;
    return result;
}

ParameterManager::NameIndex ParameterManager::nameIndex() const {
    NameIndex index;
    index.reserve(parameters_.size());
    for (const auto& [id, param] : parameters_) {
        index.emplace_back(param->serializedName(), param);
    }
    // The stable sort keeps ascending id among equal names, so lower_bound finds the same
    // parameter that the walk in getParameter would find first.
    std::stable_sort(index.begin(), index.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return index;
}

bool ParameterManager::applyLine(SerializeWhat what, const std::string& name,
                                 const std::string& value, int version, Token token,
                                 const NameIndex* index) {
    Parameter* param = nullptr;
    if (index == nullptr) {
        // With no index, as when a single pair comes through the public deserialize, the lookup
        // walks the map.
        param = getParameter(name);
    } else if (auto found = std::lower_bound(index->begin(), index->end(), name, nameBefore);
               found != index->end() && found->first == name) {
        param = found->second;
    }
    if (param == nullptr || param->hasOption(Parameter::Options::NoDeserialize) ||
        !sharesBit(param->serializeWhat(), what)) {
        // An unknown name, NoDeserialize, or a parameter outside the mask is skipped and counts as
        // success rather than as a failed line.
        return true;
    }
    return param->deserialize(name, value, version, token);
}

bool ParameterManager::deserialize(SerializeWhat what, const std::string& name,
                                   const std::string& value, int version, Token token) {
    return deserializeLine(what, name, value, version, token, nullptr);
}

bool ParameterManager::deserializeLine(SerializeWhat what, const std::string& name,
                                       const std::string& value, int version, Token token,
                                       const NameIndex* index) {
    if (converter_ != nullptr) {
        // Pairs from an earlier line are cleared, so they can't be applied again. A conversion may
        // turn one line into several pairs, and each is applied; the answer is false if any of
        // them fails.
        converter_->convertedParams.clear();
        if (converter_->convert(name, value, version)) {
            // Copied: applying a pair may not touch the converter, but keep the walk safe anyway.
            const ParameterConverter::Pairs pairs = converter_->convertedParams;
            bool result = true;
            for (const auto& [name2, value2] : pairs) {
                result = applyLine(what, name2, value2, version, token, index) && result;
            }
            return result;
        }
    }
    // When there is no converter or it declines the line, the pair is applied as it stands.
    return applyLine(what, name, value, version, token, index);
}

bool ParameterManager::deserializeOldVersionFormat(SerializeWhat what, const std::string& name,
                                                   const std::string& type,
                                                   const std::string& value, int version,
                                                   Token token) {
    const std::optional<float> concrete = NumberText::leadingFloat(value);
    // A value with no leading number, or an unknown type name, fails the line and leaves the
    // parameter at its reset value.
    if (!concrete) {
        return false;
    }
    Parameter::Type t;
    if (type == "sint") {
        t = Parameter::Type::SInt;
    } else if (type == "uint") {
        t = Parameter::Type::UInt;
    } else if (type == "sfloat") {
        t = Parameter::Type::SFloat;
    } else if (type == "ufloat") {
        t = Parameter::Type::UFloat;
    } else if (type == "bool") {
        t = Parameter::Type::Bool;
    } else {
        return false;
    }
    // The concrete value is normalized by the named type, then written with six decimals and sent
    // through the regular path, so the converter and the parameter's own clamping still apply.
    const float normalized = Parameter::concreteToNormalizedValue(t, *concrete);
    return deserialize(what, name, NumberText::fixed6(normalized), version, token);
}

} // namespace Lumora
