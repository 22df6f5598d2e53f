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
#include "platform/udisks_service.h"
#include "resources/dialog_tables.h"
#include "support/device_file.h"
#include "support/page_fixture.h"
#include "ui/drop_list.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUdisksd = "/usr/libexec/udisks2/udisksd";
constexpr const char* kPolkitd = "/usr/lib/polkit-1/polkitd";
constexpr const char* kUdevd = "/lib/systemd/systemd-udevd";

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        pclose(out);
    }
    return text;
}

pid_t Spawn(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

bool WaitForName(const char* name) {
    return std::system(("gdbus wait --system --timeout 15 " + std::string(name)).c_str()) == 0;
}

// The system's bus and disk service, started here when no system bus runs.
class DiskServiceStack {
public:
    // Why the stack cannot be had, or "" once it runs.
    std::string Start() {
        if (geteuid() != 0) return "not root: the disk service cannot be started";
        for (const char* program : {kUdisksd, kPolkitd, kUdevd, "/usr/bin/udisksctl"})
            if (access(program, X_OK) != 0) return std::string(program) + " is not installed";
        struct stat socket {};
        if (::stat("/run/dbus/system_bus_socket", &socket) == 0) {
            // A system bus runs already: tested against only when it has the service.
            if (std::system("gdbus wait --system --timeout 2 org.freedesktop.UDisks2") == 0)
                return "";
            return "a system bus runs here without the disk service";
        }
        fs::create_directories("/run/dbus");
        std::string pid = Output("dbus-daemon --system --fork --print-pid 1");
        busPid_ = std::atoi(pid.c_str());
        if (busPid_ <= 0) return "the system bus did not start";
        if (std::system((std::string(kUdevd) + " --daemon >/dev/null 2>&1").c_str()) == 0)
            udevPid_ = std::atoi(Output("pidof systemd-udevd").c_str());
        std::system("udevadm trigger --subsystem-match=block && udevadm settle");
        polkitPid_ = Spawn({kPolkitd, "--no-debug"});
        if (!WaitForName("org.freedesktop.PolicyKit1"))
            return "the authority service did not start";
        udisksPid_ = Spawn({kUdisksd, "--no-debug"});
        if (!WaitForName("org.freedesktop.UDisks2")) return "the disk service did not start";
        return "";
    }
    ~DiskServiceStack() {
        for (pid_t pid : {udisksPid_, polkitPid_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        for (pid_t pid : {udevPid_, busPid_})
            if (pid > 0) kill(pid, SIGTERM);
        if (busPid_ > 0) {
            fs::remove("/run/dbus/pid");
            fs::remove("/run/dbus/system_bus_socket");
        }
    }

private:
    pid_t busPid_ = 0, udevPid_ = 0, polkitPid_ = 0, udisksPid_ = 0;
};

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
    void TearDown() override {
        if (!loop.empty())
            std::system(("udisksctl loop-delete --no-user-interaction -b " + loop).c_str());
    }
    // A card image labelled as the dispenser's cards are, holding a device.dat.
    std::string MakeCardImage() {
        std::string content = s.dir / "content";
        fs::create_directories(content);
        WriteBytes(content + "/device.dat", DeviceFileBytes("LOOP-0042"));
        std::string image = s.dir / "card.img";
        std::system(("truncate -s 16M " + image + " && mkfs.ext4 -q -L LUDRINCARD -d " + content +
                     " " + image)
                        .c_str());
        return image;
    }
    // Sets up a loop device over the image (after the client started: the service's signal
    // brings it, nobody polls) and waits until the service offers it; "" when it did not.
    std::string OfferedLoop(const std::string& image, const std::string& options = "") {
        setUpOutput =
            Output("udisksctl loop-setup --no-user-interaction " + options + " -f " + image);
        size_t at = setUpOutput.find("/dev/loop");
        if (at == std::string::npos) return "";
        loop = setUpOutput.substr(at, setUpOutput.find_first_of(". \n", at) - at);
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            for (const ServiceVolume& v : service->Volumes())
                if (v.device == loop) return loop;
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
    std::string loop;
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
