/*
 * Checks how a firmware package, a directory or a zip archive, is stored in a card's firmware
 * directory, and what the user is told. The fixture mounts a test card as drive E, runs the store
 * and collects the messages it added, and the tests compare these with the files found on the
 * card. An archive is judged as a whole before the card changes, so damage or a name leading
 * outside refuses all of it, while a single file of a directory can fail alone. Some tests replace
 * the shared write call to make the card fail, and must set it back before they go on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <filesystem>

#include "cardstore/replacing_file.h"
#include "firmware/firmware_deployment.h"
#include "support/test_services.h"

namespace fs = std::filesystem;

namespace {

// A name ending in a slash with empty data makes a folder entry, as archives made by common tools
// contain.
struct Member {
    std::string name;
    std::string data;
};

// Writes a zip archive with minizip's own writer.
void MakeZip(const std::string& path, const std::vector<Member>& members) {
    // This mode starts the archive anew, so a test can call MakeZip again with the same path and
    // get only the new members.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Member& m : members) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        // An empty member is still opened and closed, which leaves an entry of size 0 in the
        // archive.
        if (!m.data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size())),
                      ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, the table at the end that readers use to find the
    // members. Without it the archive could not be opened.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

class Firmware : public ::testing::Test {
protected:
    void SetUp() override { card = s.AddCard('E'); }
    // The prompt keeps its texts across calls, so only those added by this store are copied. They
    // are appended to messages, which a test must clear itself before it compares a second store.
    void Store(const std::string& package, const std::string& root = "E:") {
        size_t before = s.prompt.texts.size();
        StoreFirmwarePackage(package, root, s.prompt);
        messages.insert(messages.end(), s.prompt.texts.begin() + static_cast<long>(before),
                        s.prompt.texts.end());
    }
    std::vector<std::string> Files(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
        // Directory iteration has no fixed order, so the names are sorted to be comparable.
        // Directories are not listed, which means an empty result may still have empty folders
        // behind it.
        std::sort(names.begin(), names.end());
        return names;
    }
    TestServices s;
    std::string card;
    std::vector<std::string> messages;
};

TEST_F(Firmware, TargetPathsByExtension) {
    EXPECT_EQ(FirmwareTargetPath("E:", "app.bin"), "E:\\firmware\\app.bin");
    // The extension is compared without regard to case, and pictures go to the img folder. The
    // member's own folder stays in the name behind it, hence img twice for img/logo.bmp, and a
    // bare "bmp" has no extension at all.
    EXPECT_EQ(FirmwareTargetPath("E:", "LOGO.BMP"), "E:\\firmware\\img\\LOGO.BMP");
    EXPECT_EQ(FirmwareTargetPath("E:", "img/logo.bmp"), "E:\\firmware\\img\\img/logo.bmp");
    EXPECT_EQ(FirmwareTargetPath("E:", "bmp"), "E:\\firmware\\bmp");
}

TEST_F(Firmware, DirectoryPackageWithAndWithoutTrailingSeparator) {
    std::string package = s.dir / "package";
    fs::create_directories(package + "/old");
    WriteText(package + "/app.bin", "binary");
    WriteText(package + "/LOGO.BMP", "picture");
    // A file in a subfolder must be neither copied nor counted, so the expected count stays at 2.
    WriteText(package + "/old/skip.bin", "x");
    // The second round runs over the files stored by the first and must give the same count and
    // the same paths, with no trace of a doubled separator.
    for (const std::string& path : {package, package + "/"}) {
        messages.clear();
        Store(path);
        EXPECT_EQ(messages, std::vector<std::string>{"2 files saved to SD card"}) << path;
        EXPECT_EQ(Files(card),
                  (std::vector<std::string>{"firmware/app.bin", "firmware/img/LOGO.BMP"}));
        EXPECT_EQ(ReadText(card + "/firmware/img/LOGO.BMP"), "picture");
    }
}

TEST_F(Firmware, NotAZipAndNoDirectoryReportsEmptyResult) {
    // The name contains .zip but does not end in it, so the path is taken for a directory and
    // yields no files.
    WriteText(s.dir / "fw.zip.bak", "whatever");
    Store(s.dir / "fw.zip.bak");
    EXPECT_EQ(messages,
              std::vector<std::string>{"The directory does not contain any file or copy failed"});
}

TEST_F(Firmware, EmptyPathAsksForOne) {
    Store("");
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a file name or directory first"});
    EXPECT_FALSE(Exists(card + "/firmware"));
}

TEST_F(Firmware, NoDriveSelectedWritesNothingAnywhere) {
    std::string package = s.dir / "package";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "x");
    // With an empty root the target becomes \firmware with no drive in front. It must not be
    // turned into a path at the root of the host's file system, which the checks below look for.
    Store(package, "");
    EXPECT_EQ(messages, std::vector<std::string>{"Failed to create directory '\\firmware'"});
    EXPECT_FALSE(Exists("/firmware"));
    EXPECT_FALSE(Exists(card + "/firmware"));
}

TEST_F(Firmware, ZipPackageWithCapitalExtensionAndMemberInFolder) {
    std::string zip = s.dir / "FW_2.1.ZIP";
    // Two of the five entries carry a folder in their name, and both are reported as not written.
    // The other three are stored and counted, the empty one included.
    MakeZip(zip, {{"app.bin", std::string(100000, 'a')},
                  {"img/", ""},
                  {"img/logo.bmp", "L"},
                  {"empty.txt", ""},
                  {"LOGO.BMP", "BM"}});
    Store(zip);
    std::string folder = "E:\\firmware\\img\\img/logo.bmp";
    EXPECT_EQ(messages,
              (std::vector<std::string>{"File 'E:\\firmware\\img/' could not be written\n",
                                        "File '" + folder + "' could not be written\n",
                                        "3 files saved to SD card"}));
    EXPECT_EQ(Files(card), (std::vector<std::string>{"firmware/app.bin", "firmware/empty.txt",
                                                     "firmware/img/LOGO.BMP"}));
    // The size is read back because this member is far larger than the others, so a copy that
    // stops early would show here.
    EXPECT_EQ(ReadText(card + "/firmware/app.bin").size(), 100000u);
}

// A package is one unit: a member whose CRC fails refuses the whole package, naming it, and the
// card keeps its old package whole (here: none), also in the order that writes over the old.
TEST_F(Firmware, ACorruptedMemberRefusesTheWholePackage) {
    std::string zip = s.dir / "fw.zip";
    MakeZip(zip,
            {{"a.bin", "first member"}, {"b.bin", std::string(5000, 'b')}, {"c.bin", "third"}});
    // Flip a byte inside b.bin's stored data, so its CRC no longer matches.
    std::vector<uint8_t> bytes = ReadBytes(zip);
    std::string all(bytes.begin(), bytes.end());
    // The first match is the name in the member's local header; the central directory repeats it
    // near the end. MakeZip adds no extra field, so the data starts right after the five letters,
    // and 3 more picks its fourth byte.
    size_t at = all.find("b.bin");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5 + 3] ^= 0x01;
    WriteBytes(zip, bytes);
    fs::create_directories(card + "/firmware");
    // The first member is intact and has the same name as this file, so storing members one by one
    // as they are read would have replaced it before the damage in the second was found.
    WriteText(card + "/firmware/a.bin", "the old first member");
    // Called directly because Store drops the result, and the outcome is part of what is checked
    // here.
    StoreResult result = StoreFirmwarePackage(zip, "E:", s.prompt);
    messages = s.prompt.texts;
    EXPECT_EQ(result.outcome, STORE_FAILED);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("The firmware package is damaged: 'b.bin' could not be read", 0),
              0u)
        << messages[0];
    EXPECT_NE(messages[0].find("Nothing on the SD card was changed."), std::string::npos);
    EXPECT_EQ(Files(card), std::vector<std::string>{"firmware/a.bin"});
    EXPECT_EQ(ReadText(card + "/firmware/a.bin"), "the old first member");
    // The same package read and checked on its own, as a set is before any card.
    s.prompt.texts.clear();
    EXPECT_FALSE(CheckFirmwarePackage(zip, s.prompt));
    EXPECT_EQ(s.prompt.texts, messages);
}

TEST_F(Firmware, EveryMemberFailingShowsNoCount) {
    std::string zip = s.dir / "fw.zip";
    MakeZip(zip, {{"sub/a.bin", "a"}, {"sub/b.bin", "b"}});
    Store(zip);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"File 'E:\\firmware\\sub/a.bin' could not be written\n",
                                        "File 'E:\\firmware\\sub/b.bin' could not be written\n"}));
    // A member that fails twice under one name is told twice.
    MakeZip(zip, {{"sub/a.bin", "a"}, {"sub/a.bin", "again"}});
    // The archive now has two entries of one name, and both failures must be reported, not merged
    // into one.
    messages.clear();
    Store(zip);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"File 'E:\\firmware\\sub/a.bin' could not be written\n",
                                        "File 'E:\\firmware\\sub/a.bin' could not be written\n"}));
}

// A member whose name would leave \\firmware makes the package damaged: none of it is written.
TEST_F(Firmware, MembersLeavingTheFirmwareDirectoryAreNeverWritten) {
    // Five names that lead outside stand before a good one, and the message names the first of
    // them.
    std::string zip = s.dir / "fw.zip";
    MakeZip(zip, {{"../x", "1"},
                  {"/abs", "2"},
                  {"C:\\x", "3"},
                  {"..\\y", "4"},
                  {"ok/../../z", "5"},
                  {"fine.bin", "6"}});
    Store(zip);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "The firmware package cannot be stored: '../x' leads out of \\firmware. Nothing on "
              "the SD card was changed.");
    EXPECT_TRUE(Files(card).empty());
    EXPECT_EQ(Files(s.dir.path()).size(), 1u);  // the archive itself
    // Now one bad name at a time stands behind a good member. The card must still be empty
    // afterwards, so the names are all checked before the first file is written.
    for (const char* name : {"/abs", "C:\\x", "..\\y", "ok/../../z"}) {
        MakeZip(zip, {{"fine.bin", "6"}, {name, "1"}});
        messages.clear();
        Store(zip);
        ASSERT_EQ(messages.size(), 1u) << name;
        EXPECT_NE(messages[0].find(std::string("'") + name + "'"), std::string::npos) << name;
        EXPECT_TRUE(Files(card).empty()) << name;
    }
}

TEST_F(Firmware, MemberNamesUpTo255BytesAreWrittenLongerOnesRefused) {
    std::string zip = s.dir / "fw.zip";
    // 255 bytes is the longest file name that common Linux file systems take, so this pair lies on
    // either side of the limit.
    std::string fits(255, 'f'), tooLong(256, 'n');
    MakeZip(zip, {{fits, "y"}});
    Store(zip);
    EXPECT_EQ(messages, std::vector<std::string>{"1 files saved to SD card"});
    EXPECT_EQ(Files(card), std::vector<std::string>{"firmware/" + fits});
    // A longer name is never cut and written: the package is refused whole.
    MakeZip(zip, {{"other.bin", "y"}, {tooLong, "x"}});
    messages.clear();
    Store(zip);
    ASSERT_EQ(messages.size(), 1u);
    // Only the start of the message is compared, up to the 255th letter of the name.
    EXPECT_EQ(messages[0].rfind("The firmware package is damaged: '" + std::string(255, 'n'), 0),
              0u);
    EXPECT_EQ(Files(card), std::vector<std::string>{"firmware/" + fits});
}

TEST_F(Firmware, UnopenableArchive) {
    WriteText(s.dir / "broken.zip", "not a zip at all");
    Store(s.dir / "broken.zip");
    EXPECT_EQ(messages,
              std::vector<std::string>{"Failed to open '" + (s.dir / "broken.zip") + "'"});
    // Messages are not cleared between the two stores, so the second one is read from the back. A
    // missing archive is told in the same words as one that is no zip.
    Store(s.dir / "missing.zip");
    EXPECT_EQ(messages.back(), "Failed to open '" + (s.dir / "missing.zip") + "'");
}

TEST_F(Firmware, ExistingFilesAreReplaced) {
    fs::create_directories(card + "/firmware");
    WriteText(card + "/firmware/app.bin", "old old old");
    WriteText(card + "/firmware/keep.bin", "stays");
    std::string zip = s.dir / "fw.zip";
    // The new content is shorter than the old, 3 bytes against 11, so a file overwritten in place
    // without being cut would keep an old tail.
    MakeZip(zip, {{"app.bin", "new"}});
    Store(zip);
    EXPECT_EQ(ReadText(card + "/firmware/app.bin"), "new");
    EXPECT_EQ(ReadText(card + "/firmware/keep.bin"), "stays");
}

TEST_F(Firmware, MemberDeclaring3GBIsRefusedWithoutWriting) {
    std::string zip = s.dir / "big.zip";
    MakeZip(zip, {{"small.bin", "fine"}, {"big.bin", "abc"}, {"after.bin", "never"}});
    std::vector<uint8_t> bytes = ReadBytes(zip);
    // Zip headers store numbers low byte first, so 3000000000, which is B2D05E00 in hex, is
    // written as 00 5E D0 B2.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    std::string all(bytes.begin(), bytes.end());
    // The uncompressed size of big.bin in its local header and in the central directory.
    size_t local = all.find("big.bin") - 30, central = all.rfind("big.bin") - 46;
    put32(local + 22, 3000000000u);
    put32(central + 24, 3000000000u);
    WriteBytes(zip, bytes);
    Store(zip);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Out of memory: 'big.bin' of the firmware package could not be held. "
                            "Nothing on the SD card was changed."});
    EXPECT_TRUE(Files(card).empty());
}

TEST_F(Firmware, CardsOwnFirmwareDirectoryIsRefusedAsAPackage) {
    fs::create_directories(card + "/firmware/img");
    WriteText(card + "/firmware/app.bin", "firmware");
    WriteText(card + "/firmware/img/logo.bmp", "logo");
    fs::create_directory_symlink(card + "/firmware", s.dir / "link-to-card-firmware");
    // The same directory is reached as a drive path, a host path, with a trailing slash, through a
    // folder inside it and through a symbolic link. Comparing the text of the paths would miss
    // some of these, and the copy would then have its own source as its target.
    for (std::string package :
         {std::string("E:\\firmware"), card + "/firmware", card + "/firmware/",
          card + "/firmware/img", s.dir / "link-to-card-firmware"}) {
        messages.clear();
        Store(package);
        EXPECT_EQ(messages,
                  std::vector<std::string>{"The package directory '" + package +
                                           "' lies in the SD card's own firmware directory"});
        EXPECT_EQ(ReadText(card + "/firmware/app.bin"), "firmware") << package;
        EXPECT_EQ(ReadText(card + "/firmware/img/logo.bmp"), "logo") << package;
    }
    // Elsewhere on the same card a package is fine.
    fs::create_directories(card + "/new");
    // This replaces the file kept through the refusals above, so the last check shows that the
    // card itself is allowed as a source.
    WriteText(card + "/new/app.bin", "newer");
    messages.clear();
    Store(card + "/new");
    EXPECT_EQ(messages, std::vector<std::string>{"1 files saved to SD card"});
    EXPECT_EQ(ReadText(card + "/firmware/app.bin"), "newer");
}

TEST_F(Firmware, BackslashNamesInAPackageDirectoryNeverLeaveTheFirmwareDirectory) {
    std::string package = s.dir / "package";
    fs::create_directories(package);
    // One ordinary file goes along to show that the refused names do not stop the rest of the
    // package.
    WriteText(package + "/app.bin", "ok");
    for (const char* name :
         {"..\\atroot.bin", "..\\..\\escaped.bin", "\\rooted.bin", "C:\\drive.bin"})
        WriteText(package + "/" + name, "hostile");
    Store(package);
    // The order of the directory is not fixed, so the messages are sorted. Digits sort before
    // capital letters, which puts the count first and the four failures behind it.
    std::sort(messages.begin(), messages.end());
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0], "1 files saved to SD card");
    for (size_t i = 1; i < messages.size(); ++i)
        EXPECT_EQ(messages[i].rfind("Failed to copy '", 0), 0u) << messages[i];
    EXPECT_EQ(Files(card), std::vector<std::string>{"firmware/app.bin"});
    // On Linux a backslash is an ordinary character in a file name, but in a card path it
    // separates folders. These are the places the names would reach if they were simply joined to
    // the target.
    EXPECT_FALSE(Exists(card + "/atroot.bin"));
    EXPECT_FALSE(Exists(s.dir / "escaped.bin"));
    EXPECT_FALSE(Exists("/rooted.bin"));
}

TEST_F(Firmware, OnlyRegularFilesAreCopied) {
    std::string package = s.dir / "package";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "ok");
    ASSERT_EQ(::mkfifo((package + "/pipe.bin").c_str(), 0600),
              0);  // opening it would wait for a writer
    fs::create_symlink(package + "/app.bin", package + "/link.bin");  // a link to a file is a file
    Store(package);
    // The pipe is passed over without a message and without being counted, so the two files are
    // app.bin and the link.
    EXPECT_EQ(messages, std::vector<std::string>{"2 files saved to SD card"});
    EXPECT_EQ(Files(card), (std::vector<std::string>{"firmware/app.bin", "firmware/link.bin"}));
}

TEST_F(Firmware, CopyFailingPartWayLeavesTheOldFileAndNoTemporary) {
    fs::create_directories(card + "/firmware");
    WriteText(card + "/firmware/app.bin", "old firmware");
    std::string package = s.dir / "package";
    fs::create_directories(package);
    WriteText(package + "/app.bin", std::string(3 << 20, 'n'));  // more than one piece of the copy
    // Static variables can be used in a lambda that captures nothing. They are assigned below
    // rather than initialised here, so that the count starts from 0 if the test is repeated in one
    // process.
    static int writes, failure;
    writes = 0;
    failure = EFBIG;
    CardFileCalls().write = [](int fd, const void* data, size_t size) -> ssize_t {
        // The first piece is really written and the second fails, so there is a partly written
        // file to clean up. The calls after that go through again.
        if (++writes == 2) {
            errno = failure;
            return -1;
        }
        return SystemFileCalls().write(fd, data, size);
    };
    Store(package);
    // Set back before the checks, and with EXPECT below no early return can skip it.
    CardFileCalls() = SystemFileCalls();
    // The failed file is named, and since it was the only one the message for an empty result
    // follows in place of a count.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Failed to copy '" + package + "/app.bin' to 'E:\\firmware\\app.bin'",
                            "The directory does not contain any file or copy failed"}));
    EXPECT_EQ(ReadText(card + "/firmware/app.bin"), "old firmware");
    EXPECT_EQ(Files(card), std::vector<std::string>{"firmware/app.bin"});
}

// A file of the package that cannot be read (here one whose every read fails with EIO) is that
// file's failed copy; the card is fine, so the others are stored.
TEST_F(Firmware, AnUnreadableFileOfThePackageFailsAloneAndTheRestIsStored) {
    std::string package = s.dir / "package";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "app");
    // The link leads to the process's own memory, which opens normally but has nothing mapped at
    // address 0, where the first read starts.
    fs::create_symlink("/proc/self/mem", package + "/bad.bin");  // a regular file no read gets
    Store(package);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Failed to copy '" + package + "/bad.bin' to 'E:\\firmware\\bad.bin'",
                            "1 files saved to SD card"}));
    EXPECT_EQ(ReadText(card + "/firmware/app.bin"), "app");
    EXPECT_FALSE(fs::exists(card + "/firmware/bad.bin"));
}

// A card that fills up while the package is staged beside the old one: the staged files go, and
// the package is written file by file over the old one instead, as a store without room does.
TEST_F(Firmware, RunningOutOfRoomWhileStagingStoresFileByFile) {
    fs::create_directories(card + "/firmware");
    WriteText(card + "/firmware/app.bin", "old firmware");
    std::string package = s.dir / "package";
    fs::create_directories(package);
    WriteText(package + "/app.bin", std::string(3 << 20, 'n'));
    static int writes;
    writes = 0;
    CardFileCalls().write = [](int fd, const void* data, size_t size) -> ssize_t {
        // Only the second write reports a full card. The staged copy is given up there, and the
        // writes of the second attempt, file by file, succeed.
        if (++writes == 2) {
            errno = ENOSPC;
            return -1;
        }
        return SystemFileCalls().write(fd, data, size);
    };
    Store(package);
    CardFileCalls() = SystemFileCalls();
    EXPECT_EQ(messages, std::vector<std::string>{"1 files saved to SD card"});
    EXPECT_EQ(fs::file_size(card + "/firmware/app.bin"), 3u << 20);
    // The single name shows that the partly staged copy was removed and the new file stands in the
    // old one's place.
    EXPECT_EQ(Files(card), std::vector<std::string>{"firmware/app.bin"});
}

TEST_F(Firmware, MessagesCarryLongPathsWhole) {
    // Each folder name has 200 characters, below the limit for one name, while the whole path is
    // over 1000. The message must quote it uncut.
    std::string package = s.dir.path() + "/" + std::string(200, 'p') + "/" + std::string(200, 'q') +
                          "/" + std::string(200, 'r') + "/" + std::string(200, 's') + "/" +
                          std::string(200, 't') + "/fw.zip";  // over 1024 characters
    Store(package);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to open '" + package + "'");
}

TEST(MemberNames, Confinement) {
    struct {
        const char* name;
        bool ok;
    } cases[] = {{"app.bin", true}, {"img/logo.bmp", true}, {"a..b", true},   {"..", false},
                 {"../x", false},   {"a/../b", false},      {"..\\x", false}, {"/abs", false},
                 {"\\abs", false},  {"C:\\x", false},       {"c:x", false},   {"", false}};
    for (const auto& c : cases) EXPECT_EQ(MemberNameIsConfined(c.name), c.ok) << c.name;
}

}  // namespace

// A cancel in the progress stops after the current file; what was stored stays and is counted.
// A cancel stops after the current file and leaves the card's firmware as it was: the files
// staged so far are removed, and the message says nothing changed.
TEST_F(Firmware, CancelLeavesTheCardsFirmwareAsItWas) {
    std::string zip = s.dir / "fw.zip";
    MakeZip(zip, {{"a.bin", "A"}, {"b.bin", "B"}, {"c.bin", "C"}, {"d.bin", "D"}});
    std::string dir = s.dir / "package";
    fs::create_directories(dir);
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) WriteText(dir + "/" + name, name);
    // Step 2 falls in the first half of the eight steps, while files are still being staged, so
    // nothing of the old firmware has been replaced yet.
    s.progress.cancelAtStep = 2;
    for (const std::string& package : {zip, dir}) {
        // The directory is built afresh so that the second package meets the same old file as the
        // first.
        fs::remove_all(card + "/firmware");
        fs::create_directories(card + "/firmware");
        WriteText(card + "/firmware/a.bin", "old");
        messages.clear();
        Store(package);
        EXPECT_EQ(messages,
                  (std::vector<std::string>{"Cancelled: nothing on the SD card was changed"}))
            << package;
        EXPECT_EQ(Files(card), (std::vector<std::string>{"firmware/a.bin"})) << package;
        EXPECT_EQ(ReadText(card + "/firmware/a.bin"), "old") << package;
    }
    // One entry for the archive and one for the directory: both kinds report the same label and
    // total, and the progress is ended after a cancel too.
    ASSERT_EQ(s.progress.work.size(), 2u);
    for (const auto& work : s.progress.work) {
        EXPECT_EQ(work.label, "Storing firmware package...");
        EXPECT_EQ(work.total, 8u);  // four files staged, then four read back
        EXPECT_TRUE(work.ended);
    }
}
