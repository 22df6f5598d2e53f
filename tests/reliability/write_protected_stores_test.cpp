// Stores onto a write-protected card are refused before anything is written, with one message;
// a card that turns read-only in the middle of a store says the same; a folder the program may
// not write into gets the one documented message.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <FreeImage.h>

#include <filesystem>

#include "card/volume_drives.h"
#include "cardstore/file_calls.h"
#include "cardstore/write_protection.h"
#include "firmware/firmware_deployment.h"
#include "pages/labels_page.h"
#include "pages/parameter_page.h"
#include "resources/dialog_tables.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "stores/store_texts.h"
#include "support/file_call_seam.h"
#include "support/page_fixture.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

// Every store of the four pages onto the chosen drive, each with its messages.
std::vector<std::vector<std::string>> StoreEverything(Workbench& bench, TestServices& s,
                                                      const std::string& package) {
    std::vector<std::vector<std::string>> all;
    auto take = [&] {
        all.push_back(s.prompt.texts);
        s.prompt.texts.clear();
    };
    s.prompt.texts.clear();
    ClickOn<CLabelsPage>(bench, LabelsIds::StoreOnCard);
    take();
    ClickOn<CParameterPage>(bench, ParameterIds::StoreOnCard);
    take();
    SaveSlideshowToCard(bench.slides, bench.drive, s.prompt);
    take();
    StoreFirmwarePackage(package, bench.drive.SelectedDrive(), s.prompt);
    take();
    return all;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(e.path(), dir).string());
    return names;
}

class Protected : public ::testing::Test {
protected:
    void SetUp() override {
        card = s.AddCard('E');
        bench.drive.Choose("E:");
        bench.slides.Append(MakeDisplayText("a.jpg"),
                            OwnedPicture(FreeImage_Allocate(240, 320, 24)));
        package = s.dir / "fw";
        fs::create_directories(package);
        WriteText(package + "/app.bin", "firmware");
    }
    void TearDown() override { CardFileCalls() = SystemFileCalls(); }
    TestServices s;
    Workbench bench;
    std::string card, package;
};

// The disk service says the card's lock switch is set, though its folder would take writes.
TEST_F(Protected, ACardTheServiceCallsReadOnlyIsNeverWritten) {
    s.drives.writeProtected.insert('E');
    for (const auto& messages : StoreEverything(bench, s, package))
        EXPECT_EQ(messages, std::vector<std::string>{kCardWriteProtected});
    EXPECT_EQ(FilesIn(card), std::vector<std::string>{});
}

TEST_F(Protected, ACardThatTurnsReadOnlyMidStoreSaysItIsWriteProtected) {
    // Every file made on the card from now on is refused as on a read-only file system.
    CardFileCalls().open = [](const CardSession& session, const char* path, int flags,
                              mode_t mode) {
        if (flags & O_CREAT) {
            errno = EROFS;
            return -1;
        }
        return SystemFileCalls().open(session, path, flags, mode);
    };
    for (const auto& messages : StoreEverything(bench, s, package))
        EXPECT_EQ(messages, std::vector<std::string>{kCardWriteProtected});
}

// A card that turns read-only answers whichever call comes next with EROFS: every store that
// fails says the card is write-protected, with that one message, whatever the call.
TEST_F(Protected, EveryCallThatMeetsAReadOnlyCardGivesTheSameMessage) {
    for (const char* kind : {"open", "write", "close", "fsync", "fdatasync", "syncfs", "mkdir",
                             "rename", "exchange"}) {
        fs::remove_all(card);
        fs::create_directories(card);
        FileCallSeam::Install();
        FileCallSeam::failKind = kind;
        FileCallSeam::failWith = EROFS;
        std::vector<std::vector<std::string>> all = StoreEverything(bench, s, package);
        FileCallSeam::Remove();
        const char* stores[] = {"labels", "parameters", "slideshow", "firmware"};
        for (size_t i = 0; i < all.size(); ++i) {
            bool stored = all[i].size() == 1 && (all[i][0].find("success") != std::string::npos ||
                                                 all[i][0].find("Saved") == 0 ||
                                                 all[i][0].find("saved") != std::string::npos);
            // Every store writes and syncs: those calls fail it whatever it is.
            bool mustFail = std::string(kind) == "open" || std::string(kind) == "write";
            EXPECT_FALSE(mustFail && stored) << stores[i] << " with EROFS from " << kind;
            if (!stored)
                EXPECT_EQ(all[i], std::vector<std::string>{kCardWriteProtected})
                    << stores[i] << " with EROFS from " << kind;
        }
    }
}

TEST_F(Protected, AFolderThatTakesNoNewFilesGetsOneMessage) {
    CardFileCalls().open = [](const CardSession& session, const char* path, int flags,
                              mode_t mode) {
        if (flags & O_CREAT) {
            errno = EACCES;
            return -1;
        }
        return SystemFileCalls().open(session, path, flags, mode);
    };
    EXPECT_FALSE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
    s.prompt.texts.clear();
    EXPECT_FALSE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
}

TEST(ReadOnlyMount, EveryStoreIsRefusedBeforeAnythingIsWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: the tests on mounted card volumes are skipped";
    TmpfsCard card("1m");
    if (!card.mounted()) GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
    fs::create_directories(card.path() + "/pictures");
    WriteText(card.path() + "/labels.dat", "old");
    ASSERT_EQ(::mount(nullptr, card.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    TestServices s;
    VolumeDrives drives{s.settings};
    services().drives = &drives;
    Workbench bench;
    std::string drive = card.Drive(drives);
    ASSERT_FALSE(drive.empty());
    bench.drive.Choose(drive);
    bench.slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "firmware");
    for (const auto& messages : StoreEverything(bench, s, package))
        EXPECT_EQ(messages, std::vector<std::string>{kCardWriteProtected});
    EXPECT_EQ(ReadText(card.path() + "/labels.dat"), "old");
    services().drives = &s.drives;
}

}  // namespace
