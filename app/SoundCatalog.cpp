#include "app/SoundCatalog.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "engine/audio/iAudioEngine.h"
#include "engine/documents/PresetDocFileManager.h"
#include "platform/foundation/RegularFile.h"

namespace AppShell {

namespace {

using Manager = Lumora::PresetDocFileManager;

struct Found {
    std::string directory;
    Manager::Item item;
};

// Visits the presets of one folder and then its sub-folders.
template <typename Visit>
void walk(Manager& sounds, const std::string& directory, Visit& visit, int depth = 0) {
    if (depth > 16 || !sounds.changeDirectory(directory)) return;
    const auto items = sounds.itemList(false);
    for (const auto& item : items)
        if (item.isPreset()) visit(directory, item);
    for (const auto& item : items) {
        if (!item.isDirectory()) continue;
        walk(sounds, directory.back() == ':' ? directory + item.name() : directory + "/" + item.name(), visit, depth + 1);
    }
}

// Every preset the browser shows, in the browser's order of trees.
std::vector<Found> everySound(Manager& sounds) {
    std::vector<Found> found;
    auto visit = [&](const std::string& directory, const Manager::Item& item) { found.push_back({directory, item}); };
    const std::string before = sounds.currentDirectory();
    for (const char* tree : {"Factory:", "User:", "Program:"}) walk(sounds, tree, visit);
    sounds.changeDirectory(before);   // "" is the trees' list
    return found;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "Keys - FM Bell Keys" → "FM Bell Keys"; nothing without a category.
std::optional<std::string> withoutCategory(const std::string& name) {
    const auto dash = name.find(" - ");
    if (dash == std::string::npos || dash == 0 || dash + 3 >= name.size()) return std::nullopt;
    return name.substr(dash + 3);
}

// "000 Default" → "Default"; nothing without a program number.
std::optional<std::string> withoutProgramNumber(const std::string& name) {
    static const std::regex numbered(R"(\d+\s+(\S.*))");
    std::smatch match;
    if (!std::regex_match(name, match, numbered)) return std::nullopt;
    return match[1].str();
}

// The forms of a name that a user may give, in the order they are tried.
using Form = std::optional<std::string> (*)(const std::string&);
const Form kForms[] = {[](const std::string& name) { return std::optional<std::string>(name); }, withoutCategory,
                       withoutProgramNumber};

bool inFolder(const std::string& directory, const std::string& folder) {
    if (folder.empty()) return true;
    const auto colon = directory.find(':');
    const std::string tree = directory.substr(0, colon);
    const std::string inside = colon == std::string::npos ? directory : directory.substr(colon + 1);
    const std::string wanted = lowered(folder);
    return wanted == lowered(inside) || wanted == lowered(tree) || wanted == lowered(directory);
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Every word typed is in the text ("warm pad" in "warm detuned pad").
bool holdsEveryWord(const std::string& text, const std::string& typed) {
    std::istringstream words(typed);
    std::string word;
    bool any = false;
    while (words >> word) {
        if (text.find(word) == std::string::npos) return false;
        any = true;
    }
    return any;
}

// How far a name is from what the user typed: its nearest form, a form that holds every word of
// the typed text counting as near.
std::size_t distanceTo(const std::string& typed, const std::string& name) {
    std::size_t best = std::string::npos;
    for (Form form : kForms) {
        const auto text = form(name);
        if (!text) continue;
        const std::string candidate = lowered(*text);
        best = std::min(best, holdsEveryWord(candidate, typed) ? 1 : editDistance(typed, candidate));
    }
    return best;
}

std::string quotedList(const std::vector<std::string>& names, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? last : ", ";
        text += "\"" + names[i] + "\"";
    }
    return text;
}

std::string noSuchSound(const std::vector<Found>& sounds, const std::string& typed, const std::string& asked) {
    constexpr std::size_t kSuggestions = 3;
    const std::string wanted = lowered(typed);
    const std::size_t near = std::max<std::size_t>(2, wanted.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const Found& f : sounds) {
        const std::size_t distance = distanceTo(wanted, f.item.stem());
        const bool listed = std::any_of(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second == f.item.stem(); });
        if (distance <= near && !listed) ranked.emplace_back(distance, f.item.stem());
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && i < kSuggestions; ++i) names.push_back(ranked[i].second);
    std::string error = "no sound is called \"" + asked + "\"";
    if (!names.empty()) error += "; did you mean " + quotedList(names, " or ") + "?";
    return error + " (Corvane --list-sounds lists them)";
}

// "Factory:Keys - FM Bell Keys", "User:Pads/Warm": a name that --sound takes as it stands.
std::string placeOf(const Found& sound) {
    return sound.directory + (sound.directory.back() == ':' ? "" : "/") + sound.item.stem();
}

// The sound the name gives, or the reason in error.
std::optional<Found> findSound(Manager& sounds, const std::string& asked, std::string& error) {
    // "Folder/Name", "Tree:Name" or "Tree:Folder/Name".
    auto split = asked.rfind('/');
    if (split == std::string::npos) split = asked.find(':');
    const std::string folder = split == std::string::npos ? "" : asked.substr(0, split);
    const std::string name = split == std::string::npos ? asked : asked.substr(split + 1);
    const std::string wanted = lowered(name);
    const std::vector<Found> all = everySound(sounds);
    for (std::size_t f = 0; f < std::size(kForms); ++f) {
        std::vector<const Found*> fits;
        for (const Found& sound : all) {
            const auto form = kForms[f](sound.item.stem());
            if (form && lowered(*form) == wanted && inFolder(sound.directory, folder)) fits.push_back(&sound);
        }
        // The whole name picks the first of that name; a shortened one only a single sound.
        if (fits.size() == 1 || (f == 0 && !fits.empty())) return *fits.front();
        if (!fits.empty()) {
            std::vector<std::string> names;
            for (const Found* fit : fits) names.push_back(placeOf(*fit));
            error = "\"" + asked + "\" could be any of " + quotedList(names, " and ") + ": give the whole name";
            return std::nullopt;
        }
    }
    error = noSuchSound(all, name, asked);
    return std::nullopt;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && lowered(text.substr(text.size() - end.size())) == lowered(end);
}

// What can only be a file's path: an absolute or explicitly relative one, or one with a sound
// file's extension.
bool looksLikeAPath(const std::string& text, const Manager& sounds) {
    for (const char* start : {"/", "./", "../", "~/"})
        if (text.rfind(start, 0) == 0) return true;
    return endsWith(text, "." + sounds.fileExtension());
}

bool loadFile(Lumora::iAudioEngine& engine, Manager& sounds, const std::string& path, std::string& error) {
    std::string text;
    std::string reason;
    if (!Platform::RegularFile::read(path, text, &reason)) {
        error = path + ": " + reason;
        return false;
    }
    if (!engine.deserialize(sounds.serializeWhat(), text, Lumora::SerializeWhere::Document)) {
        error = "could not load the sound file " + path;
        return false;
    }
    sounds.setPresetName(boost::filesystem::path(path).stem().string());
    // A file of the browser's trees is where the header's arrows step from; any other is not.
    sounds.setPlayingDocument(boost::filesystem::absolute(path).lexically_normal());
    return true;
}

} // namespace

std::vector<SoundEntry> listSounds(Lumora::iAudioEngine& engine) {
    std::vector<SoundEntry> entries;
    if (Manager* sounds = engine.soundPresetFileManager())
        for (const Found& f : everySound(*sounds)) entries.push_back({f.directory, f.item.stem()});
    return entries;
}

bool chooseSound(Lumora::iAudioEngine& engine, const std::string& nameOrFile, std::string& error) {
    Manager* sounds = engine.soundPresetFileManager();
    if (sounds == nullptr) {
        error = "this program has no sounds";
        return false;
    }
    // A file that is there, or a text that can only be a path, is a file; anything else a name.
    using Failure = Platform::RegularFile::Failure;
    const Failure failure = Platform::RegularFile(nameOrFile).failure();
    if (failure == Failure::None || failure == Failure::NotRegular || failure == Failure::TooLarge ||
        looksLikeAPath(nameOrFile, *sounds))
        return loadFile(engine, *sounds, nameOrFile, error);

    const auto found = findSound(*sounds, nameOrFile, error);
    if (!found) return false;
    // The browser's place is the user's: the command line picks a sound, not a folder (and a
    // render, which keeps no state, must not move the next live start's browser).
    const std::string before = sounds->currentDirectory();
    const bool loaded = sounds->changeDirectory(found->directory) && sounds->select(found->item) && sounds->load();
    sounds->changeDirectory(before);
    if (!loaded) error = "the sound \"" + nameOrFile + "\" did not load";
    return loaded;
}

} // namespace AppShell
