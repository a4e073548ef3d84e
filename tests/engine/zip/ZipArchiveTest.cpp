/*
 * Tests packing a folder or a single file into an archive, unpacking it again, and the static and
 * instance helpers of ZqZipArchive. Inputs are built with minizip's low-level writers, so each
 * entry's name, mode, host, flag, compression and checksum can be set exactly. Outputs are read
 * back as entry names or as the file tree under the destination. Many cases plant a folder called
 * "outside" and check it stays empty, while the user's own files stay intact. The export tests
 * fork a child, so that a process killed mid-write or given a tiny disk is a separate process from
 * the test runner.
 */
#include "engine/zip/Zip.h"
#include "engine/zip/ZqZipArchive.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PartialFile.h"
#include "tests/common/SystemCallFaults.h"
#include "tests/engine/files/TestFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <set>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bfs = boost::filesystem;
using LumoraTest::readFile;
using LumoraTest::TestFolder;
using LumoraTest::writeFile;

namespace {

// versionMadeBy and flag go straight into the entry's header. The foreign-names test overrides
// them: 0x0014 for names from MS-DOS, and flag 0x800 for the UTF-8 name.
struct RawEntry {
    std::string name;
    std::string content;
    unsigned long versionMadeBy = 0x1300;
    unsigned long flag = 0;
};

// Writes entries exactly as given, as a foreign or hostile archiver would.
void writeRawArchive(bfs::path const& path, std::vector<RawEntry> const& entries) {
    // APPEND_STATUS_CREATE starts a new archive at the path. An ASSERT failing here returns from
    // this void helper, so the test goes on with no archive.
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (RawEntry const& entry : entries) {
        zip_fileinfo info{};
        // The raw-level call lets each entry carry its own version-made-by and flag. The negative
        // window bits write the headerless deflate stream that zip entries use. Names are stored
        // untouched, so "../evil.txt" or "C:\evil.txt" reach the reader as written.
        ASSERT_EQ(zipOpenNewFileInZip4(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       -1, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       entry.versionMadeBy, entry.flag),
                  ZIP_OK);
        // An entry with empty content is still opened and closed, giving a zero-length entry such
        // as the "folder/" directory entry.
        if (!entry.content.empty())
            zipWriteInFileInZip(archive, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(archive);
    }
    // An empty entry list still yields a valid archive with no entries, which none.zip relies on.
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

// Returns the names as stored in the archive. An archive that cannot be opened yields an empty
// set, so a comparison fails instead of the test crashing.
std::set<std::string> entryNames(bfs::path const& archivePath) {
    std::set<std::string> names;
    unzFile archive = unzOpen(archivePath.c_str());
    if (!archive)
        return names;
    // The loop stops at the first result other than UNZ_OK: the end of the list or an error.
    for (int result = unzGoToFirstFile(archive); result == UNZ_OK; result = unzGoToNextFile(archive)) {
        char name[512];
        unz_file_info info{};
        unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.insert(name);
    }
    unzClose(archive);
    return names;
}

// Everything below a folder, as relative paths.
std::set<std::string> treeOf(bfs::path const& folder) {
    std::set<std::string> items;
    // Boost's recursive iterator does not descend into directory symlinks by default. The user's
    // "outlink" therefore appears as one item and never lists what lies outside.
    for (bfs::recursive_directory_iterator it(folder), end; it != end; ++it)
        items.insert(it->path().lexically_relative(folder).string());
    return items;
}

} // namespace

// Entry names are relative to the packed folder's parent, so "B/" leads each one. Only the empty
// folder E gets a trailing-slash entry; S is implied by the file inside it.
TEST(ZipPacking, FolderIsKeptAsTopEntryWithOnlyEmptyFoldersAsFolderEntries) {
    TestFolder folder;
    writeFile(folder / "B" / "a.corvane_snd", "first");
    writeFile(folder / "B" / "S" / "b.corvane_snd", std::string(50000, 'b'));
    bfs::create_directories(folder / "B" / "E");
    ASSERT_TRUE(Lumora::zip((folder / "B").c_str(), (folder / "B.corvane_snd_pack").c_str()));
    EXPECT_EQ(entryNames(folder / "B.corvane_snd_pack"),
              (std::set<std::string>{"B/E/", "B/S/b.corvane_snd", "B/a.corvane_snd"}));

    // Unpacking recreates the folders, including the empty one. The 50000 repeated bytes check
    // that compressed content comes back whole.
    ASSERT_TRUE(Lumora::unzip((folder / "B.corvane_snd_pack").c_str(), (folder / "out").c_str()));
    EXPECT_EQ(treeOf(folder / "out"),
              (std::set<std::string>{"B", "B/E", "B/S", "B/S/b.corvane_snd", "B/a.corvane_snd"}));
    EXPECT_EQ(readFile(folder / "out" / "B" / "S" / "b.corvane_snd"), std::string(50000, 'b'));
    // Modification times and permissions come back with the files.
    EXPECT_NEAR(static_cast<double>(bfs::last_write_time(folder / "out" / "B" / "a.corvane_snd")),
                static_cast<double>(bfs::last_write_time(folder / "B" / "a.corvane_snd")), 2.0);

    // A folder with nothing in it still packs as a single folder entry, so unpacking can recreate
    // it.
    bfs::create_directories(folder / "Empty");
    ASSERT_TRUE(Lumora::zip((folder / "Empty").c_str(), (folder / "empty.zip").c_str()));
    EXPECT_EQ(entryNames(folder / "empty.zip"), (std::set<std::string>{"Empty/"}));
}

TEST(ZipPacking, OneFileGivesOneEntryNamedByTheFileAndRoundTrips) {
    TestFolder folder;
    writeFile(folder / "docs" / "Grand Pad.corvane_snd", "[[Parameters]]\nvalue\n");
    // A single file is stored under its own name, without its parent folder.
    ASSERT_TRUE(Lumora::zip((folder / "docs" / "Grand Pad.corvane_snd").c_str(), (folder / "p.zip").c_str()));
    EXPECT_EQ(entryNames(folder / "p.zip"), (std::set<std::string>{"Grand Pad.corvane_snd"}));
    // A stale file at the target shows that unzip replaces it. The tree check then shows nothing
    // else remains beside it.
    writeFile(folder / "out" / "Grand Pad.corvane_snd", "older, to be overwritten");
    ASSERT_TRUE(Lumora::unzip((folder / "p.zip").c_str(), (folder / "out").c_str()));
    EXPECT_EQ(readFile(folder / "out" / "Grand Pad.corvane_snd"), "[[Parameters]]\nvalue\n");
    EXPECT_EQ(treeOf(folder / "out"), (std::set<std::string>{"Grand Pad.corvane_snd"})) << "no temporary left";

    // A missing source and a destination whose folder does not exist both make zip return false.
    EXPECT_FALSE(Lumora::zip((folder / "missing").c_str(), (folder / "m.zip").c_str()));
    EXPECT_FALSE(Lumora::zip((folder / "docs").c_str(), (folder / "no" / "folder" / "x.zip").c_str()));
}

TEST(ZipUnpacking, MissingCorruptAndEmptyArchives) {
    TestFolder folder;
    EXPECT_FALSE(Lumora::unzip((folder / "missing.zip").c_str(), (folder / "out").c_str()));
    writeFile(folder / "garbage.zip", "this is not an archive at all, only text pretending to be one");
    EXPECT_FALSE(Lumora::unzip((folder / "garbage.zip").c_str(), (folder / "out").c_str()));

    // A real archive whose compressed data was damaged fails its check and reports failure.
    writeRawArchive(folder / "good.zip", {{"doc.corvane_snd", std::string(20000, 'z') + "tail"}});
    std::string bytes = readFile(folder / "good.zip");
    // A local header is 30 bytes plus the name, so bytes 40 to 59 cover the end of the name and
    // the start of the compressed data. The archive still opens, but inflating or the CRC check
    // fails.
    for (size_t i = 40; i < 60; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    writeFile(folder / "damaged.zip", bytes);
    Platform::ScopedLogCapture log;
    EXPECT_FALSE(Lumora::unzip((folder / "damaged.zip").c_str(), (folder / "out").c_str()));
    EXPECT_FALSE(bfs::exists(folder / "out" / "doc.corvane_snd")) << "a half-extracted document was left";
    // The out folder may have been created, but it must be left empty.
    EXPECT_TRUE(!bfs::exists(folder / "out") || bfs::is_empty(folder / "out"));
    Platform::Error error;

    // An archive with no entries unpacks successfully.
    writeRawArchive(folder / "none.zip", {});
    EXPECT_TRUE(Lumora::unzip((folder / "none.zip").c_str(), (folder / "empty-out").c_str()));

    // An empty path is rejected with a code of its own (-6). A missing file gives -1 and the
    // message checked below.
    EXPECT_FALSE(ZqZipArchive::unzipFileAtPath("", (folder / "out").string(), true, {}, &error));
    EXPECT_EQ(error.code(), -6);
    EXPECT_FALSE(ZqZipArchive::unzipFileAtPath((folder / "missing.zip").string(), (folder / "out").string(), true,
                                               {}, &error));
    EXPECT_EQ(error.code(), -1);
    EXPECT_EQ(error.localizedDescription(), "failed to open zip file");
}

// Parent steps, backslash parents, an absolute root and a drive letter are all rewritten into a
// relative name inside the destination. The first, ordinary entry shows that the rest of the
// archive still extracts.
TEST(ZipUnpacking, EntriesNamingPlacesOutsideTheDestinationLandInsideIt) {
    struct Case { std::string name, landsAt; };
    for (Case const& c : {Case{"../evil.txt", "evil.txt"}, Case{"..\\..\\evil.txt", "evil.txt"},
                          Case{"/tmp/evil.txt", "tmp/evil.txt"}, Case{"a/../../evil.txt", "evil.txt"},
                          Case{"C:\\evil.txt", "C:/evil.txt"}, Case{"ok/..\\..\\evil.txt", "evil.txt"},
                          Case{"a/../..", "1"}}) {
        TestFolder folder;
        writeRawArchive(folder / "odd.zip", {{"first.corvane_snd", "first"}, {c.name, "payload"}});
        Platform::ScopedLogCapture log;
        EXPECT_TRUE(Lumora::unzip((folder / "odd.zip").c_str(), (folder / "user").c_str())) << c.name << log.text();
        EXPECT_EQ(readFile(folder / "user" / "first.corvane_snd"), "first") << c.name;
        EXPECT_EQ(readFile(folder / "user" / c.landsAt), "payload") << c.name;
        EXPECT_FALSE(bfs::exists(folder / "evil.txt")) << c.name;
        // This only counts if the content is the payload, since an unrelated /tmp/evil.txt may
        // exist on the machine.
        EXPECT_FALSE(bfs::exists("/tmp/evil.txt") && readFile("/tmp/evil.txt") == "payload") << c.name;
    }
}

TEST(ZipUnpacking, LinksLeadingOutsideAreRefusedAndNothingIsWrittenThroughThem) {
    TestFolder folder;
    bfs::create_directories(folder / "outside");
    // A link entry (Unix host, link type in the mode), then a file that would go through it.
    zipFile archive = zipOpen((folder / "link.zip").c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // The upper 16 bits of the external attributes hold the Unix mode. Here that mode carries the
    // link type with all permission bits, and 0x0314 marks the Unix host, as the comment above
    // says.
    info.external_fa = 0120777ul << 16;
    zipOpenNewFileInZip4(archive, "escape", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, -1, 0, -MAX_WBITS,
                         DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0x0314, 0);
    // A link entry's content is its target, which here is the planted "outside" folder one level
    // above the destination.
    std::string const target = "../outside";
    zipWriteInFileInZip(archive, target.data(), static_cast<unsigned>(target.size()));
    zipCloseFileInZip(archive);
    zip_fileinfo plain{};
    // The second entry's path goes through the link's name, so writing it would follow the link
    // out.
    zipOpenNewFileInZip4(archive, "escape/planted.txt", &plain, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, -1, 0,
                         -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0x0314, 0);
    zipWriteInFileInZip(archive, "x", 1);
    zipCloseFileInZip(archive);
    zipClose(archive, nullptr);

    Platform::ScopedLogCapture log;
    EXPECT_FALSE(Lumora::unzip((folder / "link.zip").c_str(), (folder / "user").c_str()));
    // Refusing the link must also mean that nothing reached the target, not just that unzip
    // returned false.
    EXPECT_TRUE(bfs::is_empty(folder / "outside"));

    // A link already standing in the destination does not carry a write outside either.
    writeRawArchive(folder / "through.zip", {{"dir/planted.txt", "x"}});
    bfs::create_directories(folder / "user2");
    // The destination already holds a directory link named like the entry's folder, so the file
    // would be written through it.
    bfs::create_directory_symlink(folder / "outside", folder / "user2" / "dir");
    EXPECT_FALSE(Lumora::unzip((folder / "through.zip").c_str(), (folder / "user2").c_str()));
    EXPECT_TRUE(bfs::is_empty(folder / "outside"));
}

// Backslashes become separators, "./" and ".." steps collapse, and the __MACOSX resource-fork
// entry is skipped. The MS-DOS name is converted to the UTF-8 name listed below, the flagged UTF-8
// name is kept as is, and "folder/" gives an empty folder.
TEST(ZipUnpacking, ForeignNamesSeparatorsAndSkippedEntries) {
    TestFolder folder;
    writeRawArchive(folder / "foreign.zip",
                    {{"sub\\inner\\doc.kyv_arp", "arp"},
                     {"./dot/../plain.kyv_tng", "tuning"},
                     {"__MACOSX/._doc.kyv_arp", "resource fork"},
                     {"Caf\x82.txt", "cp437", 0x0014, 0},            // made on MS-DOS, code page 437
                     {"Ma\xc3\xb1" "ana.txt", "utf8", 0x0014, 0x800},   // UTF-8 flag
                     {"folder/", ""}});
    Platform::ScopedLogCapture log;
    ASSERT_TRUE(Lumora::unzip((folder / "foreign.zip").c_str(), (folder / "out").c_str())) << log.text();
    EXPECT_EQ(treeOf(folder / "out"),
              (std::set<std::string>{"sub", "sub/inner", "sub/inner/doc.kyv_arp", "plain.kyv_tng", "Caf\xc3\xa9.txt",
                                     "Ma\xc3\xb1" "ana.txt", "folder"}));
}

// With overwrite off, an existing file keeps its content and the call still succeeds. It also
// accepts a null error pointer.
TEST(ZipUnpacking, OverwriteOffKeepsExistingFiles) {
    TestFolder folder;
    writeRawArchive(folder / "a.zip", {{"doc.txt", "from archive"}});
    writeFile(folder / "out" / "doc.txt", "mine");
    EXPECT_TRUE(ZqZipArchive::unzipFileAtPath((folder / "a.zip").string(), (folder / "out").string(), false, {},
                                              static_cast<Platform::Error*>(nullptr)));
    EXPECT_EQ(readFile(folder / "out" / "doc.txt"), "mine");
}

TEST(ZipHelpers, DosDatesSanitizingAndEncodings) {
    std::tm time{};
    time.tm_year = 2023 - 1900;
    time.tm_mon = 6;
    time.tm_mday = 14;
    time.tm_hour = 13;
    time.tm_min = 37;
    time.tm_sec = 42;
    // DOS packing: the year is counted from the DOS epoch in the top seven bits, the month is
    // one-based (tm_mon 6 gives 7), then day, hour and minute. Seconds are halved, so 42 is stored
    // as 21.
    std::uint32_t dos = ZqZipArchive::tmToDosDate(time);
    EXPECT_EQ(dos, (43u << 25) | (7u << 21) | (14u << 16) | (13u << 11) | (37u << 5) | 21u);
    // Decoding goes through local time, and the round trip restores every field. Seconds come back
    // exact only because 42 is even.
    std::time_t back = ZqZipArchive::dateWithMSDOSFormat(dos);
    std::tm local{};
    localtime_r(&back, &local);
    EXPECT_EQ(local.tm_year, time.tm_year);
    EXPECT_EQ(local.tm_mon, time.tm_mon);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 13);
    EXPECT_EQ(local.tm_min, 37);
    EXPECT_EQ(local.tm_sec, 42);
    // A year before the DOS epoch cannot be represented and encodes as 0.
    time.tm_year = 1979 - 1900;
    EXPECT_EQ(ZqZipArchive::tmToDosDate(time), 0u);

    struct Case { std::string in, out; };
    // Backslashes become slashes, "." and empty segments are dropped, and ".." removes the
    // preceding segment or is dropped when there is none. A leading slash goes, "D:x" is kept, and
    // a path that climbs out entirely becomes empty.
    for (Case const& c : {Case{"a/b/c.txt", "a/b/c.txt"}, Case{"a\\b\\c.txt", "a/b/c.txt"}, Case{"./a//b/./c", "a/b/c"},
                          Case{"a/x/../c", "a/c"}, Case{"../x", "x"}, Case{"/abs", "abs"}, Case{"D:x", "D:x"},
                          Case{"a/../..", ""}, Case{"../../a/b", "a/b"}}) {
        EXPECT_EQ(ZqZipArchive::sanitizedPath(c.in), c.out) << c.in;
    }
    // Two uppercase hex digits per byte. The base64 variant uses the URL-safe alphabet ('-' and
    // '_') with '=' padding, so one byte gives two characters and "==".
    EXPECT_EQ(ZqZipArchive::hexString({0x00, 0xAB, 0x7f}), "00AB7F");
    EXPECT_EQ(ZqZipArchive::base64RFC4648({0xfb, 0xff}), "-_8=");
    EXPECT_EQ(ZqZipArchive::base64RFC4648({'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(ZqZipArchive::base64RFC4648({'M'}), "TQ==");
}

TEST(ZipInspection, PayloadSizeAndPasswordQueries) {
    TestFolder folder;
    writeRawArchive(folder / "a.zip", {{"one", "12345"}, {"two", "678"}});
    Platform::Error error;
    // The payload is the sum of the uncompressed sizes: 5 + 3 = 8. A missing archive gives 0 and
    // sets code -1.
    EXPECT_EQ(ZqZipArchive::payloadSizeForArchiveAtPath((folder / "a.zip").string(), &error), 8u);
    EXPECT_FALSE(ZqZipArchive::isFilePasswordProtectedAtPath((folder / "a.zip").string()));
    // An archive with no encrypted entries accepts the empty password.
    EXPECT_TRUE(ZqZipArchive::isPasswordValidForArchiveAtPath((folder / "a.zip").string(), "", &error));
    EXPECT_EQ(ZqZipArchive::payloadSizeForArchiveAtPath((folder / "none.zip").string(), &error), 0u);
    EXPECT_EQ(error.code(), -1);
}

namespace {

// Records the will/did callbacks in the order they arrive. shouldUnzip declines only the entry
// whose index equals stopAt, and -1 declines none.
struct CountingDelegate : ZqZipArchive::Delegate {
    std::vector<std::string> events;
    long stopAt = -1;
    void zipArchiveWillUnzipArchiveAtPath(std::string const&, unz_global_info const& info) override {
        events.push_back("will archive " + std::to_string(info.number_entry));
    }
    bool zipArchiveShouldUnzipFileAtIndex(long index, long, std::string const&, unz_file_info const&) override {
        return index != stopAt;
    }
    void zipArchiveDidUnzipFileAtIndex(long index, long total, std::string const&,
                                       std::string const& unzippedFilePath) override {
        events.push_back("did " + std::to_string(index) + "/" + std::to_string(total) + " "
                         + bfs::path(unzippedFilePath).filename().string());
    }
    void zipArchiveDidUnzipArchiveAtPath(std::string const&, unz_global_info const&, std::string const&) override {
        events.push_back("did archive");
    }
};

} // namespace

TEST(ZipUnpacking, DelegateHandlersAndCancelling) {
    TestFolder folder;
    writeRawArchive(folder / "two.zip", {{"one.txt", "1"}, {"two.txt", "2"}});

    CountingDelegate delegate;
    ASSERT_TRUE(ZqZipArchive::unzipFileAtPath((folder / "two.zip").string(), (folder / "a").string(), &delegate));
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"will archive 2", "did 0/2 one.txt", "did 1/2 two.txt", "did archive"}));

    std::vector<std::string> progressed;
    bool completed = false;
    // The overload with callbacks reports each entry with its zero-based index and the total.
    // Completion gets the destination path, success and a null error.
    ASSERT_TRUE(ZqZipArchive::unzipFileAtPath(
        (folder / "two.zip").string(), (folder / "b").string(),
        [&](std::string const& entry, unz_file_info const&, long index, long total) {
            progressed.push_back(entry + " " + std::to_string(index) + "/" + std::to_string(total));
        },
        [&](std::string const* path, bool succeeded, Platform::Error const* error) {
            completed = path && succeeded && !error;
        }));
    EXPECT_EQ(progressed, (std::vector<std::string>{"one.txt 0/2", "two.txt 1/2"}));
    EXPECT_TRUE(completed);

    CountingDelegate stopping;
    stopping.stopAt = 1;
    // Declining the second entry makes the call return false, while the entry before it has
    // already been written.
    EXPECT_FALSE(ZqZipArchive::unzipFileAtPath((folder / "two.zip").string(), (folder / "c").string(), &stopping));
    EXPECT_TRUE(bfs::exists(folder / "c" / "one.txt"));
    EXPECT_FALSE(bfs::exists(folder / "c" / "two.txt"));
}

TEST(ZipPacking, InstanceWritesDataAndRefusesWithoutAnOpenArchive) {
    TestFolder folder;
    ZqZipArchive closed((folder / "x.zip").string());
    // Writing or closing before open() fails instead of creating an archive.
    EXPECT_FALSE(closed.writeData({'a'}, "a.txt"));
    EXPECT_FALSE(closed.close());

    ZqZipArchive archive((folder / "data.zip").string());
    ASSERT_TRUE(archive.open());
    EXPECT_TRUE(archive.writeData({'h', 'i'}, "hi.txt"));
    // A password cannot be honored, so the entry is refused outright and does not appear in the
    // unpacked tree.
    EXPECT_FALSE(archive.writeData({'x'}, "secret.txt", "password")) << "no encryption here: refused, not written plain";
    ASSERT_TRUE(archive.close());
    ASSERT_TRUE(Lumora::unzip((folder / "data.zip").c_str(), (folder / "out").c_str()));
    EXPECT_EQ(readFile(folder / "out" / "hi.txt"), "hi");
    EXPECT_EQ(treeOf(folder / "out"), (std::set<std::string>{"hi.txt"}));
}

namespace {

// One entry written with the given Unix mode and, where asked, a wrong checksum.
struct HostileEntry {
    std::string name;
    std::string content;
    // The default mode is a regular file readable by all and writable by its owner.
    unsigned long mode = 0100644;
    bool wrongChecksum = false;
};

void writeHostileArchive(bfs::path const& path, std::vector<HostileEntry> const& entries) {
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    for (HostileEntry const& entry : entries) {
        zip_fileinfo info{};
        // As in the link test, the mode goes in the upper half of the external attributes.
        info.external_fa = entry.mode << 16;
        // Stored raw, so that the checksum in the header is whatever we say.
        int const raw = entry.wrongChecksum ? 1 : 0;
        // For a wrong checksum the entry is stored (method 0, level 0) in raw mode. The bytes
        // written are then the stored data unchanged.
        ASSERT_EQ(zipOpenNewFileInZip4(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       raw ? 0 : Z_DEFLATED, raw ? 0 : -1, raw, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, 0x0314, 0),
                  ZIP_OK);
        if (!entry.content.empty())
            zipWriteInFileInZip(archive, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        // Closing in raw mode writes the given size and the supplied CRC into the headers, so the
        // reader's check of the data against it fails.
        if (raw)
            zipCloseFileInZipRaw(archive, entry.content.size(), 0xDEADBEEF);
        else
            zipCloseFileInZip(archive);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

} // namespace

TEST(ZipUnpacking, HostileArchivesCreateNothingOutsideAndLoseNoDocument) {
    std::string const longName(300, 'n');
    struct Case {
        char const* what;
        std::vector<HostileEntry> entries;
        bool ok;
        std::set<std::string> tree;             // the destination afterwards (besides "mine.txt")
        std::string message;                    // a piece of the reported error
    };
    // None of the link entries leaves a link behind. Where a later entry writes beneath a link's
    // name, the expected tree has an ordinary folder there instead, and entries after a refused
    // one are still extracted.
    std::vector<Case> const cases = {
        {"a chain of links",
         {{"a", ".", 0120777}, {"b", "a/../..", 0120777}, {"b/planted.txt", "x"}, {"after.txt", "kept"}},
         false, {"b", "b/planted.txt", "after.txt"}, "symbolic link"},
        {"an absolute link", {{"abs", "/tmp", 0120777}, {"abs/planted.txt", "x"}}, false, {"abs", "abs/planted.txt"},
         "symbolic link"},
        {"a dangling link", {{"dangling", "nowhere/at/all", 0120777}}, false, {}, "symbolic link"},
        {"through the user's own link", {{"outlink/planted.txt", "x"}, {"after.txt", "kept"}}, false, {"after.txt"},
         "symbolic link"},
        {"a damaged entry over a document", {{"mine.txt", "replacement", 0100644, true}}, false, {}, "crc"},
        {"set-id, sticky and world-writable bits",
         {{"setuid.txt", "x", 0106777}, {"sticky.txt", "x", 0101666}}, true, {"setuid.txt", "sticky.txt"}, ""},
        {"control characters", {{std::string("bell\x07" "esc\x1b" "tab\t" "lf\n" "cr\r.txt"), "x"}}, true,
         {"bell-esc-tab-lf-cr-.txt"}, ""},
        {"a name too long, then a good one", {{longName + ".txt", "x"}, {"after.txt", "kept"}}, false, {"after.txt"},
         "longer than"},
        {"duplicate names", {{"dup.txt", "first"}, {"dup.txt", "second"}}, true, {"dup.txt"}, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        bfs::create_directories(folder / "outside");
        bfs::create_directories(folder / "user");
        writeFile(folder / "user" / "mine.txt", "precious");
        // Every case has the user's own link to "outside" in the destination. The "through the
        // user's own link" case writes beneath it.
        bfs::create_directory_symlink(folder / "outside", folder / "user" / "outlink");
        writeHostileArchive(folder / "pack.zip", c.entries);

        Platform::ScopedLogCapture log;
        Platform::Error error;
        bool const ok = ZqZipArchive::unzipFileAtPath((folder / "pack.zip").string(), (folder / "user").string(), true,
                                                      true, 0, {}, &error, nullptr, {}, {});
        EXPECT_EQ(ok, c.ok) << log.text();
        // In every case, whether the call succeeds or fails, nothing lands outside and the user's
        // document keeps its content.
        EXPECT_TRUE(bfs::is_empty(folder / "outside"));
        EXPECT_EQ(readFile(folder / "user" / "mine.txt"), "precious");
        std::set<std::string> tree = treeOf(folder / "user");
        tree.erase("mine.txt");
        // The link belongs to the user, so it is left out of the compared tree and of the link
        // check below.
        tree.erase("outlink");
        EXPECT_EQ(tree, c.tree) << log.text();
        if (!c.message.empty()) {
            EXPECT_NE(error.localizedDescription().find(c.message), std::string::npos) << error.localizedDescription();
        }
        // Each extracted item must be a real file or folder. Set-id, sticky and group- or
        // world-writable bits must be stripped, as the set-id case expects.
        for (std::string const& item : tree) {
            struct stat st {};
            ASSERT_EQ(::lstat((folder / "user" / item).c_str(), &st), 0) << item;
            EXPECT_FALSE(S_ISLNK(st.st_mode)) << item;
            EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH), 0u) << item;
        }
    }
}

TEST(ZipUnpacking, APackExpandingBeyondItsLimitIsRefusedBeforeAnythingIsWritten) {
    TestFolder folder;
    // About 300 MB of zeros, a few hundred kilobytes packed.
    zipFile archive = zipOpen((folder / "bomb.zip").c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr);
    zip_fileinfo info{};
    // Level 9 packs the 300 one-MiB blocks of zeros into a small archive; the check after writing
    // bounds it below 2 MiB.
    ASSERT_EQ(zipOpenNewFileInZip(archive, "bomb.corvane_snd", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
              ZIP_OK);
    std::vector<char> const zeros(1 << 20, 0);
    for (int i = 0; i < 300; ++i)
        zipWriteInFileInZip(archive, zeros.data(), static_cast<unsigned>(zeros.size()));
    zipCloseFileInZip(archive);
    zipClose(archive, nullptr);
    ASSERT_LT(bfs::file_size(folder / "bomb.zip"), 2u << 20);

    Platform::ScopedLogCapture log;
    Platform::Error error;
    // The refusal message is checked, and nothing may appear in the destination, so the size is
    // judged before any entry is written.
    EXPECT_FALSE(ZqZipArchive::unzipFileAtPath((folder / "bomb.zip").string(), (folder / "user").string(), true, {},
                                               &error));
    EXPECT_NE(error.localizedDescription().find("refused pack"), std::string::npos) << error.localizedDescription();
    EXPECT_FALSE(bfs::exists(folder / "user" / "bomb.corvane_snd"));
    EXPECT_TRUE(!bfs::exists(folder / "user") || bfs::is_empty(folder / "user"));
}

namespace {

// A folder of documents to pack, of `bytes` that do not compress.
void writeDocuments(bfs::path const& folder, std::size_t bytes) {
    std::string content(bytes, '\0');
    std::uint32_t state = 12345;
    for (char& c : content) {
        // A linear congruential generator seeded alike each run, taking its top byte. The content
        // is the same every time and deflate can barely shrink it, so the archive's size follows
        // `bytes`.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // The bytes are split into two documents, one of them in a subfolder, so packing walks nested
    // folders.
    writeFile(folder / "Pad.corvane_snd", content.substr(0, bytes / 2));
    writeFile(folder / "Sub" / "Lead.corvane_snd", content.substr(bytes / 2));
}

std::vector<std::string> partialFilesIn(bfs::path const& folder) {
    // Only the folder's own entries are listed, not subfolders, and only names PartialFile
    // recognizes as partial.
    std::vector<std::string> names;
    for (bfs::directory_iterator it(folder), end; it != end; ++it)
        if (Platform::PartialFile::isPartialName(it->path().filename().string()))
            names.push_back(it->path().filename().string());
    return names;
}

} // namespace

// An export over an earlier one killed at any step of its writing leaves the earlier archive or
// the new one, whole, and what it left beside them goes with the next start's sweep.
TEST(ZipPacking, AnExportKilledAtAnyStepLeavesTheFormerOrTheNewArchiveWhole) {
    struct Step {
        char const* name;
        long number;
    };
    // Each step names a system call by number; the child is made to die at it while writing the
    // new archive. SYS_rename exists only on some architectures, hence the guard.
    std::vector<Step> const steps = {
        {"openat", SYS_openat}, {"write", SYS_write},         {"lseek", SYS_lseek},
        {"fdatasync", SYS_fdatasync}, {"fsync", SYS_fsync},   {"close", SYS_close},
#ifdef SYS_rename
        {"rename", SYS_rename},
#endif
        {"renameat", SYS_renameat}, {"renameat2", SYS_renameat2},
    };
    TestFolder folder;
    writeDocuments(folder / "Pads", 200000);
    auto const archive = folder / "Pads.corvane_snd_pack";
    writeFile(folder / "Old" / "Old.corvane_snd", "the former pack's document");
    ASSERT_TRUE(Lumora::zip((folder / "Old").c_str(), archive.c_str()));
    std::string const former = readFile(archive);
    std::set<std::string> const packed{"Pads/Pad.corvane_snd", "Pads/Sub/Lead.corvane_snd"};
    for (Step const& step : steps) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit code 3 means the fault could not be installed; the parent turns that into a
            // failure. _exit skips the test runner's teardown in the forked copy.
            if (!SystemCallFaults::killAt(step.number))
                ::_exit(3);
            ::_exit(Lumora::zip((folder / "Pads").c_str(), archive.c_str()) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "no system call filter on this system";
        std::string const left = readFile(archive);
        // Torn means neither byte for byte the former archive nor an archive holding exactly the
        // two new documents.
        EXPECT_TRUE(left == former || entryNames(archive) == packed)
            << "killed at " << step.name << ": the archive is torn (" << left.size() << " bytes)";
        // The sweep a new start would run must remove everything the killed export left beside the
        // archive.
        Platform::PartialFile::removeStale(folder.path().string(), false);
        EXPECT_EQ(partialFilesIn(folder.path()), std::vector<std::string>{}) << step.name;
        // Each step starts again from the former archive.
        writeFile(archive, former);
    }
}

// A disk that fills while an export is written keeps the former archive and leaves nothing else.
TEST(ZipPacking, AnExportOnAFullDiskFailsAndKeepsTheFormerArchive) {
    TestFolder folder;
    bfs::create_directories(folder / "disk");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr std::size_t kDisk = 64 * 1024;
        // Only this folder is limited. The documents are written outside it, so only the archive's
        // writing runs out of room.
        SystemCallFaults::smallDiskAt((folder / "disk").string(), kDisk);
        auto const archive = folder / "disk" / "Pads.corvane_snd_pack";
        writeFile(folder / "disk" / "Old" / "Old.corvane_snd", "the former pack's document");
        if (!Lumora::zip((folder / "disk" / "Old").c_str(), archive.c_str()))
            ::_exit(10);
        std::string const former = readFile(archive);
        // Four times the disk's size cannot fit, so this export must fail. Exit codes 11 to 13
        // tell the parent which promise broke.
        writeDocuments(folder / "Pads", 4 * kDisk);
        if (Lumora::zip((folder / "Pads").c_str(), archive.c_str()))
            ::_exit(11);   // reported as written
        if (readFile(archive) != former)
            ::_exit(12);   // the former archive was lost
        if (!partialFilesIn(folder / "disk").empty())
            ::_exit(13);   // the partial archive was left
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that died instead of exiting fails here, before its code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no former archive; 11: a partial export reported as written; "
                                          "12: the former archive lost; 13: a partial archive left behind";
}

// What a killed save left in a folder is no document: Send never packs it.
TEST(ZipPacking, PartialFilesOfSavesAreNeverPacked) {
    TestFolder folder;
    writeFile(folder / "Pads" / "Pad.corvane_snd", "a");
    // Names of partial saves and of a settings temporary sit beside real documents, even in a
    // subfolder; zip packs only the two documents.
    writeFile(folder / "Pads" / ".corvane-saving-123-0", "half of a save");
    writeFile(folder / "Pads" / "Sub" / ".corvane-saving-123-1", "half of another");
    writeFile(folder / "Pads" / "Sub" / "Lead.corvane_snd", "b");
    writeFile(folder / "Pads" / "Corvane.defaults.tmp.123.0", "half of the settings");
    ASSERT_TRUE(Lumora::zip((folder / "Pads").c_str(), (folder / "p.zip").c_str()));
    EXPECT_EQ(entryNames(folder / "p.zip"), (std::set<std::string>{"Pads/Pad.corvane_snd", "Pads/Sub/Lead.corvane_snd"}));
}
