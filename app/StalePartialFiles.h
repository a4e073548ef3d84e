#pragma once

#include <cstddef>

namespace AppShell {

// Removes what saves killed in earlier runs left behind (Platform::PartialFile): in the state
// folder, the settings folder, the temporary folder (packs for Send) and everywhere below the data
// home (documents of every kind). A partial file that a running save still writes, in another
// Corvane, a plug-in's host or this process, is left alone. The number removed.
std::size_t removeStalePartialFiles();

} // namespace AppShell
