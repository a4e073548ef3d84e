#pragma once

#include <string>
#include <vector>

namespace Lumora {
class iAudioEngine;
}

namespace AppShell {

// The sounds the browser offers, for the command line: every preset of the Factory, User and
// Program trees with the folder it lies in ("Factory:Pads") and the name the browser shows (its
// stem).
struct SoundEntry {
    std::string directory;
    std::string name;
};

std::vector<SoundEntry> listSounds(Lumora::iAudioEngine& engine);

// Makes a sound current: a sound file by its path, else a preset by its name, in any case:
// the whole name first (the first of that name, Factory before User before Program, a folder's
// presets before its sub-folders'), then the name without its category ("FM Bell Keys" for
// "Keys - FM Bell Keys"), then without its program number ("Default" for "000 Default"), each
// of these only when one sound has it. "Folder/Name" narrows it to a folder or a tree. The
// browser stays in the folder it was in. False
// with the reason when there is none (naming the nearest names), several, or it does not load;
// a path that leads nowhere is "file not found".
bool chooseSound(Lumora::iAudioEngine& engine, const std::string& nameOrFile, std::string& error);

} // namespace AppShell
