// Stores onto and reads from a slow card that also stalls, through the real pages and the real
// progress dialog, as root: the window's thread keeps answering (a timer on it never runs late by
// more than a quarter second), the dialog moves, Cancel is acknowledged at once, and the card ends
// with the old set or the new set whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <FreeImage.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "card/volume_drives.h"
#include "firmware/firmware_deployment.h"
#include "pages/cards_page.h"
#include "pages/device_page.h"
#include "pages/images_page.h"
#include "platform_widgets/qt_progress.h"
#include "resources/dialog_tables.h"
#include "slideshow/slide_list.h"
#include "support/eventually.h"
#include "support/device_file.h"
#include "support/finish_jobs.h"
#include "support/loop_card.h"
#include "support/page_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kCardPace = 2 << 20;  // bytes a second: an old, cheap card

// The caller owns the bitmap; Slides() hands it to an OwnedPicture. Values wrap at 256: shade 100,
// x 719 and y 319 add up to 1138, stored as 114.
FIBITMAP* Picture(int shade) {
    FIBITMAP* p = FreeImage_Allocate(240, 320, 24);
    for (unsigned y = 0; y < 320; ++y) {
        BYTE* line = FreeImage_GetScanLine(p, int(y));
        for (unsigned x = 0; x < 240 * 3; ++x) line[x] = BYTE(shade + x + y);
    }
    return p;
}

// Watches the window's thread while a button's work runs: a 50 ms timer whose lateness is
// measured, and who may act on the progress dialog when it shows.
class WindowWatch {
public:
    explicit WindowWatch(std::function<void(QProgressDialog*, qint64 ms)> onTick = {})
        : onTick_(std::move(onTick)) {
        timer_.setInterval(50);
        // The lambda holds this, so a watch must stay where it was made. The timer is a member,
        // and the connection ends with it.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // The worst lateness so far, once the timer has ticked again: a block at the very end of
    // the work counts too.
    qint64 WorstLateness() {
        // 120 ms is longer than two intervals, so a tick that was held up is delivered and
        // measured before the result is read.
        QTest::qWait(120);
        return worst_;
    }
    std::vector<int> DialogValues() const { return values_; }

private:
    void Tick() {
        qint64 now = clock_.elapsed();
        // Ticks at 50 ms and then at 400 ms give 400 - 50 - 50 = 300 ms of lateness, which is over
        // the 250 ms the tests allow.
        worst_ = std::max(worst_, now - last_ - 50);
        last_ = now;
        // The code under test makes the dialog itself, so it is looked up among the top-level
        // windows. It is skipped until it is visible.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            // A value is kept only when it differs from the one before, so two entries mean that
            // the dialog moved.
            if (values_.empty() || values_.back() != dialog->value())
                values_.push_back(dialog->value());
            // The callback runs on the window's thread inside the tick; whatever time it takes can
            // show up as lateness of the next tick.
            if (onTick_) onTick_(dialog, now);
        }
    }
    std::function<void(QProgressDialog*, qint64)> onTick_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, worst_ = 0;
    std::vector<int> values_;
};

class SlowCard : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: the slow-card tests are skipped";
        // 64 << 20 is a card of 64 MiB. No test here calls Forget, so the card is only slow and,
        // on request, stalled.
        card =
            std::make_unique<LoopCard>(LoopCard::Format::Ext4, 64 << 20, /*lying=*/true, kCardPace);
        if (!card->ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
        services().drives = &drives;
        drive = card->Drive(drives);
        ASSERT_FALSE(drive.empty());
        bench.drive.Choose(drive);
        progress.SetOwner(&host);
        // A shorter delay brings the dialog up early in the work, so the watch sees more of it.
        QtProgress::SetShowDelayMs(100);
        services().progress = &progress;
    }
    // The delay is static and outlives the fixture, so it is set to 500 ms again for the tests
    // that follow.
    void TearDown() override { QtProgress::SetShowDelayMs(500); }
    void Slides(int count, int shade) {
        // Replaces the whole list. Each picture gets its own shade, while all share one name: the
        // names on the card come from the position, as in pict0039.bmp for the fortieth.
        bench.slides.Clear();
        for (int i = 0; i < count; ++i)
            bench.slides.Append(MakeDisplayText("s.jpg"), OwnedPicture(Picture(shade + i)));
    }
    void SaveToCard() {
        CImagesPage page(&host, bench);
        page.InitialUpdate();
        QTest::mouseClick(Control<QPushButton>(&page, ImagesIds::SaveToCard), Qt::LeftButton);
        // The tests read the messages and the card as soon as this function returns, so the jobs
        // have to end here, while the page still exists.
        FinishJobs();
    }
    std::string PlayList() {
        // Empty when the card has no play list yet, which the tests use to tell that no slideshow
        // is in place.
        std::string path = card->path() + "/pictures/slidshow.txt";
        return fs::exists(path) ? ReadText(path) : "";
    }
    TestServices s;
    Workbench bench;
    // Built from s.settings, so s has to be declared before it.
    VolumeDrives drives{s.settings};
    QtProgress progress;
    QWidget host;
    std::unique_ptr<LoopCard> card;
    std::string drive;
};

TEST_F(SlowCard, TheWindowAnswersThroughASaveAndAStall) {
    Slides(40, 0);
    bool stalled = false;
    QElapsedTimer stall;
    WindowWatch watch([&](QProgressDialog*, qint64) {
        // Half-way the card holds every write for two seconds.
        if (!stalled && PlayList().empty()) {
            // Set before anything else and tested first in the condition, so the play list is not
            // read from the card again once the stall has begun.
            stalled = true;
            card->Stall();
            stall.start();
        }
        // The clock is valid only between Stall and Resume; invalidating it keeps later ticks from
        // resuming again.
        if (stalled && stall.isValid() && stall.elapsed() > 2000) {
            card->Resume();
            stall.invalidate();
        }
    });
    SaveToCard();
    // Ticks reach the callback only while the dialog is visible. Should it close during the stall,
    // this call still lets the card go before the checks read from it.
    card->Resume();
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Saved slideshow to '" + drive + "\\pictures\\'"});
    EXPECT_TRUE(stalled);
    EXPECT_LE(watch.WorstLateness(), 250);
    EXPECT_GE(watch.DialogValues().size(), 2u);  // the dialog moved
    EXPECT_NE(PlayList().find("pict0039.bmp"), std::string::npos);
}

TEST_F(SlowCard, CancelIsAcknowledgedAtOnceAndTheOldSlideshowStays) {
    // The old slideshow has three pictures and the new one forty, so the two play lists cannot be
    // equal by chance.
    Slides(3, 100);
    SaveToCard();
    std::string old = PlayList();
    ASSERT_FALSE(old.empty());
    // Drops the message of the first save, so that the comparison below sees only the cancelled
    // one.
    s.prompt.texts.clear();
    Slides(40, 0);
    qint64 pressed = -1, acknowledged = -1;
    WindowWatch watch([&](QProgressDialog* dialog, qint64 now) {
        // Waiting for the value 5 makes sure that work is under way when Cancel is pressed;
        // pressed >= 0 then keeps it to one click.
        if (pressed < 0 && dialog->value() >= 5) {
            pressed = now;
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        }
        // Checked in the same tick as the click too: a label that changes at once gives a
        // difference of 0 ms.
        if (pressed >= 0 && acknowledged < 0 && dialog->labelText() == "Stopping...")
            acknowledged = now;
    });
    SaveToCard();
    // Both start at -1. Without these two checks a dialog that never got to 5 would give -1 - -1 =
    // 0 and pass the limit below.
    ASSERT_GE(pressed, 0);
    ASSERT_GE(acknowledged, 0);
    EXPECT_LE(acknowledged - pressed, 250);
    EXPECT_LE(watch.WorstLateness(), 250);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Cancelled: nothing on the SD card was changed"});
    EXPECT_EQ(PlayList(), old);
}

TEST_F(SlowCard, TheWindowAnswersThroughAFirmwareStore) {
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    // Eight files of 1 MiB at 2 MiB a second keep the store busy for about four seconds.
    for (int i = 0; i < 8; ++i)
        WriteText(package + "/part" + std::to_string(i) + ".bin",
                  std::string(1 << 20, char('a' + i)));
    // The page takes the package's path from the settings, so it is written before the page is
    // made.
    s.settings.WriteString("Device", "Firmware", package);
    WindowWatch watch;
    {
        CDevicePage page(&host, bench);
        page.InitialUpdate();
        QTest::mouseClick(Control<QPushButton>(&page, DeviceIds::StoreOnCard), Qt::LeftButton);
        FinishJobs();
    }
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"8 files saved to SD card"});
    EXPECT_LE(watch.WorstLateness(), 250);
    EXPECT_EQ(fs::file_size(card->path() + "/firmware/part7.bin"), 1u << 20);
}

TEST_F(SlowCard, TheWindowAnswersWhileTheDeviceDataComesFromAStalledCard) {
    WriteBytes(card->path() + "/device.dat", DeviceFileBytes("DEV-4711"));
    // Without this the file just written could be read from the system's cache, and the stall
    // would not be felt.
    LoopCard::DropCaches();
    card->Stall();
    // The timer fires on the window's thread. A page that waited for the card on that thread would
    // keep the card from ever being resumed.
    QTimer::singleShot(1500, [&] { card->Resume(); });
    // Started before the page is made, so a block in its construction or first update is measured
    // as well.
    WindowWatch watch;
    CDevicePage page(&host, bench);
    page.InitialUpdate();
    auto* code = Control<QLabel>(&page, DeviceIds::DeviceCode);
    ASSERT_EVENTUALLY_EQ(code->text(), QString("DEV-4711"), 12000);
    EXPECT_LE(watch.WorstLateness(), 250);
}

TEST_F(SlowCard, TheWindowAnswersWhileASlideshowLoadsFromAStalledCard) {
    Slides(6, 50);
    SaveToCard();
    s.prompt.texts.clear();
    bench.slides.Clear();
    LoopCard::DropCaches();
    card->Stall();
    QTimer::singleShot(1500, [&] { card->Resume(); });
    // The answer for the file dialog is queued before the click that opens it.
    s.dialogs.answers.push_back(card->path() + "/pictures/slidshow.txt");
    WindowWatch watch;
    CImagesPage page(&host, bench);
    page.InitialUpdate();
    QTest::mouseClick(Control<QPushButton>(&page, ImagesIds::LoadSlideshow), Qt::LeftButton);
    FinishJobs();
    EXPECT_TRUE(s.prompt.texts.empty()) << s.prompt.texts.front();
    EXPECT_EQ(bench.slides.Count(), 6u);
    EXPECT_EQ(Control<QListWidget>(&page, ImagesIds::SlideList)->count(), 6);
    EXPECT_LE(watch.WorstLateness(), 250);
}

// Stop on the Cards page while a package goes onto the slow card: the card's line says it
// stopped, within a step, and the card keeps its old package whole.
TEST_F(SlowCard, StopOnTheCardsPageLeavesTheOldPackageWhole) {
    // Both packages have the same file names and sizes and differ only in the fill byte, so only
    // the content tells which one the card holds.
    auto package = [&](const std::string& name, char fill) {
        std::string dir = s.dir / name;
        fs::create_directories(dir);
        for (int i = 0; i < 8; ++i)
            WriteText(dir + "/part" + std::to_string(i) + ".bin", std::string(1 << 20, fill));
        return dir;
    };
    std::string old = package("old", 'o'), fresh = package("new", 'n');
    services().drives = &s.drives;  // this card alone
    s.drives.roots['E'] = card->path();
    // Stored directly, without a page, to give the card an old package that the stopped store must
    // leave alone.
    StoreFirmwarePackage(old, "E:", s.prompt);
    ASSERT_EQ(s.prompt.texts, std::vector<std::string>{"8 files saved to SD card"});
    s.prompt.texts.clear();
    std::string record = s.dir / "data";
    // Puts the page's record of cards into the test's own folder instead of the user's; unset
    // again once the result is in.
    setenv("XDG_DATA_HOME", record.c_str(), 1);

    CCardsPage page(&host, bench);
    page.InitialUpdate();
    auto* field = Control<QLineEdit>(&page, CardsIds::FirmwarePath);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QString::fromStdString(fresh));
    WindowWatch watch;
    QTest::mouseClick(Control<QPushButton>(&page, CardsIds::WriteEveryCard), Qt::LeftButton);
    auto* table = Control<QTableWidget>(&page, CardsIds::CardTable);
    ASSERT_EVENTUALLY_EQ(table->rowCount(), 1, 5000);
    auto* bar = static_cast<QProgressBar*>(table->cellWidget(0, CardsIds::Progress));
    // Past the first steps but short of the eight files, so Stop arrives in the middle of the
    // package.
    ASSERT_EVENTUALLY(bar->value() >= 2, 10000);
    QTest::mouseClick(Control<QPushButton>(&page, CardsIds::Stop), Qt::LeftButton);
    ASSERT_EVENTUALLY_EQ(table->item(0, CardsIds::Result)->text(), QString("stopped"), 10000);
    unsetenv("XDG_DATA_HOME");
    EXPECT_LE(watch.WorstLateness(), 250);
    // The question before the writing, and no more: the card's messages stay on its line.
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Write the set onto these drives, and onto every card "
                                       "inserted?\nE:  "});
    // Every file is compared byte for byte: a single one switched to the new package would hold
    // 'n'.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ReadText(card->path() + "/firmware/part" + std::to_string(i) + ".bin"),
                  std::string(1 << 20, 'o'))
            << i;
    EXPECT_TRUE(Control<QPushButton>(&page, CardsIds::WriteEveryCard)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(&page, CardsIds::RetryFailed)->isEnabled());
}

// The sectors the card's device has taken so far.
long long SectorsWritten(const std::string& device) {
    // For /dev/loop3 this is /sys/block/loop3/stat. If it cannot be opened, the loop reads nothing
    // and the result is 0.
    std::ifstream stat("/sys/block/" + fs::path(device).filename().string() + "/stat");
    long long field = 0, sectors = 0;
    for (int i = 0; i < 7 && stat >> field; ++i) sectors = field;  // the seventh: written
    return sectors;
}

// Stop while a staged package is flushed onto a card of 300 kB/s: the flush ends after the
// file under way, long before the whole package has reached the card, and the old package stays.
TEST(SlowestCard, StopDuringTheFlushEndsItAfterTheFileUnderWay) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: the slow-card tests are skipped";
    TestServices s;
    // 300 << 10 is 307,200 bytes a second.
    LoopCard card(LoopCard::Format::Ext4, 64 << 20, /*lying=*/true, 300 << 10);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    s.drives.roots['E'] = card.path();
    std::string old = s.dir / "old", fresh = s.dir / "new";
    fs::create_directories(old);
    fs::create_directories(fresh);
    WriteText(old + "/app.bin", "old");
    // 16 files of 262,144 bytes are 4,194,304 in all: nearly 14 seconds at this pace, and under
    // one second for a single file.
    constexpr int kFiles = 16, kSize = 256 << 10;
    for (int i = 0; i < kFiles; ++i)
        WriteText(fresh + "/part" + std::to_string(i) + ".bin", std::string(kSize, 'n'));
    StoreFirmwarePackage(old, "E:", s.prompt);
    ASSERT_EQ(s.prompt.texts, std::vector<std::string>{"1 files saved to SD card"});
    ::sync();
    std::string record = s.dir / "data";
    setenv("XDG_DATA_HOME", record.c_str(), 1);

    Workbench bench;
    QWidget host;
    QtProgress progress;
    progress.SetOwner(&host);
    services().progress = &progress;
    CCardsPage page(&host, bench);
    page.InitialUpdate();
    auto* field = Control<QLineEdit>(&page, CardsIds::FirmwarePath);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QString::fromStdString(fresh));
    // Taken after the sync above, so the old package's own writes are already on the device and
    // are not counted as the new one's.
    long long before = SectorsWritten(card.device());
    QTest::mouseClick(Control<QPushButton>(&page, CardsIds::WriteEveryCard), Qt::LeftButton);
    auto* table = Control<QTableWidget>(&page, CardsIds::CardTable);
    ASSERT_EVENTUALLY_EQ(table->rowCount(), 1, 5000);
    auto* bar = static_cast<QProgressBar*>(table->cellWidget(0, CardsIds::Progress));
    // Every file staged: the flush has begun.
    ASSERT_EVENTUALLY(bar->value() >= kFiles, 20000);
    QTest::mouseClick(Control<QPushButton>(&page, CardsIds::Stop), Qt::LeftButton);
    ASSERT_EVENTUALLY(table->item(0, CardsIds::Result)->text().startsWith("stopped"), 60000);
    // The kernel counts these sectors as 512 bytes each, whatever the block size of the device.
    long long taken = (SectorsWritten(card.device()) - before) * 512;
    unsetenv("XDG_DATA_HOME");
    // The local progress ends with this test, so the shared pointer goes back to the one in s
    // first.
    services().progress = &s.progress;
    // The limit is half the package, 2,097,152 bytes or eight files; a flush that ran on to its
    // end would write about twice that.
    EXPECT_LT(taken, kFiles * kSize / 2) << taken << " bytes reached the card";
    EXPECT_EQ(ReadText(card.path() + "/firmware/app.bin"), "old");
    // The old package has only app.bin, so a part0.bin at this place could only come from the
    // stopped store.
    EXPECT_FALSE(fs::exists(card.path() + "/firmware/part0.bin"));
}

}  // namespace
