// Real volumes under /media, as root: a card mounted read-only is write-protected in the drives
// and in the Device page's list; a card mounted by hand is listed while the disk service does
// not serve.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <cerrno>
#include <cstring>

#include "card/volume_drives.h"
#include "pages/device_page.h"
#include "resources/dialog_tables.h"
#include "support/fake_disk_service.h"
#include "support/page_fixture.h"
#include "support/tmpfs_card.h"
#include "ui/drop_list.h"

namespace {

// Needs root and the right to mount under /media; without either SetUp skips and no test body
// runs. TearDown still runs after a skip.
class ReadOnlyCard : public ::testing::Test, public PageFixture<CDevicePage> {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "not root: the tests on mounted card volumes are skipped";
        // Both cards are mounted writable. The locked one becomes read-only only through the
        // remount below, so the two differ in nothing but that flag and the name prefix.
        locked = std::make_unique<TmpfsCard>("64k", "locked-");
        writable = std::make_unique<TmpfsCard>("64k", "writable-");
        if (!locked->mounted() || !writable->mounted())
            GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
        // MS_REMOUNT changes the flags of the mount already at this path. Source and type are
        // ignored for a remount, hence the null pointers.
        ASSERT_EQ(
            ::mount(nullptr, locked->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }
    // The first test points services().drives at a VolumeDrives local to its body. That object is
    // gone by now, so the pointer goes back to the fixture's own drives.
    void TearDown() override { services().drives = &s.drives; }
    std::vector<QString> OpenedEntries() {
        // The first test calls this twice on one page and expects the second reading to show the
        // changed mount, so each call opens the list with a click and closes it again.
        auto* list = Get<CDropList>(DeviceIds::DriveList);
        QTest::mouseClick(list, Qt::LeftButton);
        EXPECT_TRUE(list->view()->isVisible());
        std::vector<QString> entries;
        for (int i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i));
        list->hidePopup();
        return entries;
    }
    static bool Has(const std::vector<QString>& entries, const QString& entry) {
        // The whole text must match: an entry ending in ", write-protected" does not count as the
        // plain one, so finding the plain entry shows that the suffix is absent.
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    std::unique_ptr<TmpfsCard> locked, writable;
};

TEST_F(ReadOnlyCard, MountedReadOnlyIsWriteProtectedInTheDrivesAndTheList) {
    VolumeDrives drives(s.settings);
    std::string lockedDrive = locked->Drive(drives), writableDrive = writable->Drive(drives);
    ASSERT_FALSE(lockedDrive.empty());
    ASSERT_FALSE(writableDrive.empty());
    EXPECT_TRUE(drives.IsWriteProtected(lockedDrive[0]));
    EXPECT_FALSE(drives.IsWriteProtected(writableDrive[0]));

    services().drives = &drives;
    Open();
    std::vector<QString> entries = OpenedEntries();
    QString lockedEntry =
        QString::fromStdString(lockedDrive + "  " + locked->path() + ", write-protected");
    QString writableEntry = QString::fromStdString(writableDrive + "  " + writable->path());
    EXPECT_TRUE(Has(entries, lockedEntry)) << lockedEntry.toStdString();
    EXPECT_TRUE(Has(entries, writableEntry)) << writableEntry.toStdString();

    // Mounted writable again: no longer write-protected, under the same letter.
    ASSERT_EQ(::mount(nullptr, locked->path().c_str(), nullptr, MS_REMOUNT, nullptr), 0)
        << std::strerror(errno);
    // The same VolumeDrives is asked again, so an answer kept from before the remount would fail
    // here.
    EXPECT_FALSE(drives.IsWriteProtected(lockedDrive[0]));
    EXPECT_TRUE(Has(OpenedEntries(), QString::fromStdString(lockedDrive + "  " + locked->path())));
}

TEST_F(ReadOnlyCard, ACardMountedByHandIsListedWhileTheDiskServiceDoesNotServe) {
    FakeDiskService service;
    service.serving = false;
    // The service does hold a volume, but with serving false the drives must come from the mount
    // table.
    service.volumes = {{"/card", "/dev/sdb1", "4A2B-11CD", "SDCARD", "", "/drive/reader", true}};
    VolumeDrives drives(s.settings, service);  // over the machine's own mount table
    std::string handDrive = writable->Drive(drives), lockedDrive = locked->Drive(drives);
    ASSERT_FALSE(handDrive.empty());
    ASSERT_FALSE(lockedDrive.empty());
    EXPECT_EQ(drives.RootOf('C'), "/");
    EXPECT_FALSE(drives.IsWriteProtected(handDrive[0]));
    EXPECT_TRUE(drives.IsWriteProtected(lockedDrive[0]));
    EXPECT_FALSE(drives.CanEject(handDrive[0]));
    // None of the questions above may have reached the service that does not serve.
    EXPECT_TRUE(service.calls.empty());
}

}  // namespace
