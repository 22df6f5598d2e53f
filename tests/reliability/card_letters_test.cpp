#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "card/drive_tracking.h"
#include "card/volume_drives.h"
#include "device/card_poll.h"
#include "pages/labels_page.h"
#include "resources/dialog_tables.h"
#include "support/finish_jobs.h"
#include "support/page_fixture.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

// Two real volumes under /media, "a-card" sorting before "b-stick", and runs of the program as
// fresh drive objects over one settings store. Other volumes may come and go under /media
// meanwhile (other test runs), so letters are compared with each other, never with fixed ones.
class CardLetters : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "not root: the tests on mounted card volumes are skipped";
        card = std::make_unique<TmpfsCard>("64k", "a-card-");
        stick = std::make_unique<TmpfsCard>("64k", "b-stick-");
        if (!card->mounted() || !stick->mounted())
            GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
    }
    void TearDown() override { services().drives = &s.drives; }
    // A new run of the program: nothing selected or loaded, the settings kept.
    VolumeDrives& NewRun() {
        run = std::make_unique<VolumeDrives>(s.settings);
        services().drives = run.get();
        bench.drive = DriveTracking{};
        bench.drive.RememberIn(s.settings);
        return *run;
    }
    // The Device page's first filling and its first tick.
    unsigned StartDevicePage() {
        bench.drive.ReloadList();
        return PollCardDrive(bench.drive, bench.deviceBlock, bench.summary);
    }
    std::vector<std::string> StoreLabels() {
        s.prompt.texts.clear();
        QWidget host;
        CLabelsPage page(&host, bench);
        page.InitialUpdate();
        QTest::mouseClick(Control<QPushButton>(&page, LabelsIds::StoreOnCard), Qt::LeftButton);
        FinishJobs();
        return s.prompt.texts;
    }
    TestServices s;
    Workbench bench;
    std::unique_ptr<TmpfsCard> card, stick;
    std::unique_ptr<VolumeDrives> run;
};

TEST_F(CardLetters, TheChosenCardKeepsItsLetterWhenVolumesAreMountedInAnotherOrder) {
    // Run 1: the stick is there at start, the card is inserted later and chosen.
    card->Unmount();
    VolumeDrives& run1 = NewRun();
    std::string stickDrive = stick->Drive(run1);
    card->Mount();
    std::string cardDrive = card->Drive(run1);
    ASSERT_FALSE(stickDrive.empty());
    ASSERT_FALSE(cardDrive.empty());
    ASSERT_NE(cardDrive, stickDrive);
    bench.drive.Choose(cardDrive);

    // Run 2: both mounted before start, the card's mount point sorting first.
    card->Unmount();
    stick->Unmount();
    card->Mount();
    stick->Mount();
    VolumeDrives& run2 = NewRun();
    EXPECT_EQ(card->Drive(run2), cardDrive);
    EXPECT_EQ(stick->Drive(run2), stickDrive);
    DriveList list = bench.drive.ReloadList();
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.entries[list.selected], cardDrive);
    EXPECT_EQ(list.descriptions[list.selected], card->path());
    EXPECT_EQ(PollCardDrive(bench.drive, bench.deviceBlock, bench.summary),
              static_cast<unsigned>(PollDriveChanged));
    EXPECT_EQ(StoreLabels(), std::vector<std::string>{"Labels written successfully"});
    EXPECT_TRUE(Exists(card->path() + "/labels.dat"));
    EXPECT_FALSE(Exists(stick->path() + "/labels.dat"));  // the store never lands on the stick
}

TEST_F(CardLetters, WithTheChosenCardAbsentNoOtherVolumeIsSelected) {
    VolumeDrives& run1 = NewRun();
    std::string cardDrive = card->Drive(run1);
    bench.drive.Choose(cardDrive);

    card->Unmount();  // run 2: only the stick
    VolumeDrives& run2 = NewRun();
    EXPECT_NE(stick->Drive(run2), cardDrive);
    EXPECT_EQ(run2.RootOf(cardDrive[0]), "");
    EXPECT_EQ(StartDevicePage(), static_cast<unsigned>(PollDriveLost));
    EXPECT_EQ(bench.drive.SelectedDrive(), "");
    EXPECT_EQ(StoreLabels(), std::vector<std::string>{"SD card not inserted or no drive selected"});
    EXPECT_FALSE(Exists(stick->path() + "/labels.dat"));

    card->Mount();  // the card comes back under its letter and is taken up again
    EXPECT_EQ(PollCardDrive(bench.drive, bench.deviceBlock, bench.summary),
              static_cast<unsigned>(PollDriveRestored | PollDriveChanged));
    EXPECT_EQ(bench.drive.SelectedDrive(), cardDrive);
}

TEST_F(CardLetters, ANewVolumeWhileAKnownOneIsAwayTakesAnotherLetter) {
    VolumeDrives& run1 = NewRun();
    std::string cardDrive = card->Drive(run1);
    card->Unmount();
    TmpfsCard newcomer("64k", "0-new-");  // sorts before both
    ASSERT_TRUE(newcomer.mounted());
    std::string newDrive = newcomer.Drive(run1);
    ASSERT_FALSE(newDrive.empty());
    EXPECT_NE(newDrive, cardDrive);
    card->Mount();
    EXPECT_EQ(card->Drive(run1), cardDrive);
    VolumeDrives& run2 = NewRun();  // and in the next run all three keep theirs
    EXPECT_EQ(card->Drive(run2), cardDrive);
    EXPECT_EQ(newcomer.Drive(run2), newDrive);
}

}  // namespace
