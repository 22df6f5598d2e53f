// Stores onto real block-device cards, as root: one that takes every write and keeps none (an
// ext4 image on a loop device over a FUSE file system of the test's own), an honest one whose
// device statistics show the read-back, and small cards with large clusters where the staged
// stores must do no worse than writing file by file would.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <FreeImage.h>

#include <filesystem>

#include "card/volume_drives.h"
#include "device/card_poll.h"
#include "firmware/firmware_deployment.h"
#include "pages/labels_page.h"
#include "pages/parameter_page.h"
#include "resources/dialog_tables.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/loop_card.h"
#include "support/page_fixture.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

// A picture unlike every other one of the test: each slide is `shade` plus its number.
FIBITMAP* Picture(int shade) {
    FIBITMAP* p = FreeImage_Allocate(240, 320, 24);
    for (unsigned y = 0; y < 320; ++y) {
        BYTE* line = FreeImage_GetScanLine(p, static_cast<int>(y));
        for (unsigned x = 0; x < 240 * 3; ++x) line[x] = static_cast<BYTE>(shade + x + y);
    }
    return p;
}

void MakePackage(const std::string& dir, int files, size_t size, char fill) {
    fs::create_directories(dir);
    for (int i = 0; i < files; ++i)
        WriteText(dir + "/part" + std::to_string(i) + ".bin", std::string(size, fill));
}

bool IsSuccess(const std::string& m) {
    return m.find("successfully") != std::string::npos ||
           m.find("files saved") != std::string::npos ||
           m.find("Saved slideshow") != std::string::npos;
}

class BlockCard : public ::testing::Test {
protected:
    void Use(LoopCard& card) {
        services().drives = &drives;
        drive = card.Drive(drives);
        ASSERT_FALSE(drive.empty());
        bench.drive.Choose(drive);
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> m = s.prompt.texts;
        s.prompt.texts.clear();
        return m;
    }
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: the tests on block-device cards are skipped";
    }
    TestServices s;
    Workbench bench;
    VolumeDrives drives{s.settings};
    std::string drive;
};

TEST_F(BlockCard, ACardThatKeepsNothingIsNeverReportedAsSaved) {
    LoopCard card(LoopCard::Format::Ext4, 48 << 20, /*lying=*/true);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    Use(card);
    fs::create_directories(card.path() + "/pictures");
    WriteText(card.path() + "/pictures/slidshow.txt", "Time=5\r\nold\r\n");
    WriteText(card.path() + "/labels.dat", "old labels");
    ::sync();
    card.Forget();
    for (int i = 0; i < 3; ++i)
        bench.slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(Picture(i)));
    std::string package = s.dir / "fw";
    MakePackage(package, 4, 100000, 'f');

    ClickOn<CLabelsPage>(bench, LabelsIds::StoreOnCard);
    ClickOn<CParameterPage>(bench, ParameterIds::StoreOnCard);
    SaveSlideshowToCard(bench.slides, bench.drive, s.prompt);
    StoreFirmwarePackage(package, drive, s.prompt);
    std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 4u);
    for (const std::string& m : messages) {
        EXPECT_FALSE(IsSuccess(m)) << m;
        EXPECT_EQ(m.rfind("The SD card did not keep what was written", 0), 0u) << m;
    }
    EXPECT_NE(messages[0].find(drive + "\\labels.dat"), std::string::npos);
    EXPECT_NE(messages[1].find(drive + "\\velparam.dat"), std::string::npos);
    EXPECT_NE(messages[2].find("4 files"), std::string::npos) << messages[2];
    EXPECT_NE(messages[3].find("4 files"), std::string::npos) << messages[3];
    // What the program sees of the card is what it had before the stores.
    EXPECT_EQ(ReadText(card.path() + "/labels.dat"), "old labels");
    EXPECT_EQ(ReadText(card.path() + "/pictures/slidshow.txt"), "Time=5\r\nold\r\n");
    EXPECT_FALSE(Exists(card.path() + "/velparam.dat"));
    EXPECT_FALSE(Exists(card.path() + "/pictures/pict0000.bmp"));
    EXPECT_FALSE(Exists(card.path() + "/firmware/part0.bin"));
}

TEST_F(BlockCard, AnHonestCardIsReadBackFromItsDevice) {
    LoopCard card(LoopCard::Format::Ext4, 64 << 20);
    if (!card.ready()) GTEST_SKIP() << "no loop device here; skipped";
    Use(card);
    for (int i = 0; i < 10; ++i)
        bench.slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(Picture(i)));
    std::string package = s.dir / "fw";
    MakePackage(package, 8, 1 << 20, 'g');
    unsigned long long before = card.SectorsRead();
    EXPECT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    StoreFirmwarePackage(package, drive, s.prompt);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Saved slideshow to '" + drive + "\\pictures\\'",
                                        "8 files saved to SD card"}));
    unsigned long long stored = 10 * 230454ull + (8ull << 20);
    EXPECT_GE((card.SectorsRead() - before) * 512, stored);
}

// Small cards: each store ends with the new set whole where writing file by file over the old
// set would have fitted, or with the old set whole and one message where nothing would.
struct SmallCard {
    const char* name;
    LoopCard::Format format;
    long long size;
    int oldSlides, newSlides;
    bool fits;
};

class SmallCards : public BlockCard, public ::testing::WithParamInterface<SmallCard> {};

TEST_P(SmallCards, SlideshowEndsWholeOldOrWholeNew) {
    const SmallCard& c = GetParam();
    LoopCard card(c.format, c.size);
    if (!card.ready()) GTEST_SKIP() << "no loop device or mkfs here; skipped";
    Use(card);
    for (int i = 0; i < c.oldSlides; ++i)
        bench.slides.Append(MakeDisplayText("old.jpg"), OwnedPicture(Picture(i)));
    ASSERT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt)) << s.prompt.texts.back();
    std::string oldList = ReadText(card.path() + "/pictures/slidshow.txt");
    bench.slides.Clear();
    for (int i = 0; i < c.newSlides; ++i)
        bench.slides.Append(MakeDisplayText("new.jpg"), OwnedPicture(Picture(100 + i)));
    Messages();
    bool saved = SaveSlideshowToCard(bench.slides, bench.drive, s.prompt).Stored();
    std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(saved, c.fits) << messages[0];
    std::string list = ReadText(card.path() + "/pictures/slidshow.txt");
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(card.path() + "/pictures"))
        pictures += e.path().extension() == ".bmp";
    if (c.fits) {
        EXPECT_EQ(messages[0], "Saved slideshow to '" + drive + "\\pictures\\'");
        EXPECT_EQ(pictures, c.newSlides);
        EXPECT_NE(list.find(PictureFileName(static_cast<unsigned>(c.newSlides - 1)) + "[new.jpg]"),
                  std::string::npos);
    } else {
        EXPECT_EQ(messages[0].rfind("Not enough room on the SD card", 0), 0u) << messages[0];
        EXPECT_EQ(list, oldList);
        EXPECT_EQ(pictures, c.oldSlides);
    }
}

TEST_P(SmallCards, FirmwareEndsWholeOldOrWholeNew) {
    const SmallCard& c = GetParam();
    LoopCard card(c.format, c.size);
    if (!card.ready()) GTEST_SKIP() << "no loop device or mkfs here; skipped";
    Use(card);
    // Packages of as many files as slides, each the size of a picture.
    std::string oldPackage = s.dir / "old", newPackage = s.dir / "new";
    MakePackage(oldPackage, c.oldSlides, 230454, 'o');
    MakePackage(newPackage, c.newSlides, 230454, 'n');
    StoreFirmwarePackage(oldPackage, drive, s.prompt);
    ASSERT_EQ(Messages().back(), std::to_string(c.oldSlides) + " files saved to SD card");
    StoreFirmwarePackage(newPackage, drive, s.prompt);
    std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    int newFiles = 0, oldFiles = 0;
    for (const auto& e : fs::directory_iterator(card.path() + "/firmware")) {
        if (!e.is_regular_file()) continue;
        std::string text = ReadText(e.path().string());
        ASSERT_EQ(text.size(), 230454u) << e.path();
        (text[0] == 'n' ? newFiles : oldFiles)++;
    }
    if (c.fits) {
        EXPECT_EQ(messages[0], std::to_string(c.newSlides) + " files saved to SD card");
        EXPECT_EQ(newFiles, c.newSlides);
        EXPECT_EQ(oldFiles, std::max(0, c.oldSlides - c.newSlides));  // others of the old stay
    } else {
        EXPECT_EQ(messages[0].rfind("Not enough room on the SD card", 0), 0u) << messages[0];
        EXPECT_EQ(newFiles, 0);
        EXPECT_EQ(oldFiles, c.oldSlides);
    }
}

// Pictures (and package files) of 230454 bytes take 256 kB on the card of 32 kB clusters, whose
// 6.5 MB free hold 25 of them, though its file system tells of 1 kB units only; a 4 MB tmpfs
// holds 17.
INSTANTIATE_TEST_SUITE_P(
    Cards, SmallCards,
    ::testing::Values(
        SmallCard{"RoomBesideTheOld", LoopCard::Format::Ext4Clusters32k, 8 << 20, 4, 5, true},
        SmallCard{"TooLittleRoomFoundWhileStaging", LoopCard::Format::Ext4Clusters32k, 8 << 20, 12,
                  14, true},
        SmallCard{"RoomOnlyInPlace", LoopCard::Format::Ext4Clusters32k, 8 << 20, 14, 16, true},
        SmallCard{"NoRoomAtAll", LoopCard::Format::Ext4Clusters32k, 8 << 20, 8, 30, false},
        SmallCard{"TmpfsInPlace", LoopCard::Format::Tmpfs, 4 << 20, 8, 10, true},
        SmallCard{"TmpfsNoRoomAtAll", LoopCard::Format::Tmpfs, 4 << 20, 8, 18, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
