#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <utility>
#include <vector>

// Small synchronous file functions that the document browsers and the engine do all their disk
// work through. They keep no state, report failure by their result and, where a failure has a
// reason, by one line on standard error.
namespace Lumora::filesystem {

using Path = boost::filesystem::path;

std::string trimLastSlash(std::string const& path);
std::string trimHeadDot(std::string const& text);

// The process's temporary directory without its trailing "/".
std::string temporaryPath();

bool exists(Path const& path);
bool is_regular_file(Path const& path);
bool is_directory(Path const& path);

// Moves a file or a directory tree; the destination must not exist yet.
bool rename(Path const& source, Path const& destination);

bool createDirectory(Path const& path, bool withIntermediateDirectories);
bool createDirectory(Path const& path);

// Deletes a file, or a directory with everything below it.
bool removeDirectory(Path const& path);

// Copies a file, or a directory with everything below it; the destination must not exist yet.
bool copyFile(Path const& source, Path const& destination);
bool copyDirectory(Path const& source, Path const& destination);

// The entries of a directory (one level) as full paths: sub-directories first, then files, each
// group in byte order of the names. A non-empty extension (with or without its dot) keeps only
// names that end with it, directories included. What a killed save left beside its document is
// never listed.
std::vector<std::string> fileList(Path const& directory, std::string const& extension);

bool isEmptyDirectory(Path const& path);

// a is b or lies inside b / a is the directory that directly holds b. Both paths are resolved
// first; a path that cannot be resolved throws boost::filesystem::filesystem_error.
bool isDescendant(Path const& a, Path const& b);
bool isParent(Path const& a, Path const& b);

// With lock, the read and the write hold an exclusive advisory lock on the whole file, waiting
// until it is free, so two programs sharing a document never see half of the other's write.
// Only a regular file up to Platform::RegularFile::kMaximumBytes is read: a folder, a device, a
// pipe or a larger file is refused with one line on standard error, and its reason in reason.
std::pair<bool, std::string> readTextFromFile(Path const& path, bool lock, std::string* reason = nullptr);

// Writes the text up to its first NUL byte. A document is replaced whole: the text goes into a
// new file beside it, synced, which then takes the document's name (a link keeps leading to it,
// the former permissions stay), so that a crash, a kill or a full disk at any moment leaves the
// former document or the new one. The former file is opened for writing first (a read-only
// document is refused) and, with lock, locked while it is replaced. What is not a regular file (a
// device) is written in place, and so is a document that no new file can replace though it may
// itself be written: in a folder that takes no new names (EACCES, EPERM), bound writable into a
// read-only mount (EROFS), or a mount point itself (EBUSY); there the document stays the same
// file and a kill while writing can leave it cut. False when opening, locking, writing, syncing
// or renaming fails, with the system's reason in reason ("No space left on device").
bool writeTextToFile(Path const& path, std::string const& text, bool lock, std::string* reason = nullptr);

} // namespace Lumora::filesystem
