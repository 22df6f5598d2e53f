#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <QAbstractItemView>
#include <QAccessible>
#include <QTimer>
#include "device/device_summary.h"
#include "pages/device_page.h"
#include "ui/drop_list.h"

#include "card/drive_tracking.h"
#include "card/volume_drives.h"
#include "resources/dialog_tables.h"
#include "support/device_file.h"
#include "support/fake_disk_service.h"
#include "support/file_drag.h"
#include "support/page_fixture.h"
#include "support/screen_reader_events.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

class DevicePage : public ::testing::Test, public PageFixture<CDevicePage> {
protected:
    // A card whose device.dat holds a device code and counters.
    std::string AddCardWithDevice(char letter, const std::string& code) {
        std::string root = s.AddCard(letter);
        WriteBytes(root + "/device.dat", DeviceFileBytes(code));
        return root;
    }
    std::vector<QString> Information() {
        std::vector<QString> texts;
        for (int id :
             {DeviceIds::DeviceCode, DeviceIds::SoftwareVersion, DeviceIds::HardwareVersion,
              DeviceIds::FirstUse, DeviceIds::TotalRuntime, DeviceIds::TotalWaterOutput})
            texts.push_back(Get<QLabel>(id)->text());
        return texts;
    }
    std::vector<QString> Entries() {
        std::vector<QString> e;
        for (int i = 0; i < Drives()->count(); ++i) e.push_back(Drives()->itemText(i));
        return e;
    }
    CDropList* Drives() { return Get<CDropList>(DeviceIds::DriveList); }
    // Opens the drive list with a click, goes to entry `row` with the arrow keys and takes it
    // with Enter.
    void ChooseEntry(int row) {
        QTest::mouseClick(Drives(), Qt::LeftButton);
        QAbstractItemView* popup = Drives()->view();
        ASSERT_TRUE(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Home);
        for (int i = 0; i < row; ++i) QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        FinishJobs();  // a card nobody mounted is mounted as a job
    }
    // The page polls every 20 ms here (set by the test services): many polls have run after
    // this, also on a loaded machine under the sanitizers.
    void WaitForPoll() { QTest::qWait(400); }
    const std::vector<QString> empty = std::vector<QString>(6, "");
};

TEST_F(DevicePage, RememberedDrivePresentShowsCardDataAfterOnePoll) {
    AddCardWithDevice('E', "DEV-4711");
    s.AddCard('C');
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    EXPECT_EQ(Entries(), (std::vector<QString>{"C:", "E:"}));
    EXPECT_EQ(Drives()->currentText(), "E:");
    EXPECT_EQ(Information(), empty);
    WaitForPoll();
    EXPECT_EQ(Information(),
              (std::vector<QString>{"DEV-4711", "V1.02", "H3", "05.03.13", "10000", "600"}));
}

TEST_F(DevicePage, WidestDeviceCodeShowsWholeInsideTheInformationGroup) {
    AddCardWithDevice('E', "WWWWWWWWWWWW");
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    WaitForPoll();
    QLabel* code = Get<QLabel>(DeviceIds::DeviceCode);
    ASSERT_EQ(code->text(), "WWWWWWWWWWWW");
    EXPECT_LE(code->fontMetrics().horizontalAdvance(code->text()), code->contentsRect().width());
    EXPECT_LE(code->geometry().right(), DluX(237 + 158));  // inside the group's frame
    for (int id : {DeviceIds::SoftwareVersion, DeviceIds::HardwareVersion, DeviceIds::FirstUse,
                   DeviceIds::TotalRuntime, DeviceIds::TotalWaterOutput}) {
        QLabel* field = Get<QLabel>(id);
        EXPECT_LE(field->fontMetrics().horizontalAdvance("0000000000"),
                  field->contentsRect().width())
            << id;
    }
}

TEST_F(DevicePage, CardRemovedAndBackAtTheRememberedLetter) {
    AddCardWithDevice('E', "CARD");
    s.AddCard('C');
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    WaitForPoll();
    std::string root = s.drives.roots['E'];
    s.drives.roots.erase('E');
    WaitForPoll();
    EXPECT_EQ(Drives()->currentIndex(), -1);
    EXPECT_EQ(Entries(), (std::vector<QString>{"C:", "E:"}));  // entries stay until refilled
    EXPECT_EQ(Information(), empty);
    s.drives.roots['E'] = root;
    WaitForPoll();
    EXPECT_EQ(Drives()->currentText(), "E:");
    EXPECT_EQ(Information()[0], "CARD");
    EXPECT_TRUE(s.prompt.texts.empty());
}

// A card swapped for another at the same letter within one poll, also at the same mount point:
// the page shows the new card's data, never the old card's.
TEST_F(DevicePage, ACardSwappedAtTheSameLetterShowsTheNewCard) {
    AddCardWithDevice('E', "VEL-1001");
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    WaitForPoll();
    ASSERT_EQ(Information()[0], "VEL-1001");
    // Another card's folder at E:.
    std::string other = s.dir / "other";
    fs::create_directories(other);
    WriteBytes(other + "/device.dat", DeviceFileBytes("VEL-7777"));
    s.drives.roots['E'] = other;
    WaitForPoll();
    EXPECT_EQ(Information()[0], "VEL-7777");
    // Another volume mounted where the first one was.
    if (geteuid() != 0) GTEST_SKIP() << "not root: a swap at the same mount point is skipped";
    TmpfsCard card("1m", "swap");
    if (!card.mounted()) GTEST_SKIP() << "no tmpfs here";
    WriteBytes(card.path() + "/device.dat", DeviceFileBytes("VEL-2002"));
    s.drives.roots['E'] = card.path();
    WaitForPoll();
    ASSERT_EQ(Information()[0], "VEL-2002");
    card.Unmount();
    card.Mount();
    WriteBytes(card.path() + "/device.dat", DeviceFileBytes("VEL-3003"));
    WaitForPoll();
    EXPECT_EQ(Information()[0], "VEL-3003");
    EXPECT_TRUE(s.prompt.texts.empty());
}

TEST_F(DevicePage, OpeningTheListRefillsIt) {
    s.AddCard('C');
    Open();
    EXPECT_EQ(Entries(), std::vector<QString>{"C:"});
    s.AddCard('F');
    QTest::mouseClick(Drives(), Qt::LeftButton);
    EXPECT_EQ(Entries(), (std::vector<QString>{"C:", "F:"}));
    Drives()->hidePopup();
}

// The open list is as wide as its longest entry, however narrow the closed box.
TEST_F(DevicePage, TheOpenListShowsItsLongestEntryWhole) {
    s.AddCard('E');
    s.drives.descriptions['E'] = "A CARD WITH A VERY LONG VOLUME LABEL, write-protected";
    Open();
    QTest::mouseClick(Drives(), Qt::LeftButton);
    QAbstractItemView* popup = Drives()->view();
    ASSERT_TRUE(popup->isVisible());
    int need = popup->fontMetrics().horizontalAdvance(Drives()->itemText(0));
    EXPECT_GT(need, Drives()->width());
    EXPECT_GE(popup->width(), need);
    Drives()->hidePopup();
}

TEST_F(DevicePage, ChoosingADriveRemembersItAndLoadsAtTheNextTick) {
    s.AddCard('C');
    AddCardWithDevice('G', "GEE");
    Open();
    EXPECT_EQ(Drives()->currentIndex(), -1);
    ChooseEntry(1);
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "G:");
    WaitForPoll();
    EXPECT_EQ(Information()[0], "GEE");
    ChooseEntry(0);  // C: has no device.dat
    WaitForPoll();
    EXPECT_EQ(Information(), empty);
}

TEST_F(DevicePage, DriveListShowsWhatEachDriveIsAndTheLetterIsWhatIsChosen) {
    s.AddCard('C');
    std::string root = AddCardWithDevice('E', "CARD");
    s.drives.descriptions['C'] = "/";
    s.drives.descriptions['E'] = "SD CARD";
    Open();
    EXPECT_EQ(Entries(), (std::vector<QString>{"C:  /", "E:  SD CARD"}));
    Drives()->setFocus();
    QTest::keyClick(Drives(), Qt::Key_Down);  // C:
    QTest::keyClick(Drives(), Qt::Key_Down);  // E:
    EXPECT_EQ(Drives()->currentText(), "E:  SD CARD");
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "E:");
    WaitForPoll();
    EXPECT_EQ(Information()[0], "CARD");
    std::string package = s.dir / "pkg";  // the firmware goes to the letter's volume
    std::filesystem::create_directories(package);
    WriteText(package + "/app.bin", "x");
    Edit(DeviceIds::PackagePath)->setText(QString::fromStdString(package));
    Click(DeviceIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"1 files saved to SD card"});
    EXPECT_EQ(ReadText(root + "/firmware/app.bin"), "x");
}

TEST_F(DevicePage, DeviceTextsAreShownOneByteOneCharacter) {
    AddCardWithDevice('E', "K\xe4se-\xb5");
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    WaitForPoll();
    EXPECT_EQ(Information()[0], QString::fromLatin1("K\xe4se-\xb5"));
}

TEST_F(DevicePage, ComingBackShowsTheLastSummaryAtOnce) {
    std::strcpy(bench.summary.texts[0], "KEPT");
    Open();
    EXPECT_EQ(Information()[0], "KEPT");
}

TEST_F(DevicePage, FirmwareFieldAndStoreButton) {
    s.settings.WriteString("Device", "Firmware", "/home/tech/fw.zip");
    Open();
    EXPECT_EQ(Edit(DeviceIds::PackagePath)->text(), "/home/tech/fw.zip");
    Edit(DeviceIds::PackagePath)->setText("");
    Click(DeviceIds::StoreOnCard);
    EXPECT_EQ(s.settings.ReadString("Device", "Firmware", "x"), "");
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Please enter a file name or directory first"});
}

TEST_F(DevicePage, StoreUsesTheListSelectionAsCardRoot) {
    std::string root = s.AddCard('E');
    std::string package = s.dir / "pkg";
    std::filesystem::create_directories(package);
    WriteText(package + "/app.bin", "x");
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    Type(DeviceIds::PackagePath, QString::fromStdString(package));
    Click(DeviceIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"1 files saved to SD card"});
    EXPECT_EQ(ReadText(root + "/firmware/app.bin"), "x");
    EXPECT_EQ(s.settings.ReadString("Device", "Firmware", ""), package);
}

TEST_F(DevicePage, BrowseOpensInTheFieldsDirectoryAndKeepsFieldOnCancel) {
    Open();
    Edit(DeviceIds::PackagePath)->setText("/home/tech/");
    Click(DeviceIds::Browse);
    ASSERT_EQ(s.dialogs.requests.size(), 1u);
    EXPECT_EQ(s.dialogs.requests[0].initialName, "/home/tech/*.zip");
    EXPECT_EQ(s.dialogs.requests[0].filter, "Firmware files (*.zip)|*.zip||");
    EXPECT_EQ(Edit(DeviceIds::PackagePath)->text(), "/home/tech/");
    s.dialogs.answers = {std::string("/home/tech/new.zip")};
    Click(DeviceIds::Browse);
    EXPECT_EQ(Edit(DeviceIds::PackagePath)->text(), "/home/tech/new.zip");
    EXPECT_EQ(s.settings.ReadString("Device", "Firmware", "unset"), "unset");
}

TEST_F(DevicePage, CheckForUpdatesOpensTheFirstLink) {
    WriteText(s.dir / "links.txt", "www.example.com/updates\n");
    Open();
    Click(DeviceIds::CheckForUpdates);
    EXPECT_EQ(s.openedUrls, std::vector<std::string>{"http://www.example.com/updates"});
}

}  // namespace

namespace {

TEST_F(DevicePage, APackageDroppedOnTheFieldFillsIt) {
    Open();
    QLineEdit* field = Edit(DeviceIds::PackagePath);
    std::string zip = s.dir / "FW_2.1.ZIP";
    WriteText(zip, "PK");
    std::string folder = s.dir / "package";
    std::filesystem::create_directories(folder);
    WriteText(s.dir / "notes.txt", "x");
    QPoint inField = field->rect().center();
    // Not a package, or more than one: the field does not take the drag.
    EXPECT_FALSE(DragFiles(field, inField, {s.dir / "notes.txt"}));
    EXPECT_FALSE(DragFiles(field, inField, {zip, folder}));
    for (const std::string& package : {zip, folder}) {
        ASSERT_TRUE(DragFiles(field, inField, {package})) << package;
        for (int wait = 0; wait < 100 && field->text().toStdString() != package; ++wait)
            QTest::qWait(10);
        EXPECT_EQ(field->text().toStdString(), package);
    }
}

}  // namespace

namespace {

// The Device page over the desktop's disk service: a card nobody mounted is mounted when it is
// chosen, and "Eject" takes it out.
class DevicePageWithDiskService : public DevicePage {
protected:
    void SetUp() override {
        service.mountRoot = s.dir / "media";
        service.volumes = {{"/card", "/dev/sdb1", "4A2B-11CD", "SDCARD", "", "/reader", true}};
        // What the card holds, where its mount will show it.
        std::filesystem::create_directories(service.mountRoot + "/SDCARD");
        WriteBytes(service.mountRoot + "/SDCARD/device.dat", DeviceFileBytes("DEV-0815"));
        services().drives = &drives;
    }
    QPushButton* Eject() { return Get<QPushButton>(DeviceIds::Eject); }
    int CardEntry() {
        for (int i = 0; i < Drives()->count(); ++i)
            if (Drives()->itemText(i).startsWith("D:")) return i;
        return -1;
    }
    FakeDiskService service;
    VolumeDrives drives{s.settings, service};
};

TEST_F(DevicePageWithDiskService, ChoosingTheCardMountsItThenEjectTakesItOut) {
    Open();
    int card = CardEntry();
    ASSERT_GE(card, 0);
    EXPECT_EQ(Drives()->itemText(card), "D:  SDCARD, not mounted");
    EXPECT_FALSE(Eject()->isEnabled());  // no card drive selected
    ChooseEntry(card);
    EXPECT_EQ(service.calls, std::vector<std::string>{"Mount /card"});
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "D:");
    EXPECT_EQ(Drives()->currentText(), "D:  SDCARD");
    WaitForPoll();
    EXPECT_EQ(Information()[0], "DEV-0815");
    ASSERT_TRUE(Eject()->isEnabled());
    QTest::mouseClick(Eject(), Qt::LeftButton);
    FinishJobs();
    EXPECT_EQ(service.calls,
              (std::vector<std::string>{"Mount /card", "Unmount /card", "PowerOff /reader"}));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"The SD card can now be removed."});
    EXPECT_EQ(Drives()->currentIndex(), -1);  // deselected as if pulled
    EXPECT_EQ(Information(), empty);
    EXPECT_FALSE(Eject()->isEnabled());
    WaitForPoll();  // and it stays so: an unmounted card is not taken back by the poll
    EXPECT_EQ(Drives()->currentIndex(), -1);
}

// A card the disk service comes to know again is offered for Eject as soon as the service
// answers, not at the page's next poll (none comes here).
TEST_F(DevicePageWithDiskService, EjectIsOfferedAsSoonAsTheServiceAnswers) {
    int interval = CardPollIntervalMs();
    SetCardPollIntervalMs(3600 * 1000);
    service.volumes[0].mountPoint = service.mountRoot + "/SDCARD";
    Open();
    ChooseEntry(CardEntry());
    EXPECT_TRUE(Eject()->isEnabled());
    service.serving = false;  // the service hangs: the mount table, without the card, stands in
    page->DrivesChanged();    // what the window does with each answer of the service
    EXPECT_FALSE(Eject()->isEnabled());
    service.serving = true;
    page->DrivesChanged();
    EXPECT_EQ(Drives()->currentText(), "D:  SDCARD");
    EXPECT_TRUE(Eject()->isEnabled());
    SetCardPollIntervalMs(interval);
}

// A disk service that takes seconds over a mount and an unmount never holds up the window: the
// choice and the click return while the service is still at work, and the window goes on
// handling events; the result, and Eject's message, come when the service has ended.
TEST_F(DevicePageWithDiskService, AStallingServiceNeverHoldsUpTheWindow) {
    service.stallMs = 1500;
    Open();
    int card = CardEntry();
    QTest::mouseClick(Drives(), Qt::LeftButton);
    QTest::keyClick(Drives()->view(), Qt::Key_Home);
    for (int i = 0; i < card; ++i) QTest::keyClick(Drives()->view(), Qt::Key_Down);
    QTest::keyClick(Drives()->view(), Qt::Key_Return);
    EXPECT_TRUE(JobsRunning());  // the mount is still under way, and the window is free
    bool ticked = false;
    QTimer::singleShot(50, [&] { ticked = true; });
    QTest::qWait(200);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(JobsRunning());
    FinishJobs();
    EXPECT_EQ(Drives()->currentText(), "D:  SDCARD");
    ASSERT_TRUE(Eject()->isEnabled());
    QTest::mouseClick(Eject(), Qt::LeftButton);
    EXPECT_TRUE(JobsRunning());
    EXPECT_TRUE(s.prompt.texts.empty());  // no word before the eject has ended
    FinishJobs();
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"The SD card can now be removed."});
    EXPECT_EQ(Drives()->currentIndex(), -1);
}

TEST_F(DevicePageWithDiskService, ARefusedMountSaysWhyAndSelectsNothing) {
    service.refuseMount = "Not authorized to perform operation";
    Open();
    ChooseEntry(CardEntry());
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{
                                  "The SD card could not be mounted:\nNot authorized to perform "
                                  "operation"});
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "");
    EXPECT_EQ(Drives()->currentIndex(), -1);
    EXPECT_FALSE(Eject()->isEnabled());
}

TEST_F(DevicePageWithDiskService, ABusyCardIsKeptWithTheServicesReason) {
    Open();
    ChooseEntry(CardEntry());
    WaitForPoll();
    service.refuseUnmount = "Error unmounting /dev/sdb1: target is busy";
    QTest::mouseClick(Eject(), Qt::LeftButton);
    FinishJobs();
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{
                  "The SD card could not be ejected:\nError unmounting /dev/sdb1: target is busy"});
    EXPECT_EQ(Drives()->currentText(), "D:  SDCARD");
    EXPECT_EQ(Information()[0], "DEV-0815");
    EXPECT_TRUE(Eject()->isEnabled());
}

// The disk service is reached once the window is up, so it may come to serve after the page
// opened: the mounted card chosen before keeps its letter and becomes one to eject at the next
// poll, without the list being opened.
TEST_F(DevicePageWithDiskService, ACardBecomesOneToEjectWhenTheServiceComesToServe) {
    std::string mountPoint = service.mountRoot + "/SDCARD";
    service.volumes[0].mountPoint = mountPoint;
    service.serving = false;
    VolumeDrives beforeTheService{s.settings, service, [mountPoint] {
                                      return std::vector<MountedVolume>{
                                          {"/dev/sda1", "/", "", ""},
                                          {"/dev/sdb1", mountPoint, "4A2B-11CD", "SDCARD"}};
                                  }};
    services().drives = &beforeTheService;
    s.settings.WriteString("Device", "Drive", "D:");
    Open();
    WaitForPoll();
    ASSERT_EQ(Drives()->currentText(), "D:  SDCARD");
    ASSERT_EQ(Information()[0], "DEV-0815");
    EXPECT_FALSE(Eject()->isEnabled());
    service.serving = true;
    WaitForPoll();
    EXPECT_EQ(Drives()->currentText(), "D:  SDCARD");
    EXPECT_TRUE(Eject()->isEnabled());
}

// Without the disk service, Eject stays disabled, also with a card drive selected.
TEST_F(DevicePage, EjectNeedsTheDiskService) {
    AddCardWithDevice('E', "CARD");
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    WaitForPoll();
    ASSERT_EQ(Information()[0], "CARD");
    EXPECT_FALSE(Get<QPushButton>(DeviceIds::Eject)->isEnabled());
}

}  // namespace

namespace {

const struct {
    int id;
    const char* name;
} kValueNames[] = {
    {DeviceIds::DeviceCode, "Device code: DEV-4711"},
    {DeviceIds::SoftwareVersion, "Software version: V1.02"},
    {DeviceIds::HardwareVersion, "Hardware version: H3"},
    {DeviceIds::FirstUse, "First use: 05.03.13"},
    {DeviceIds::TotalRuntime, "Total runtime: 10000"},
    {DeviceIds::TotalWaterOutput, "Total water output: 600"},
};

QString ReadName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// A screen reader reads each value of the card with its caption; the drive list is labelled
// by its caption.
TEST_F(DevicePage, ValuesAreReadWithTheirCaptions) {
    AddCardWithDevice('E', "DEV-4711");
    s.settings.WriteString("Device", "Drive", "E:");
    Open();
    EXPECT_EQ(ReadName(Get<QLabel>(DeviceIds::DeviceCode)), "Device code");  // nothing read yet
    WaitForPoll();
    for (const auto& value : kValueNames) EXPECT_EQ(ReadName(Get<QLabel>(value.id)), value.name);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Drives());
    auto labels = list->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "SD card drive:");
}

// A value read from the card is announced with its caption as it comes.
TEST_F(DevicePage, ANewValueIsAnnouncedWithItsCaption) {
    AddCardWithDevice('E', "DEV-4711");
    s.settings.WriteString("Device", "Drive", "E:");
    ScreenReaderEvents events;
    SKIP_WITHOUT_SCREEN_READER_BUS(events);
    Open();
    WaitForPoll();
    for (const auto& value : kValueNames)
        EXPECT_TRUE(ScreenReaderEvents::Heard(value.name)) << value.name;
}

}  // namespace
