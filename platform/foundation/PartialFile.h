#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// The files a save writes before it takes its document's name: a file of its own beside the
// document, ".corvane-saving-<pid>-<n>" (documents, the state backup, packs) or
// "<store>.defaults.tmp.<pid>.<n>" (user defaults). A save that is killed leaves its file
// behind; such a file is never a document, never listed, never packed, and the next start of
// the app removes it.
//
// A writer holds the exclusive advisory lock (FileLock) on its partial file from the moment it
// made it until it has renamed it over the document, so that a partial file of a save that is
// still running (in another instance, another program, another PID namespace) is never taken
// for a stale one.
namespace PartialFile {

// A new partial file beside `place` (in the folder that holds it), made with the permissions
// `mode` before the creation mask and locked. The descriptor is -1, with errno set, when none
// could be made; a name a stale file still takes is passed over.
struct Created {
    std::string path;
    int descriptor = -1;
};
Created createBeside(std::string const& place, unsigned mode);

// Whether a file name (without its folder) is one a save writes before its document's name.
bool isPartialName(std::string const& name);

// Whether the partial file at `path` is one no running save writes: its writer's process has
// ended, or it was last written long ago (a process id used again), and no one holds its lock.
bool isStale(std::string const& path);

// Removes the stale partial files in `folder` (with `recursive`, in its sub-folders too,
// following no link); the number removed. What cannot be read or removed is left alone.
std::size_t removeStale(std::string const& folder, bool recursive);

} // namespace PartialFile

} // namespace Platform
