// The Device page over the real desktop disk service, as root: the test starts its own system
// bus, udev, the authority service and the disk service (and stops them by process id), and a
// loop device with an ext4 file system stands in for the card (this kernel mounts no FAT).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "card/volume_drives.h"
#include "pages/device_page.h"
#include "platform_qt/udisks_service.h"
#include "resources/dialog_tables.h"
#include "support/device_file.h"
#include "support/disk_service_stack.h"
#include "support/page_fixture.h"
#include "ui/drop_list.h"

namespace fs = std::filesystem;

namespace {

class RealDiskService : public ::testing::Test, public PageFixture<CDevicePage> {
protected:
    // One stack for all the tests: the process keeps its first connection to the system bus.
    static void SetUpTestSuite() {
        stack = std::make_unique<DiskServiceStack>();
        whyNot = stack->Start();
    }
    static void TearDownTestSuite() { stack.reset(); }
    void SetUp() override {
        if (!whyNot.empty()) GTEST_SKIP() << whyNot;
        service = UDisksService::Connect(/*offerLoopDevices=*/true);
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override { loop.reset(); }
    // A card image labelled as the dispenser's cards are, holding a device.dat.
    std::string MakeCardImage() {
        auto bytes = DeviceFileBytes("LOOP-0042");
        return ::MakeCardImage(s.dir / "card.img", "LUDRINCARD",
                               {{"device.dat", std::string(bytes.begin(), bytes.end())}});
    }
    // Sets up a loop device over the image (after the client started: the service's signal
    // brings it, nobody polls) and waits until the service offers it; "" when it did not.
    std::string OfferedLoop(const std::string& image, const std::string& options = "") {
        loop = std::make_unique<ServiceLoop>(image, options);
        setUpOutput = loop->setUpOutput();
        if (loop->device().empty()) return "";
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            for (const ServiceVolume& v : service->Volumes())
                if (v.device == loop->device()) return loop->device();
        }
        return "";
    }
    int EntryOf(const QString& text) {
        auto* list = Get<CDropList>(DeviceIds::DriveList);
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i).contains(text)) return i;
        return -1;
    }
    bool Mounted(const std::string& where) {
        std::ifstream mounts("/proc/self/mounts");
        std::string line;
        while (std::getline(mounts, line))
            if (line.find(" " + where + " ") != std::string::npos) return true;
        return false;
    }

    static inline std::unique_ptr<DiskServiceStack> stack;
    static inline std::string whyNot;  // why the stack cannot be had, "" when it runs
    std::unique_ptr<UDisksService> service;
    std::unique_ptr<ServiceLoop> loop;
    std::string setUpOutput;  // what the loop device's set-up said
};

TEST_F(RealDiskService, ACardIsListedChosenMountedStoredOnAndEjected) {
    ASSERT_FALSE(OfferedLoop(MakeCardImage()).empty())
        << "not offered in a second: " << setUpOutput;

    VolumeDrives drives(s.settings, *service);
    services().drives = &drives;
    Open();
    int entry = EntryOf("LUDRINCARD, not mounted");
    ASSERT_GE(entry, 0);
    auto* list = Get<CDropList>(DeviceIds::DriveList);
    QTest::mouseClick(list, Qt::LeftButton);
    QTest::keyClick(list->view(), Qt::Key_Home);
    for (int i = 0; i < entry; ++i) QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    FinishJobs();  // the mount is a job
    ASSERT_TRUE(s.prompt.texts.empty()) << s.prompt.texts[0];
    std::string letter = s.settings.ReadString("Device", "Drive", "");
    ASSERT_EQ(letter.size(), 2u);
    std::string mountPoint = drives.RootOf(letter[0]);
    ASSERT_FALSE(mountPoint.empty());
    EXPECT_TRUE(Mounted(mountPoint));
    QTest::qWait(400);  // the card poll reads device.dat
    EXPECT_EQ(Get<QLabel>(DeviceIds::DeviceCode)->text(), "LOOP-0042");

    // A store lands on the card.
    std::string package = s.dir / "package";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "firmware");
    Edit(DeviceIds::PackagePath)->setText(QString::fromStdString(package));
    Click(DeviceIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"1 files saved to SD card"});
    EXPECT_EQ(ReadText(mountPoint + "/firmware/app.bin"), "firmware");

    // Eject unmounts it; the drive is deselected as if pulled.
    s.prompt.texts.clear();
    Click(DeviceIds::Eject);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"The SD card can now be removed."});
    EXPECT_FALSE(Mounted(mountPoint));
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(Get<QLabel>(DeviceIds::DeviceCode)->text(), "");
    EXPECT_FALSE(Get<QPushButton>(DeviceIds::Eject)->isEnabled());
}

// A card the service says takes no writes, as a card whose lock switch is set.
TEST_F(RealDiskService, AReadOnlyCardIsListedWriteProtected) {
    ASSERT_FALSE(OfferedLoop(MakeCardImage(), "--read-only").empty())
        << "not offered in a second: " << setUpOutput;
    VolumeDrives drives(s.settings, *service);
    services().drives = &drives;
    Open();
    EXPECT_GE(EntryOf("LUDRINCARD, not mounted, write-protected"), 0);
}

}  // namespace
