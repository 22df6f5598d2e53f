/*
 * Runs the stores and loads against a card that is full, nearly full, too small or gone, and
 * checks both the messages shown and the files left behind. The fixture mounts a small tmpfs, has
 * the drive lookup give it a letter and chooses that letter in the workbench. Each test then
 * clicks page buttons or calls the store functions directly. Outcomes are read twice: as texts
 * collected by the prompt, and as files under the mount path. The last test uses a plain directory
 * as its card, so it runs without root.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <zip.h>

#include <FreeImage.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "card/drive_tracking.h"
#include "card/volume_drives.h"
#include "device/card_poll.h"
#include "firmware/firmware_deployment.h"
#include "pages/labels_page.h"
#include "pages/parameter_page.h"
#include "params/parameter_set.h"
#include "resources/dialog_tables.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/page_fixture.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

class RealCard : public ::testing::Test {
protected:
    // A skip or a failed assertion in here also keeps the test body from running, so the tests can
    // rely on a mounted card and a drive letter that is not empty.
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "not root: the tests on a mounted card volume are skipped";
        card = std::make_unique<TmpfsCard>("256k");
        if (!card->mounted())
            GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here; skipped";
        services().drives = &drives;
        drive = card->Drive(drives);
        ASSERT_FALSE(drive.empty());
        bench.drive.Choose(drive);
    }
    // Takes the messages out as it returns them, so each call yields only those shown since the
    // last one. Calling it for nothing but that effect discards earlier messages.
    std::vector<std::string> Messages() {
        std::vector<std::string> m = s.prompt.texts;
        s.prompt.texts.clear();
        return m;
    }
    // Looks for fragments of the success wordings, so a text such as "8 files saved to SD card"
    // counts whatever its number. The search is case-sensitive.
    static bool AnySuccess(const std::vector<std::string>& messages) {
        for (const std::string& m : messages)
            if (m.find("successfully") != std::string::npos ||
                m.find("files saved") != std::string::npos ||
                m.find("Saved slideshow") != std::string::npos)
                return true;
        return false;
    }
    TestServices s;
    Workbench bench;
    // Built from the settings in s, so s has to stay declared above it.
    VolumeDrives drives{s.settings};
    std::unique_ptr<TmpfsCard> card;
    std::string drive;
};

TEST_F(RealCard, MountedVolumeIsFoundAndWritten) {
    ClickOn<CLabelsPage>(bench, LabelsIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts.back(), "Labels written successfully");
    // Looked up by mount path, not by drive letter, which shows that the letter really leads to
    // the mounted volume.
    EXPECT_EQ(fs::file_size(card->path() + "/labels.dat"), 244u);
}

TEST_F(RealCard, FullCardEndsEveryStoreInItsFailureMessage) {
    std::string package = s.dir / "fw.zip";
    zipFile zip = zipOpen(package.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "app.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
    std::string data(20000, 'a');
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    bench.slides.Append(MakeDisplayText("/home/t/a.jpg"),
                        OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    // Made before the card is filled, so that the folder is already there when the slideshow is
    // stored. No firmware folder is made, which is why two messages are accepted for the firmware
    // below.
    fs::create_directories(card->path() + "/pictures");
    card->Fill();

    ClickOn<CLabelsPage>(bench, LabelsIds::StoreOnCard);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not write to SD card!"});
    ClickOn<CParameterPage>(bench, ParameterIds::StoreOnCard);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not write to SD card!"});

    EXPECT_FALSE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    std::vector<std::string> slideshow = Messages();
    EXPECT_FALSE(AnySuccess(slideshow));
    // A store that cannot fit is refused before anything is written, saying how much it needs.
    ASSERT_EQ(slideshow.size(), 1u);
    // rfind with position 0 tests for a prefix, since the free amount that follows can vary. One
    // 240 x 320 picture at 3 bytes a pixel is 230400 bytes plus a 54-byte header, about 0.22 MB,
    // shown as 0.2.
    EXPECT_EQ(slideshow[0].rfind("Not enough room on the SD card: the slideshow needs 0.2\u00a0MB; "
                                 "free and taken by the old slideshow: ",
                                 0),
              0u)
        << slideshow[0];

    StoreFirmwarePackage(package, drive, s.prompt);
    std::vector<std::string> firmware = Messages();
    EXPECT_FALSE(AnySuccess(firmware));
    ASSERT_EQ(firmware.size(), 1u);
    EXPECT_TRUE(
        firmware[0].rfind("Not enough room on the SD card: the firmware package needs ", 0) == 0 ||
        firmware[0].rfind("Failed to create directory", 0) == 0)
        << firmware[0];
}

// Every file a store would replace is still the old one after a full card stopped the store,
// and no temporary file is left where the dispenser looks.
TEST_F(RealCard, FullCardPartWayLeavesThePreviousFilesWhole) {
    fs::create_directories(card->path() + "/firmware/img");
    fs::create_directories(card->path() + "/pictures");
    const std::vector<std::pair<std::string, std::string>> old = {
        {"labels.dat", "old labels"},
        {"velparam.dat", "old parameters"},
        {"firmware/app.bin", "old firmware"},
        {"pictures/slidshow.txt", "Time=5\r\nold\r\n"}};
    // The old files must go on before Fill() takes the remaining room.
    for (const auto& [name, text] : old) WriteText(card->path() + "/" + name, text);
    std::string package = s.dir / "fw.zip";
    zipFile zip = zipOpen(package.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "app.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
    // A run of one letter deflates to a tiny archive, but the message expected below speaks of 0.1
    // MB. That fits the 65536 unpacked bytes (about 0.06 MB, rounded), not the size of the zip.
    std::string data(64 * 1024, 'n');
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    bench.slides.Append(MakeDisplayText("/home/t/a.jpg"),
                        OwnedPicture(FreeImage_Allocate(240, 320, 24)));

    card->Fill();
    ClickOn<CLabelsPage>(bench, LabelsIds::StoreOnCard);
    ClickOn<CParameterPage>(bench, ParameterIds::StoreOnCard);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Could not write to SD card!",
                                                    "Could not write to SD card!"}));

    card->Free(16 * 1024);  // room for the start of the firmware file and of the picture only
    StoreFirmwarePackage(package, drive, s.prompt);
    std::vector<std::string> firmware = Messages();
    ASSERT_EQ(firmware.size(), 1u);
    EXPECT_EQ(firmware[0].rfind(
                  "Not enough room on the SD card: the firmware package needs 0.1\u00a0MB; ", 0),
              0u)
        << firmware[0];
    EXPECT_FALSE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_FALSE(AnySuccess(Messages()));

    for (const auto& [name, text] : old) {
        // The play list has two acceptable outcomes and is checked separately below; the other
        // files must match their old text exactly.
        if (name == "pictures/slidshow.txt") continue;
        EXPECT_EQ(ReadText(card->path() + "/" + name), text) << name;
    }
    // The play list may be the old one or a new one listing no picture, but whole either way.
    std::string playList = ReadText(card->path() + "/pictures/slidshow.txt");
    // "Time=5" alone is a list without entries, which agrees with the check that no pict0000.bmp
    // is there.
    EXPECT_TRUE(playList == "Time=5\r\nold\r\n" || playList == "Time=5\r\n") << playList;
    EXPECT_FALSE(Exists(card->path() + "/pictures/pict0000.bmp"));
    for (const auto& e : fs::recursive_directory_iterator(card->path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// A card too small to hold the old and the new slideshow side by side: the save writes in place
// (old pictures deleted first), so that it still fits.
TEST_F(RealCard, SlideshowWithoutRoomBesideTheOldOneIsWrittenInPlace) {
    // One picture file of 230454 bytes leaves less than 32 kB of the card's 262144, so a second
    // cannot lie beside it.
    bench.slides.Append(MakeDisplayText("old.jpg"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    ASSERT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    bench.slides.Clear();
    // A new bitmap is all zero bytes and inverting makes them 0xFF. Old and new picture share file
    // name and size, so the last byte read at the end tells which one is on the card.
    FIBITMAP* white = FreeImage_Allocate(240, 320, 24);
    FreeImage_Invert(white);
    bench.slides.Append(MakeDisplayText("new.jpg"), OwnedPicture(white));
    // Drops the first save's message, so that the comparison below sees only the second save.
    Messages();
    EXPECT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Saved slideshow to '" + drive + "\\pictures\\'"});
    EXPECT_EQ(ReadText(card->path() + "/pictures/slidshow.txt"),
              "Time=5\r\npict0000.bmp[new.jpg]\r\n");
    EXPECT_EQ(ReadBytes(card->path() + "/pictures/pict0000.bmp").back(), 0xFF);
}

TEST_F(RealCard, CardPulledBetweenSteps) {
    // The letter was chosen while the card was mounted and stays chosen, so the stores below run
    // against a volume that has gone.
    card->Unmount();
    ClickOn<CLabelsPage>(bench, LabelsIds::StoreOnCard);
    ClickOn<CLabelsPage>(bench, LabelsIds::LoadFromCard);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Could not write to SD card!", "Could not read file!"}));
    EXPECT_FALSE(Exists(card->path() + "/labels.dat"));  // nothing landed in the bare mount point
    // This package path was never created, yet the message expected is about the folder on the
    // card: that failure is the one reported.
    StoreFirmwarePackage(s.dir / "none", drive, s.prompt);
    std::vector<std::string> firmware = Messages();
    EXPECT_EQ(firmware,
              std::vector<std::string>{"Failed to create directory '" + drive + "\\firmware'"});
    EXPECT_EQ(drives.RootOf(drive[0]), "");  // no other volume moves into the pulled card's letter
    // The poll returns a set of flags; masking checks the lost-drive flag alone and ignores the
    // others.
    EXPECT_EQ(PollCardDrive(bench.drive, bench.deviceBlock, bench.summary) & PollDriveLost,
              static_cast<unsigned>(PollDriveLost));
}

// Not root-only: a card directory that vanished (a reader that dropped its volume).
TEST(VanishedCard, StoresAndLoadsReportTheirFailures) {
    TestServices s;
    Workbench bench;
    std::string root = s.AddCard('E');
    bench.drive.Choose("E:");
    // Removes the directory behind E: while the workbench still has that drive chosen.
    fs::remove_all(root);
    ClickOn<CParameterPage>(bench, ParameterIds::StoreOnCard);
    ClickOn<CParameterPage>(bench, ParameterIds::LoadFromCard);
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"Could not write to SD card!", "Could not read file!"}));
    bench.slides.Append(MakeDisplayText("x"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    s.prompt.texts.clear();
    EXPECT_FALSE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    // The message names the folder by its drive letter, not by the directory that stands behind
    // it.
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Failed to create directory 'E:\\pictures'"});
    // No store may bring the card's root back by creating missing parent folders, or files would
    // land on the PC's own disk.
    EXPECT_FALSE(Exists(root));
}

}  // namespace
