// Cards whose file systems behave as some card drivers and FAT do: a driver that loses a
// folder's files when the folder is renamed, names that compare without regard to case, an old
// file that cannot be read. Every store either ends whole on the card or says it failed; none
// says "saved" over an empty folder, and the old files a store does not replace stay as they
// were (links as links, with their times).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <FreeImage.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cardstore/file_calls.h"
#include "firmware/firmware_deployment.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/page_fixture.h"
#include "support/passthrough_card.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) names.insert(e.path().filename());
    return names;
}

SlideList TwoSlides() {
    SlideList slides;
    for (const char* name : {"a.jpg", "b.jpg"})
        slides.Append(MakeDisplayText(name), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    return slides;
}

void MakeZip(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& members) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : members) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The card of the test, with the quirks asked for, as drive E:; `backing` is the folder that
// holds what the card keeps, looked at past the card's driver.
struct QuirkyCard {
    TestServices s;
    PassThroughCard card;
    std::string backing;
    explicit QuirkyCard(const std::vector<std::string>& quirks)
        : card(s.dir / "card", quirks), backing(s.dir / "card/backing") {
        if (card.ready()) s.drives.roots['E'] = card.path();
    }
};

#define SKIP_WITHOUT_FUSE(c)                                                         \
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting a FUSE card is skipped"; \
    if (!(c).card.ready()) GTEST_SKIP() << "no FUSE or python3-fusepy here; skipped"

// A driver that loses a renamed folder's files: the slideshow and the firmware package are
// switched in file by file, and the card holds the new set whole with the old files it did not
// replace.
TEST(QuirkyCards, AFolderRenameThatLosesFilesIsFoundAndTheStoreEndsWhole) {
    QuirkyCard c({"--loses-renamed-folders"});
    SKIP_WITHOUT_FUSE(c);
    // The driver does lose a renamed folder's files.
    fs::create_directories(c.card.path() + "/probe-a");
    WriteText(c.card.path() + "/probe-a/f", "x");
    fs::rename(c.card.path() + "/probe-a", c.card.path() + "/probe-b");
    ASSERT_TRUE(NamesIn(c.backing + "/probe-b").empty());
    fs::remove_all(c.card.path() + "/probe-b");

    // An old slideshow of three pictures and a note of the technician's; an old package.
    fs::create_directories(c.card.path() + "/pictures");
    for (const char* old : {"pict0000.bmp", "pict0001.bmp", "pict0002.bmp"})
        WriteText(c.card.path() + "/pictures/" + old, "old picture");
    WriteText(c.card.path() + "/pictures/slidshow.txt", "Time=5\r\n");
    WriteText(c.card.path() + "/pictures/notes.txt", "keep me");
    fs::create_directories(c.card.path() + "/firmware/img");
    WriteText(c.card.path() + "/firmware/old.bin", "old firmware");
    std::string zip = c.s.dir / "fw.zip";
    MakeZip(zip, {{"app.bin", std::string(5000, 'a')}, {"logo.bmp", "BMlogo"}});

    StoreResult slideshow = SaveSlideshowOnCard(TwoSlides(), "E:", c.s.prompt);
    StoreResult firmware = StoreFirmwarePackage(zip, "E:", c.s.prompt);

    EXPECT_EQ(slideshow.outcome, STORE_OK);
    EXPECT_EQ(firmware.outcome, STORE_OK);
    EXPECT_EQ(c.s.prompt.texts, (std::vector<std::string>{"Saved slideshow to 'E:\\pictures\\'",
                                                          "2 files saved to SD card"}));
    EXPECT_EQ(NamesIn(c.backing + "/pictures"),
              (std::set<std::string>{"pict0000.bmp", "pict0001.bmp", "slidshow.txt", "notes.txt"}));
    EXPECT_EQ(ReadText(c.backing + "/pictures/notes.txt"), "keep me");
    EXPECT_EQ(ReadText(c.backing + "/pictures/slidshow.txt").substr(0, 8), "Time=5\r\n");
    EXPECT_GT(fs::file_size(c.backing + "/pictures/pict0001.bmp"), 200000u);
    EXPECT_EQ(NamesIn(c.backing + "/firmware"),
              (std::set<std::string>{"app.bin", "old.bin", "img"}));
    EXPECT_EQ(ReadText(c.backing + "/firmware/app.bin"), std::string(5000, 'a'));
    EXPECT_EQ(ReadText(c.backing + "/firmware/img/logo.bmp"), "BMlogo");
    // Nothing of the store is left behind in the card's root.
    EXPECT_EQ(NamesIn(c.backing), (std::set<std::string>{"pictures", "firmware"}));
    // What the stores name is what they stored.
    ASSERT_EQ(firmware.files.size(), 2u);
    EXPECT_EQ(firmware.files[0].path, "E:\\firmware\\app.bin");
    EXPECT_EQ(firmware.files[0].size, 5000u);
    EXPECT_EQ(slideshow.files.size(), 3u);
}

// A switch that the probe did not foresee: the folder at its name lacks the files after the
// exchange. The store says the card lost them (exit 2), never "saved", and the old folder is
// put back.
TEST(QuirkyCards, AFolderThatLacksItsFilesAfterTheSwitchIsNeverSaved) {
    TestServices s;
    std::string root = s.AddCard('E');
    fs::create_directories(root + "/pictures");
    WriteText(root + "/pictures/pict0000.bmp", "old picture");
    WriteText(root + "/pictures/slidshow.txt", "Time=5\r\npict0000.bmp[old]\r\n");
    // The first exchange takes place, then the card drops the files of the folder now at the
    // name.
    static bool dropped;
    dropped = false;
    CardFileCalls().exchange = [](const CardSession& s, const char* a, const char* b) {
        int done = SystemFileCalls().exchange(s, a, b);
        if (done == 0 && !dropped && std::string(b).ends_with("/pictures") && (dropped = true))
            for (const auto& e : fs::directory_iterator(b)) fs::remove(e.path());
        return done;
    };
    StoreResult result = SaveSlideshowOnCard(TwoSlides(), "E:", s.prompt);
    CardFileCalls() = SystemFileCalls();

    EXPECT_EQ(result.outcome, STORE_NOT_KEPT);
    EXPECT_EQ(ExitCodeOf(result.outcome), 2);
    ASSERT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_EQ(
        s.prompt.texts[0],
        "The SD card lost files when their folder was put in place ('E:\\pictures\\pict0000.bmp', "
        "'E:\\pictures\\pict0001.bmp', 'E:\\pictures\\slidshow.txt'): they are not at their "
        "names.\nThe SD card may be failing; store onto it again or use another card.");
    // The old folder is back at its name (the card dropped the new one's files, not the old's).
    EXPECT_EQ(NamesIn(root + "/pictures"), (std::set<std::string>{"pict0000.bmp", "slidshow.txt"}));
    EXPECT_EQ(ReadText(root + "/pictures/pict0000.bmp"), "old picture");
    EXPECT_EQ(NamesIn(root), (std::set<std::string>{"pictures"}));
}

// A card that does not tell cases apart: APP.BIN then app.bin in one package is one file with
// the second member's bytes, and the count is 2, as for any two members.
TEST(QuirkyCards, ACaseFoldingCardTakesTheLaterOfTwoNamesThatDifferInCase) {
    QuirkyCard c({"--folds-case"});
    SKIP_WITHOUT_FUSE(c);
    fs::create_directories(c.card.path() + "/firmware/img");
    WriteText(c.card.path() + "/firmware/Other.TXT", "old");
    ASSERT_EQ(ReadText(c.card.path() + "/FIRMWARE/other.txt"), "old");  // the card folds case
    std::string zip = c.s.dir / "fw.zip";
    MakeZip(zip, {{"APP.BIN", std::string(3000, 'A')},
                  {"app.bin", std::string(2000, 'b')},
                  {"OTHER.txt", "new"}});

    StoreResult result = StoreFirmwarePackage(zip, "E:", c.s.prompt);
    EXPECT_EQ(result.outcome, STORE_OK);
    EXPECT_EQ(c.s.prompt.texts, std::vector<std::string>{"3 files saved to SD card"});
    std::set<std::string> names = NamesIn(c.backing + "/firmware");
    EXPECT_EQ(names.size(), 3u) << ::testing::PrintToString(names);  // one bin, one txt, img
    EXPECT_EQ(ReadText(c.card.path() + "/firmware/app.bin"), std::string(2000, 'b'));
    EXPECT_EQ(ReadText(c.card.path() + "/firmware/other.txt"), "new");
}

// An old file that cannot be read, in a folder the store replaces: the store succeeds, and the
// file stays where it is with its bytes.
TEST(QuirkyCards, AnUnreadableOldFileNeitherFailsTheStoreNorGoes) {
    QuirkyCard c({"--unreadable=broken"});
    SKIP_WITHOUT_FUSE(c);
    fs::create_directories(c.card.path() + "/pictures");
    fs::create_directories(c.card.path() + "/firmware/img");
    WriteText(c.card.path() + "/pictures/pict0005.bmp", "old picture");
    WriteText(c.card.path() + "/pictures/broken-notes.txt", "unreadable note");
    WriteText(c.card.path() + "/firmware/broken.bin", "unreadable firmware");
    std::string package = c.s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "new firmware");

    EXPECT_EQ(SaveSlideshowOnCard(TwoSlides(), "E:", c.s.prompt).outcome, STORE_OK);
    EXPECT_EQ(StoreFirmwarePackage(package, "E:", c.s.prompt).outcome, STORE_OK);
    EXPECT_EQ(c.s.prompt.texts, (std::vector<std::string>{"Saved slideshow to 'E:\\pictures\\'",
                                                          "1 files saved to SD card"}));
    EXPECT_EQ(ReadText(c.backing + "/pictures/broken-notes.txt"), "unreadable note");
    EXPECT_EQ(ReadText(c.backing + "/firmware/broken.bin"), "unreadable firmware");
    EXPECT_EQ(ReadText(c.backing + "/firmware/app.bin"), "new firmware");
    // The old slideshow's picture that the new one does not hold goes, as it would have.
    EXPECT_EQ(NamesIn(c.backing + "/pictures"),
              (std::set<std::string>{"pict0000.bmp", "pict0001.bmp", "slidshow.txt",
                                     "broken-notes.txt"}));
}

// The old files a store carries into the new folder keep their links and their times.
TEST(QuirkyCards, CarriedFilesKeepTheirLinksAndTimes) {
    TestServices s;
    std::string root = s.AddCard('E');
    fs::create_directories(root + "/pictures");
    fs::create_directories(root + "/firmware/img");
    fs::create_directories(root + "/docs");
    WriteText(root + "/docs/manual.pdf", "manual");
    for (const std::string folder : {"/pictures", "/firmware"}) {
        WriteText(root + folder + "/notes.txt", "note");
        fs::create_symlink("../docs/manual.pdf", root + folder + "/manual.pdf");
        struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (root + folder + "/notes.txt").c_str(), times, 0), 0);
        ::chmod((root + folder + "/notes.txt").c_str(), 0600);
    }
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "new firmware");

    EXPECT_EQ(SaveSlideshowOnCard(TwoSlides(), "E:", s.prompt).outcome, STORE_OK);
    EXPECT_EQ(StoreFirmwarePackage(package, "E:", s.prompt).outcome, STORE_OK);
    for (const std::string folder : {"/pictures", "/firmware"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(fs::is_symlink(root + folder + "/manual.pdf"));
        EXPECT_EQ(fs::read_symlink(root + folder + "/manual.pdf"), "../docs/manual.pdf");
        struct stat st {};
        ASSERT_EQ(::stat((root + folder + "/notes.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadText(root + folder + "/notes.txt"), "note");
    }
}

}  // namespace
