/*
 * Unpacks zip archives into a folder, and packs files or folders into new archives, using minizip,
 * iconv and boost::filesystem. Unpacking first checks the whole pack's declared size against a
 * limit and the free space, then walks the entries in archive order. Each name is decoded, cleaned
 * and checked, its folders are made without following links, and its content goes to a partial
 * file that replaces the target only once complete and checksum-verified. Refused entries are
 * skipped, yet make the result false. Packing works on an instance: open creates a partial file,
 * the write calls add entries, close syncs it and renames it over the path, and abandon (also run
 * by the destructor) deletes it.
 */
#include "engine/zip/ZqZipArchive.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PartialFile.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bfs = boost::filesystem;
using boost::system::error_code;

namespace {

// Bytes read from a source file for each zipWriteInFileInZip call when packing.
constexpr size_t PackBufferSize = 16384;
// Bytes of decompressed content taken by each unzReadCurrentFile call when unpacking.
constexpr size_t UnpackBufferSize = 4096;
constexpr unsigned long VersionMadeBy = 0x1300;
// The unzCloseCurrentFile result that the unpack treats as a checksum failure of the entry just
// read.
constexpr int ErrorCrc = -105;

// Codes used below: -1 opening the archive, -2 opening an entry, -3 entry info or checksum, -4
// reading content, -5 size or space, -6 arguments, -7 a refused entry.
Platform::Error zipError(int code, std::string description) {
    return Platform::Error(ZqZipArchive::ErrorDomain, code, std::move(description));
}

void zqLog(std::string const& text) {
    Platform::log("[ZqZipArchive] " + text);
}

// Converts bytes from a character set to UTF-8; false when the bytes are not valid in it.
bool convertToUtf8(char const* bytes, size_t size, char const* charset, std::string& out) {
    iconv_t converter = ::iconv_open("UTF-8", charset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // Room for four output bytes per input byte, the most one UTF-8 character takes, plus a
    // margin, so that one iconv call converts the whole name.
    std::string result(size * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    char* outPtr = result.data();
    size_t outLeft = result.size();
    // Success needs iconv to report no error and to have consumed every input byte; an invalid or
    // cut-off sequence fails the conversion.
    bool ok = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    ::iconv_close(converter);
    if (!ok)
        return false;
    // Trims the string to the bytes actually written.
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

bool isDirectoryEntryName(std::string const& raw) {
    // A raw name ending in either kind of slash marks a folder entry.
    return !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
}

bool isSymbolicLink(unz_file_info const& info) {
    // Only entries whose made-by host byte is 3 (Unix) carry a Unix mode in the upper half of the
    // external attributes; a file-type field equal to the symbolic-link type 0120000 marks a link.
    return (info.version >> 8) == 3 && ((info.external_fa >> 16) & 0170000) == 0120000;
}

bool hasZipExtension(bfs::path const& path) {
    std::string extension = path.extension().string();
    // Lower-cased, so ".ZIP" and ".Zip" count as well.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".zip";
}

// Reads the raw name of the current entry.
bool currentEntryName(unzFile archive, unz_file_info& info, std::string& raw) {
    // The first call only learns the name's length; the second fetches the name into a buffer one
    // byte longer, for the terminator.
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    raw.assign(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo(archive, &info, raw.data(), info.size_filename + 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Cut at the first NUL, so a name holding a zero byte ends there.
    raw.resize(std::strlen(raw.c_str()));
    return true;
}

bool skippedName(std::string const& name) {
    // Only names starting with "__MACOSX/" are left out; the same text elsewhere in a name is
    // kept.
    return name.rfind("__MACOSX/", 0) == 0;
}

// Writes an entry's content to a new file beside the target and moves it over the target only
// when complete and its checksum holds, so a failed or damaged entry never replaces a document.
// The entry is closed here, whatever the result, since its checksum is known only on closing.
// The new file is a partial file (Platform::PartialFile), locked until it is moved or removed, so
// that an unpack killed part-way leaves nothing the next start would not sweep away.
enum class WriteResult { Written, Skipped, Failed, ChecksumFailed };

using EntryFile = Platform::PartialFile::Created;

WriteResult writeEntryContent(unzFile archive, bfs::path const& fullPath, EntryFile& partial,
                              Platform::Error& kept) {
    std::vector<char> buffer(UnpackBufferSize);
    // The first chunk is read before any file is made, so an entry whose content can't be read at
    // all leaves no partial file behind.
    int count = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (count < 0)
        return WriteResult::Failed;

    // Mode 0600 while it is being written; writeEntryToFile widens it to 0644 just before moving
    // it into place.
    Platform::PartialFile::Created const created = Platform::PartialFile::createBeside(fullPath.string(), 0600);
    if (created.descriptor < 0) {
        int number = errno;
        // EISDIR and most other open errors skip only this entry. Running out of descriptors or
        // space is kept as the error and fails the entry, which ends the unpack.
        if (number == EISDIR)
            return WriteResult::Skipped;
        Platform::Error error = Platform::Error::fromErrno(number);
        zqLog("Failed to open file on unzipping.(" + error.localizedDescription() + ")");
        if (number == EMFILE || number == ENOSPC) {
            kept = error;
            return WriteResult::Failed;
        }
        return WriteResult::Skipped;
    }
    // Handed to the caller at once, so that writeEntryToFile unlinks and closes the partial file
    // whatever happens next.
    partial = created;
    // The stream writes through a copy of the descriptor, so closing it keeps the lock.
    int const streamed = ::dup(created.descriptor);
    std::FILE* file = streamed >= 0 ? ::fdopen(streamed, "wb") : nullptr;
    bool ok = file != nullptr;
    // Writes each chunk, then reads the next. A count of 0 marks the entry's end, so an empty
    // entry still yields an empty file.
    while (ok && count > 0) {
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(count), file) != static_cast<size_t>(count)) {
            zqLog("Failed to write file (check your free space)");
            kept = zipError(-5, "Failed to write file (check your free space)");
            ok = false;
            break;
        }
        count = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count < 0)
            ok = false;
    }
    if (file) {
        // fclose flushes the stream's buffer, so a write that fails only then is caught too.
        if (std::fclose(file) != 0 && ok) {
            kept = zipError(-5, "Failed to write file (check your free space)");
            ok = false;
        }
    } else if (streamed >= 0) {
        ::close(streamed);
    }
    return ok ? WriteResult::Written : WriteResult::Failed;
}

WriteResult writeEntryToFile(unzFile archive, bfs::path const& fullPath, Platform::Error& kept) {
    EntryFile partial;
    WriteResult result = writeEntryContent(archive, fullPath, partial, kept);
    // The entry is closed here for every result, since writeEntryContent leaves it open. A
    // checksum failure only downgrades a completed write; other results keep their own meaning.
    if (unzCloseCurrentFile(archive) == ErrorCrc && result == WriteResult::Written)
        result = WriteResult::ChecksumFailed;
    auto release = [&partial] {
        if (partial.descriptor >= 0)
            ::close(partial.descriptor);
    };
    // Anything short of a full, checked write removes the partial file, and whatever stood at the
    // target stays untouched.
    if (result != WriteResult::Written) {
        if (!partial.path.empty())
            ::unlink(partial.path.c_str());
        release();
        return result;
    }
    ::fchmod(partial.descriptor, 0644);
    // rename replaces an existing file at the target in one step.
    if (::rename(partial.path.c_str(), fullPath.c_str()) != 0) {
        int number = errno;
        ::unlink(partial.path.c_str());
        release();
        // A folder already stands where the file would go: the file is left out.
        if (number == EISDIR)
            return WriteResult::Skipped;
        // Any other rename error is kept and fails the entry.
        kept = Platform::Error::fromErrno(number);
        return WriteResult::Failed;
    }
    release();
    return WriteResult::Written;
}

// What is wrong with an entry's cleaned name for this file system, or nothing.
std::string nameProblem(std::string const& cleaned, bfs::path const& destination) {
    // Example: with a NAME_MAX of 255, a component of 256 bytes is refused. The whole path must
    // stay below PATH_MAX, which leaves room for the terminating byte.
    for (bfs::path const& component : bfs::path(cleaned))
        if (component.string().size() > NAME_MAX)
            return "a name in it is longer than " + std::to_string(NAME_MAX) + " bytes";
    if ((destination / cleaned).string().size() >= PATH_MAX)
        return "its path is longer than " + std::to_string(PATH_MAX - 1) + " bytes";
    return {};
}

// Makes the folders of an entry one by one below the destination, following no link: a link or a
// file standing where a folder should be refuses the entry before anything is created through it.
std::string makeFoldersWithoutLinks(bfs::path const& destination, bfs::path const& relative) {
    bfs::path current = destination;
    for (bfs::path const& component : relative) {
        current /= component;
        error_code ec;
        // symlink_status reads the item itself, not what a link points at, so a planted link is
        // seen as a link.
        bfs::file_status const status = bfs::symlink_status(current, ec);
        if (status.type() == bfs::file_not_found) {
            // EEXIST is accepted, because the folder may have appeared since its status was read.
            // A failing mkdir leaves errno set for the caller, which ends the whole unpack on
            // ENOSPC.
            if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST)
                return std::string("could not make the folder: ") + std::strerror(errno);
            continue;
        }
        if (ec)
            return "could not read the folder: " + ec.message();
        if (status.type() == bfs::symlink_file)
            return "it leads through a symbolic link";
        if (status.type() != bfs::directory_file)
            return "a file stands where its folder should be";
    }
    // An empty relative path, for an entry at the top, passes at once.
    return {};
}

// The permissions an unpacked file gets: the owner may always read and write it, nobody else may
// write it, and set-id and sticky bits never come from an archive.
mode_t ordinaryMode(unsigned long externalAttributes) {
    // Example: 0777 becomes 0755, 0444 becomes 0644, and 04755 loses its set-uid bit and becomes
    // 0755.
    return (static_cast<mode_t>((externalAttributes >> 16) & 0777) | 0600) & ~static_cast<mode_t>(022);
}

bool isArchiveWithoutEntries(std::string const& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    unsigned char record[22];
    if (!file || std::fread(record, 1, sizeof record, file.get()) != sizeof record)
        return false;
    // The comment's length, little-endian, from the record's last two bytes.
    unsigned const commentLength = record[20] | (record[21] << 8);
    error_code ec;
    // It counts as empty only when the file is exactly one end-of-central-directory record: the
    // signature, zero entry counts in bytes 8 to 11, and a size equal to the 22-byte record plus
    // its comment.
    return std::memcmp(record, "PK\x05\x06", 4) == 0 && record[8] == 0 && record[9] == 0 && record[10] == 0
           && record[11] == 0 && bfs::file_size(path, ec) == sizeof record + commentLength && !ec;
}

// The new name itself reaches the disk, so a power cut after success keeps the new archive.
void syncFolderOf(std::string const& path) {
    std::string const folder = bfs::path(path).parent_path().string();
    // An empty parent, from a bare file name, means the current folder.
    int const descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// What a save writes before its document's name is never a document to pass on.
bool isPartialSave(bfs::path const& path) {
    return Platform::PartialFile::isPartialName(path.filename().string());
}

bool setModificationDate(bfs::path const& path, std::time_t date) {
    error_code ec;
    // The error-code form reports a failure as false instead of throwing.
    bfs::last_write_time(path, date, ec);
    return !ec;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unzipping

bool ZqZipArchive::unzipFileAtPath(std::string const& path, std::string const& destination) {
    // These overloads fill in defaults: attributes kept, overwrite on unless it is passed, no
    // nested unpacking (level 0), no password and no error out-parameter.
    return unzipFileAtPath(path, destination, static_cast<Delegate*>(nullptr));
}

bool ZqZipArchive::unzipFileAtPath(std::string const& path, std::string const& destination, Delegate* delegate) {
    return unzipFileAtPath(path, destination, true, true, 0, {}, nullptr, delegate, {}, {});
}

bool ZqZipArchive::unzipFileAtPath(std::string const& path, std::string const& destination, bool overwrite,
                                   std::string const& password, Platform::Error* error, Delegate* delegate) {
    return unzipFileAtPath(path, destination, true, overwrite, 0, password, error, delegate, {}, {});
}

bool ZqZipArchive::unzipFileAtPath(std::string const& path, std::string const& destination, bool overwrite,
                                   std::string const& password, ProgressHandler progress,
                                   CompletionHandler completion) {
    return unzipFileAtPath(path, destination, true, overwrite, 0, password, nullptr, nullptr, std::move(progress),
                           std::move(completion));
}

bool ZqZipArchive::unzipFileAtPath(std::string const& path, std::string const& destination,
                                   ProgressHandler progress, CompletionHandler completion) {
    return unzipFileAtPath(path, destination, true, true, 0, {}, nullptr, nullptr, std::move(progress),
                           std::move(completion));
}

bool ZqZipArchive::unzipFileAtPath(std::string const& path, std::string const& destination, bool preserveAttributes,
                                   bool overwrite, int nestedZipLevel, std::string const& password,
                                   Platform::Error* error, Delegate* delegate, ProgressHandler progress,
                                   CompletionHandler completion) {
    // Every early failure goes through here: the error is stored for the caller, and completion
    // gets no path, false and the error.
    auto fail = [&](Platform::Error const& failure) {
        if (error)
            *error = failure;
        if (completion)
            completion(nullptr, false, &failure);
        return false;
    };
    if (path.empty() || destination.empty())
        return fail(zipError(-6, "received invalid argument(s)"));

    unzFile archive = unzOpen(path.c_str());
    // A file that minizip won't open, but that is only an empty end record, unpacks to nothing and
    // succeeds.
    if (!archive && isArchiveWithoutEntries(path)) {
        if (completion)
            completion(&path, true, nullptr);
        return true;
    }
    if (!archive)
        return fail(zipError(-1, "failed to open zip file"));

    error_code ec;
    // The archive's size on disk, used only as the scale of the delegate's progress events.
    unsigned long long const archiveSize = bfs::file_size(path, ec);
    unz_global_info globalInfo{};
    if (unzGetGlobalInfo(archive, &globalInfo) != UNZ_OK) {
        unzClose(archive);
        return fail(zipError(-2, "failed to open first file in zip file"));
    }
    // No entries: success, without creating the destination.
    if (globalInfo.number_entry == 0) {
        unzClose(archive);
        if (completion)
            completion(&path, true, nullptr);
        return true;
    }
    int result = unzGoToFirstFile(archive);
    // UNZ_END_OF_LIST_OF_FILE is accepted here; the loop below then runs for no entry.
    if (result != UNZ_OK && result != UNZ_END_OF_LIST_OF_FILE) {
        unzClose(archive);
        return fail(zipError(-2, "failed to open first file in zip file"));
    }

    // The entries' declared sizes bound what minizip hands out, so they decide before anything
    // is written whether the pack fits: within the limit and in the free space of the destination.
    unsigned long long const payload = payloadSizeForArchiveAtPath(path, nullptr);
    if (payload > MaximumUnpackedBytes) {
        unzClose(archive);
        return fail(zipError(-5, "refused pack: it would unpack to " + std::to_string(payload) + " bytes, more than the "
                                     + std::to_string(MaximumUnpackedBytes) + " a pack of documents may hold"));
    }
    // Climbs from the destination to its nearest existing ancestor, since the destination itself
    // may not exist yet; when none exists, the current folder is asked.
    bfs::path spaceProbe = destination;
    while (!spaceProbe.empty() && !bfs::exists(spaceProbe, ec))
        spaceProbe = spaceProbe.parent_path();
    bfs::space_info const space = bfs::space(spaceProbe.empty() ? bfs::path(".") : spaceProbe, ec);
    // When the free space can't be read, this check is passed over rather than failing the unpack.
    if (!ec && payload > space.available) {
        unzClose(archive);
        return fail(zipError(-5, "Failed to write file (check your free space): the pack needs "
                                     + std::to_string(payload) + " bytes"));
    }

    // The delegate hears the start and a progress of 0 before anything is written.
    if (delegate) {
        delegate->zipArchiveWillUnzipArchiveAtPath(path, globalInfo);
        delegate->zipArchiveProgressEvent(0, archiveSize);
    }

    bfs::create_directories(destination, ec);

    bool success = true;
    bool canceled = false;
    bool crcFailed = false;
    bool refusedAny = false;
    Platform::Error kept;
    // Each placed entry's target and date, applied after the loop: writing into a folder changes
    // its modification time, so dates set while unpacking would not last.
    std::vector<std::pair<std::string, std::time_t>> directoryDates;
    // The sum of the compressed sizes handed out so far, the delegate's measure of progress.
    unsigned long long loaded = 0;
    long const total = static_cast<long>(globalInfo.number_entry);
    long index = 0;

    // Each pass opens one entry and must close it before moving on. Every way out of a pass closes
    // it before breaking, or goes through next, or reaches the close and step at its end.
    while (result == UNZ_OK) {
        int opened = password.empty() ? unzOpenCurrentFile(archive)
                                      : unzOpenCurrentFilePassword(archive, password.c_str());
        if (opened != UNZ_OK) {
            kept = zipError(-2, "failed to open file in zip file");
            success = false;
            break;
        }
        unz_file_info info{};
        std::string raw;
        if (!currentEntryName(archive, info, raw)) {
            kept = zipError(-3, "failed to retrieve info for file");
            success = false;
            unzCloseCurrentFile(archive);
            break;
        }
        if (delegate) {
            // The delegate may cancel before each entry. That stops the unpack as a failure and
            // also leaves out the final progress event.
            if (!delegate->zipArchiveShouldUnzipFileAtIndex(index, total, path, info)) {
                success = false;
                canceled = true;
                unzCloseCurrentFile(archive);
                break;
            }
            delegate->zipArchiveWillUnzipFileAtIndex(index, total, path, info);
            loaded += info.compressed_size;
            delegate->zipArchiveProgressEvent(loaded, archiveSize);
        }

        bool const symbolicLink = isSymbolicLink(info);
        // The name is decoded from the raw bytes, but the folder test below still looks at the raw
        // name.
        std::string const name = filenameStringWithCString(raw.c_str(), info.version, info.flag, raw.size());
        // For entries left out: close the entry, step to the next and count it, so the indexes
        // stay those of the archive.
        auto next = [&] {
            unzCloseCurrentFile(archive);
            result = unzGoToNextFile(archive);
            ++index;
        };
        if (skippedName(name)) {
            next();
            continue;
        }
        bool const directoryEntry = isDirectoryEntryName(raw);
        std::string cleaned = sanitizedPath(name);
        // A name that cleans to nothing, such as ".." or "/", is placed under its entry index
        // instead, for example "7".
        if (cleaned.empty())
            cleaned = std::to_string(index);
        bfs::path const fullPath = bfs::path(destination) / cleaned;

        // An entry that can't be placed safely is left out and reported; the rest still unpack.
        auto refuse = [&](std::string const& why) {
            zqLog("Refused entry \"" + name + "\": " + why);
            // Only the first problem is kept as the error; every refusal is still logged.
            if (!kept)
                kept = zipError(-7, "refused entry \"" + name + "\": " + why);
            // Any refusal makes the whole unpack report false once the loop ends, though the later
            // entries still unpack.
            refusedAny = true;
            next();
        };
        // Packs this program writes hold no links; a link in a pack could only lead somewhere else.
        if (symbolicLink) {
            refuse("symbolic links are not unpacked");
            continue;
        }
        if (std::string const problem = nameProblem(cleaned, destination); !problem.empty()) {
            refuse(problem);
            continue;
        }

        std::time_t const date = dateWithMSDOSFormat(static_cast<std::uint32_t>(info.dosDate));
        // Recorded for files as well as folders, before the folders are made and the content is
        // written.
        if (preserveAttributes)
            directoryDates.emplace_back(fullPath.string(), date);

        // A folder entry makes its own path; a file entry makes only its parent folder.
        bfs::path const relativeFolder = directoryEntry ? bfs::path(cleaned) : bfs::path(cleaned).parent_path();
        // Cleared so that the ENOSPC test below sees only errors from this call.
        errno = 0;
        if (std::string const problem = makeFoldersWithoutLinks(destination, relativeFolder); !problem.empty()) {
            // Running out of space ends the whole unpack; any other folder problem refuses just
            // this entry.
            if (errno == ENOSPC) {
                kept = Platform::Error::fromErrno(ENOSPC);
                success = false;
                unzCloseCurrentFile(archive);
                break;
            }
            refuse(problem);
            continue;
        }

        error_code statusError;
        bfs::file_status const itemStatus = bfs::symlink_status(fullPath, statusError);
        // An item whose status can't be read counts as absent.
        bool const itemExists = itemStatus.type() != bfs::file_not_found && !statusError;
        // A link where a file would go is refused rather than replaced.
        if (!directoryEntry && itemStatus.type() == bfs::symlink_file) {
            refuse("a symbolic link stands in its place");
            continue;
        }
        // Without overwrite, an existing file is skipped silently. Folder entries always go on,
        // since their folder was already made.
        if (itemExists && !directoryEntry && !overwrite) {
            next();
            continue;
        }

        bool entryOk = true;
        // True once writeEntryToFile has closed the entry, so that it is not closed a second time
        // below.
        bool entryClosed = false;
        if (directoryEntry) {
            // The folder was made above.
        } else {
            WriteResult written = writeEntryToFile(archive, fullPath, kept);
            entryClosed = true;
            if (written == WriteResult::ChecksumFailed)
                crcFailed = true;
            // Skipped is not a failure, and the unpack goes on.
            if (written == WriteResult::Failed || written == WriteResult::ChecksumFailed)
                entryOk = false;
            if (written == WriteResult::Written) {
                bool handledAsArchive = false;
                // A written .zip is itself unpacked into its own folder while levels remain, each
                // level passing one fewer. Only when that succeeds is the inner archive deleted
                // and its date dropped from directoryDates, where it is the last one pushed.
                if (nestedZipLevel > 0 && hasZipExtension(fullPath)) {
                    if (unzipFileAtPath(fullPath.string(), fullPath.parent_path().string(), preserveAttributes,
                                        overwrite, nestedZipLevel - 1, password, nullptr, nullptr, {}, {})) {
                        if (preserveAttributes && !directoryDates.empty())
                            directoryDates.pop_back();
                        error_code ignored;
                        bfs::remove(fullPath, ignored);
                        handledAsArchive = true;
                    }
                }
                if (!handledAsArchive && preserveAttributes) {
                    // A zero DOS date leaves the file with the time its write gave it.
                    if (info.dosDate != 0 && !setModificationDate(fullPath, date))
                        zqLog("Failed to set attributes - whilst setting modification date");
                    // The permissions come from the archive's mode through ordinaryMode, replacing
                    // the 0644 set when the file was placed.
                    if (::chmod(fullPath.c_str(), ordinaryMode(info.external_fa)) != 0)
                        zqLog("Failed to set attributes - whilst setting permissions");
                }
            }
        }

        // Folder entries are closed here, and a checksum failure on this close fails the entry.
        if (!entryClosed && unzCloseCurrentFile(archive) == ErrorCrc) {
            crcFailed = true;
            entryOk = false;
        }
        // Steps on before the delegate and progress calls, which still describe this entry by its
        // info and index.
        result = unzGoToNextFile(archive);
        if (delegate && !delegate->zipArchiveDidUnzipFileAtIndex(index, total, path, info))
            delegate->zipArchiveDidUnzipFileAtIndex(index, total, path, fullPath.string());
        if (progress)
            progress(cleaned, info, index, total);
        ++index;
        // A failed entry stops the loop after its reports; skipped and refused entries do not.
        if (!entryOk) {
            success = false;
            break;
        }
    }
    unzClose(archive);
    if (refusedAny)
        success = false;

    // The recorded dates are applied only when every entry succeeded.
    if (success && preserveAttributes) {
        for (auto const& [item, date] : directoryDates) {
            if (!setModificationDate(item, date)) {
                zqLog("Set attributes failed for directory: " + item + ".");
                zqLog("Error setting directory file modification date attribute: " + item);
            }
        }
    }
    if (success && delegate)
        delegate->zipArchiveDidUnzipArchiveAtPath(path, globalInfo, destination);
    // The final progress event reports the whole archive even after a failure, but not after a
    // cancel.
    if (delegate && !canceled)
        delegate->zipArchiveProgressEvent(archiveSize, archiveSize);

    // A kept error wins over the general checksum message. completion gets the archive's path, the
    // result and that error, if there is one.
    Platform::Error reported = kept;
    if (!reported && crcFailed)
        reported = zipError(-3, "crc check failed for file");
    if (error && reported)
        *error = reported;
    if (completion)
        completion(&path, success, reported ? &reported : nullptr);
    return success;
}

// ---------------------------------------------------------------------------------------------
// Packing

bool ZqZipArchive::createZipFileAtPath(std::string const& path, std::vector<std::string> const& files,
                                       std::string const& password) {
    // The archive object lives on the stack, so returning without close leaves its destructor to
    // delete the partial file.
    ZqZipArchive archive(path);
    if (!archive.open())
        return false;
    bool success = true;
    // Once one write fails, && leaves the later files unwritten.
    for (std::string const& file : files)
        success = success && archive.writeFile(file, password);
    // A pack missing one of its documents is no pack: what stood at the path stays.
    return success && archive.close();
}

bool ZqZipArchive::createZipFileAtPath(std::string const& path, std::string const& directory,
                                       bool keepParentDirectory, int compressionLevel, std::string const& password,
                                       bool aes, ZipProgressHandler progress) {
    ZqZipArchive archive(path);
    if (!archive.open())
        return false;

    bfs::path folder = directory;
    // Trailing "." components are stripped, so "docs/." packs as "docs", the name
    // keepParentDirectory uses.
    while (folder.filename() == "." && folder.has_parent_path())
        folder = folder.parent_path();
    // Sorted, so that one folder always gives the same archive.
    std::vector<std::string> items;
    error_code ec;
    // Iteration stops at the first error, which then fails the whole pack. Partial saves are left
    // out by their file name.
    for (bfs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!isPartialSave(it->path()))
            items.push_back(it->path().lexically_relative(folder).string());
    std::sort(items.begin(), items.end());
    // An empty folder packed with its parent kept becomes one folder entry for itself, through an
    // empty relative path.
    if (keepParentDirectory && items.empty())
        items.emplace_back();

    bool success = !ec;
    unsigned long done = 0;
    for (std::string const& relative : items) {
        bfs::path const full = relative.empty() ? folder : folder / relative;
        // With the parent kept, "a/b.txt" under "docs" is stored as "docs/a/b.txt".
        std::string name = keepParentDirectory ? (folder.filename() / relative).string() : relative;
        // The trailing '/' is dropped because writeFolderAtPath appends one.
        if (!name.empty() && name.back() == '/')
            name.pop_back();
        error_code statusError;
        if (bfs::is_directory(full, statusError)) {
            // Only empty folders get entries of their own; the others appear through their
            // contents.
            if (bfs::is_empty(full, statusError))
                success = archive.writeFolderAtPath(full.string(), name, password) && success;
        } else {
            // Unlike the list form, a failed item doesn't stop the later ones; it only makes the
            // result false.
            success = archive.writeFileAtPath(full.string(), name, compressionLevel, password, aes) && success;
        }
        ++done;
        if (progress)
            progress(done, items.size());
    }
    return success && archive.close();
}

// ---------------------------------------------------------------------------------------------
// Archive inspection

bool ZqZipArchive::isFilePasswordProtectedAtPath(std::string const& path) {
    // An archive that can't be opened counts as unprotected.
    unzFile archive = unzOpen(path.c_str());
    if (!archive)
        return false;
    bool protectedArchive = false;
    int result = unzGoToFirstFile(archive);
    while (result == UNZ_OK) {
        unz_file_info info{};
        if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // Bit 0 of the general-purpose flag marks an encrypted entry; the first one found decides.
        if (info.flag & 1) {
            protectedArchive = true;
            break;
        }
        result = unzGoToNextFile(archive);
    }
    unzClose(archive);
    return protectedArchive;
}

bool ZqZipArchive::isPasswordValidForArchiveAtPath(std::string const& path, std::string const& password,
                                                   Platform::Error* error) {
    auto fail = [&](int code, char const* text) {
        if (error)
            *error = zipError(code, text);
        return false;
    };
    unzFile archive = unzOpen(path.c_str());
    if (!archive)
        return fail(-1, "failed to open zip file");
    bool valid = true;
    int result = unzGoToFirstFile(archive);
    // Every entry is opened with the password, up to the first encrypted one, where reading its
    // first ten bytes decides. An archive without encrypted entries counts as valid.
    while (result == UNZ_OK) {
        int opened = password.empty() ? unzOpenCurrentFile(archive)
                                      : unzOpenCurrentFilePassword(archive, password.c_str());
        if (opened != UNZ_OK) {
            valid = fail(-2, "failed to open file in zip archive");
            break;
        }
        unz_file_info info{};
        if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            unzCloseCurrentFile(archive);
            valid = fail(-3, "failed to retrieve info for file");
            break;
        }
        if (info.flag & 1) {
            char buffer[10];
            // fail returns false, so a failed read both makes valid false and stores the error.
            valid = unzReadCurrentFile(archive, buffer, sizeof buffer) >= 0
                    || fail(-4, "failed to read contents of file entry");
            unzCloseCurrentFile(archive);
            break;
        }
        unzCloseCurrentFile(archive);
        result = unzGoToNextFile(archive);
    }
    unzClose(archive);
    return valid;
}

// Sums the declared uncompressed sizes. On an unreadable entry, the sum so far comes back with the
// error; an archive that won't open gives 0.
unsigned long long ZqZipArchive::payloadSizeForArchiveAtPath(std::string const& path, Platform::Error* error) {
    unzFile archive = unzOpen(path.c_str());
    if (!archive) {
        if (error)
            *error = zipError(-1, "failed to open zip file");
        return 0;
    }
    unsigned long long sum = 0;
    int result = unzGoToFirstFile(archive);
    while (result == UNZ_OK) {
        unz_file_info info{};
        if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            if (error)
                *error = zipError(-3, "failed to retrieve info for file");
            break;
        }
        sum += info.uncompressed_size;
        result = unzGoToNextFile(archive);
    }
    unzClose(archive);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// One archive being written

ZqZipArchive::ZqZipArchive(std::string path) : path_(std::move(path)) {}

// Destroying an archive that was never closed removes its partial file.
ZqZipArchive::~ZqZipArchive() {
    abandon();
}

bool ZqZipArchive::open() {
    // An archive opens only once; a second open fails without touching the first.
    if (zip_)
        return false;
    // Entries go to a partial file beside the path, so the path itself changes only in close.
    Platform::PartialFile::Created const created = Platform::PartialFile::createBeside(path_, 0644);
    if (created.descriptor < 0)
        return false;
    partial_ = created.path;
    // The descriptor stays open until close or abandon, and close syncs the file's data through
    // it.
    partialDescriptor_ = created.descriptor;
    zip_ = zipOpen(partial_.c_str(), APPEND_STATUS_CREATE);
    if (!zip_)
        abandon();
    return zip_ != nullptr;
}

bool ZqZipArchive::close() {
    if (!zip_)
        return false;
    int const result = zipClose(zip_, nullptr);
    zip_ = nullptr;
    // The data reaches the disk before the rename, so the path never names an incomplete archive.
    // Any failed step abandons the partial file and leaves the old file at the path.
    bool const placed = result == ZIP_OK && ::fdatasync(partialDescriptor_) == 0
                        && ::rename(partial_.c_str(), path_.c_str()) == 0;
    if (!placed) {
        abandon();
        return false;
    }
    syncFolderOf(path_);
    ::close(partialDescriptor_);
    partialDescriptor_ = -1;
    partial_.clear();
    return true;
}

// Can be called in any state, and again: each step checks what is still held.
void ZqZipArchive::abandon() {
    // The zip handle is closed only to release it; the file is deleted right after.
    if (zip_)
        zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (!partial_.empty())
        ::unlink(partial_.c_str());
    partial_.clear();
    if (partialDescriptor_ >= 0)
        ::close(partialDescriptor_);
    partialDescriptor_ = -1;
}

bool ZqZipArchive::openEntry(std::string const& name, zip_fileinfo const& info, int compressionLevel,
                             std::string const& password, bool /*aes*/) {
    // Encrypted entries would need the content's checksum before writing; nothing here packs
    // with a password, so such a request is refused rather than written unprotected.
    if (!zip_ || !password.empty())
        return false;
    // Raw deflate (negative window bits) at the given level, where -1 is zlib's default level and
    // 0 stores. There are no extra fields and no comment.
    return zipOpenNewFileInZip4(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                compressionLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                VersionMadeBy, 0)
           == ZIP_OK;
}

bool ZqZipArchive::writeFolderAtPath(std::string const& path, std::string const& folderName,
                                     std::string const& password) {
    zip_fileinfo info{};
    zipInfoSetAttributesOfItemAtPath(info, path);
    // The trailing '/' is what marks a folder entry when the archive is read back.
    if (!openEntry(folderName + "/", info, 0, password, false))
        return false;
    return zipCloseFileInZip(zip_) == ZIP_OK;
}

bool ZqZipArchive::writeFile(std::string const& path, std::string const& password) {
    // Default compression, and the entry's name is the source file's own name.
    return writeFileAtPath(path, {}, -1, password, true);
}

bool ZqZipArchive::writeFileAtPath(std::string const& path, std::string const& fileName,
                                   std::string const& password) {
    return writeFileAtPath(path, fileName, -1, password, true);
}

bool ZqZipArchive::writeFileAtPath(std::string const& path, std::string const& fileName, int compressionLevel,
                                   std::string const& password, bool aes) {
    // Opened before the entry, so a missing source adds no entry.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!input)
        return false;
    std::string const name = fileName.empty() ? bfs::path(path).filename().string() : fileName;
    zip_fileinfo info{};
    zipInfoSetAttributesOfItemAtPath(info, path);
    std::vector<char> buffer(PackBufferSize);
    if (!openEntry(name, info, compressionLevel, password, aes))
        return false;
    // A read or write error makes the entry fail: a pack missing part of a document is no pack.
    bool ok = true;
    size_t count = 0;
    // fread returns 0 both at the end of the file and on an error; ferror below tells them apart.
    while (ok && (count = std::fread(buffer.data(), 1, buffer.size(), input.get())) > 0)
        ok = zipWriteInFileInZip(zip_, buffer.data(), static_cast<unsigned>(count)) == ZIP_OK;
    if (std::ferror(input.get()))
        ok = false;
    // The entry is closed even after a failed read or write.
    return zipCloseFileInZip(zip_) == ZIP_OK && ok;
}

bool ZqZipArchive::writeData(std::vector<unsigned char> const& data, std::string const& fileName,
                             std::string const& password) {
    return writeData(data, fileName, -1, password, true);
}

bool ZqZipArchive::writeData(std::vector<unsigned char> const& data, std::string const& fileName,
                             int compressionLevel, std::string const& password, bool aes) {
    if (!zip_)
        return false;
    zip_fileinfo info{};
    // There is no source file, so the entry is dated now.
    zipInfoSetDate(info, std::time(nullptr));
    if (!openEntry(fileName, info, compressionLevel, password, aes))
        return false;
    // Empty data makes an empty entry, without any write call.
    bool ok = data.empty() || zipWriteInFileInZip(zip_, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
    return zipCloseFileInZip(zip_) == ZIP_OK && ok;
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::string ZqZipArchive::filenameStringWithCString(char const* name, unsigned long versionMadeBy,
                                                    unsigned long generalPurposeFlag, size_t size) {
    // A made-by value up to 0xFF has host byte 0, and bit 0x800 of the flag marks a UTF-8 name.
    std::string decoded;
    // Archives made on MS-DOS without the UTF-8 flag store names in code page 437.
    if (versionMadeBy <= 0xFF && (generalPurposeFlag & 0x800) == 0 && convertToUtf8(name, size, "CP437", decoded))
        return decoded;
    // Otherwise, or when CP437 fails, the bytes are kept as they are if they are valid UTF-8.
    if (convertToUtf8(name, size, "UTF-8", decoded))
        return decoded;
    // Neither: most such names come from Windows archivers in a western code page.
    if (convertToUtf8(name, size, "WINDOWS-1252", decoded))
        return decoded;
    // Bytes valid in none of these become their hex digits, two characters per byte, so a name
    // always comes out.
    return hexString(std::vector<unsigned char>(name, name + size));
}

void ZqZipArchive::zipInfoSetAttributesOfItemAtPath(zip_fileinfo& info, std::string const& path) {
    struct stat attributes {};
    // A failed stat leaves info as it came.
    if (::stat(path.c_str(), &attributes) != 0)
        return;
    // Example: mode 0644 gives (0644 + 0x8000) * 65536, which puts 0x81A4 in the upper half.
    zipInfoSetDate(info, attributes.st_mtime);
    // The Unix regular-file type and the permissions, in the upper half.
    info.external_fa = (static_cast<unsigned long>(attributes.st_mode & 07777) + 0x8000) * 65536;
}

void ZqZipArchive::zipInfoSetDate(zip_fileinfo& info, std::time_t date) {
    std::tm local {};
    // If the time can't be broken down, info keeps its date fields.
    if (!::localtime_r(&date, &local))
        return;
    // The DOS date gets the year counted from 1900, as localtime gives it; tmz_date gets the full
    // year.
    info.dosDate = tmToDosDate(local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

// DOS time: bits 25-31 years since 1980, 21-24 month (1-12), 16-20 day, 11-15 hour, 5-10 minute,
// 0-4 seconds / 2.
std::uint32_t ZqZipArchive::tmToDosDate(std::tm const& time) {
    // A tm_year counted from 1900 (80 and up), or a full year from 1980 on, both become years
    // since 1980. Earlier years give 0, the value that unpacking treats as no date.
    int year = time.tm_year;
    if (year >= 1980)
        year -= 1980;
    else if (year >= 80)
        year -= 80;
    else
        return 0;
    // Any field out of range, or more than 127 years past 1980, also gives 0.
    if (year > 127 || time.tm_mon < 0 || time.tm_mon > 11 || time.tm_mday < 1 || time.tm_mday > 31
        || time.tm_hour < 0 || time.tm_hour > 23 || time.tm_min < 0 || time.tm_min > 59 || time.tm_sec < 0
        || time.tm_sec > 59)
        return 0;
    // Seconds are halved, so 59 is stored as 29 and read back as 58.
    return (static_cast<std::uint32_t>(year) << 25) | (static_cast<std::uint32_t>(time.tm_mon + 1) << 21)
           | (static_cast<std::uint32_t>(time.tm_mday) << 16) | (static_cast<std::uint32_t>(time.tm_hour) << 11)
           | (static_cast<std::uint32_t>(time.tm_min) << 5) | (static_cast<std::uint32_t>(time.tm_sec) / 2);
}

std::time_t ZqZipArchive::dateWithMSDOSFormat(std::uint32_t dosDate) {
    std::tm local {};
    // Years are stored from 1980, which tm counts as 80 from 1900.
    local.tm_year = static_cast<int>((dosDate >> 25) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((dosDate >> 21) & 0x0F) - 1;
    local.tm_mday = static_cast<int>((dosDate >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dosDate >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dosDate >> 5) & 0x3F);
    local.tm_sec = static_cast<int>(dosDate & 0x1F) * 2;
    // mktime reads the fields as local time, matching zipInfoSetDate, and works out daylight
    // saving itself.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Read as a path below a root: a leading "/" and any ".." that would climb above the top are
// dropped, so every name lands inside the destination, as a URL path is standardized.
std::string ZqZipArchive::sanitizedPath(std::string const& name) {
    // Example: "a\..\..\b/./c" becomes "a/../../b/./c"; "a" is popped, the second ".." finds
    // nothing left, "." is dropped, and the result is "b/c". A leading "/" yields only an empty
    // part.
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    std::vector<std::string> components;
    size_t start = 0;
    // <= so that the text after the last '/' is taken too. Empty parts, from "//" or a trailing
    // '/', are dropped.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string component = text.substr(start, end - start);
        // A ".." removes the component before it, and at the top it is simply dropped.
        if (component == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!component.empty() && component != ".") {
            // Control characters become "-", as the document browser writes names.
            for (char& c : component)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    c = '-';
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string cleaned;
    for (std::string const& component : components)
        cleaned += (cleaned.empty() ? "" : "/") + component;
    return cleaned;
}

std::string ZqZipArchive::base64RFC4648(std::vector<unsigned char> const& data) {
    // The URL-safe alphabet of RFC 4648, with '-' and '_' for the last two values, but still
    // padded with '='.
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Each three bytes make four characters of six bits each.
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left gives two characters and "==": the byte 0x4D gives "TQ==".
    if (i + 1 == data.size()) {
        std::uint32_t v = data[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        // Two bytes left give three characters and one '='.
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string ZqZipArchive::hexString(std::vector<unsigned char> const& data) {
    // Upper-case digits, high nibble first: the byte 0x3C gives "3C".
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (unsigned char byte : data) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}
