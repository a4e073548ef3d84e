#pragma once

#include <string>

namespace AppShell {

// Where the app keeps what must outlive a run on this machine, as Linux programs do: the state
// backup in $CORVANE_STATE_HOME, else $XDG_STATE_HOME/Corvane, else ~/.local/state/Corvane
// (never a temporary folder that a reboot clears). Ends with "/"; the folder is made on demand.
std::string stateDirectory();

// This instance's own state backup in the state folder, so that Corvanes running side by side
// never overwrite each other's: the first instance's is `name` itself, one started while it runs
// gets `name`-2, the next `name`-3, and so on. Each is held by a lock on "<file>.lock" beside it
// that this process keeps until it ends, so a later start takes the first file no running
// instance holds (a single instance always finds `name` free). `number` is 1 for `name` itself;
// 0 when no file could be locked (then `path` is `name` itself).
struct InstanceStateFile {
    std::string path;
    unsigned number = 0;
};
InstanceStateFile instanceStateFile(std::string const& name);

} // namespace AppShell
