/*
 * Counts the stale partial files removed from four folders by adding up one removal call per
 * folder.
 */
#include "app/StalePartialFiles.h"

#include "app/StateLocations.h"
#include "platform/foundation/Containers.h"
#include "platform/foundation/PartialFile.h"
#include "platform/foundation/TemporaryDirectory.h"

namespace AppShell {

std::size_t removeStalePartialFiles() {
    using Platform::PartialFile::removeStale;
    // Only the data home passes true, since documents of every kind lie in folders below it.
    return removeStale(stateDirectory(), false) + removeStale(Platform::Containers::preferencesPath(), false)
           + removeStale(Platform::temporaryDirectory(), false) + removeStale(Platform::Containers::dataHome(), true);
}

} // namespace AppShell
