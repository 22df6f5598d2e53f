// The disk service client against a stand-in of the service on a bus of the test's own: what a
// loop device on the real service cannot show (a removable card reader that powers off, a
// refused mount, a busy card).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "card/volume_drives.h"
#include "platform_qt/udisks_service.h"
#include "support/memory_settings_store.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// A message bus of the test's own, standing in for the system bus for this whole process.
class StandInBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("command -v dbus-daemon >/dev/null") != 0 ||
            std::system("/usr/bin/python3 -c 'import dbus, dbusmock' 2>/dev/null") != 0) {
            missing = "dbus-daemon or python3-dbusmock is not installed";
            return;
        }
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char address[512] = {}, pid[32] = {};
        if (!out || !std::fgets(address, sizeof address, out) ||
            !std::fgets(pid, sizeof pid, out)) {
            missing = "the test's own message bus did not start";
            if (out) pclose(out);
            return;
        }
        pclose(out);
        std::string text = address;
        text.erase(text.find_last_not_of("\n") + 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", text.c_str(), 1);
        busPid = std::atoi(pid);
    }
    static void TearDownTestSuite() {
        if (busPid > 0) kill(busPid, SIGTERM);
        busPid = 0;
    }
    void SetUp() override {
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
    void TearDown() override { StopStandIn(); }
    void StopStandIn() {
        if (standIn <= 0) return;
        kill(standIn, SIGTERM);
        waitpid(standIn, nullptr, 0);
        standIn = 0;
        // The mock server it started ends with it or with the bus; wait until its name is free.
        for (int i = 0; i < 100 && UDisksService::Connect(); ++i) usleep(20000);
    }
    // Starts the stand-in with `options` and waits until it has made its objects.
    void StartStandIn(const std::vector<std::string>& options = {}) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        standIn = fork();
        if (standIn == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            std::vector<std::string> args = {kPython, LUDRIN_UDISKS_STANDIN, "--log", log};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(kPython, argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        FILE* out = fdopen(pipeFds[0], "r");
        char line[64] = {};
        bool ready = std::fgets(line, sizeof line, out) && std::string(line) == "ready\n";
        std::fclose(out);
        ASSERT_TRUE(ready) << "the stand-in did not start";
    }
    std::string Log() {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The mount table of a machine where a card was mounted by hand, and a stick read-only.
    static std::vector<MountedVolume> MountedByHand() {
        MountedVolume stick = {"/dev/sdc1", "/media/tech/STICK", "", "STICK"};
        stick.readOnly = true;
        return {{"/dev/sda1", "/", "", ""}, {"tmpfs", "/media/tech/HAND", "", ""}, stick};
    }

    static inline std::string missing;
    static inline pid_t busPid = 0;
    pid_t standIn = 0;
    TempDir dir;
    std::string log = dir / "calls.log";
    MemorySettingsStore settings;
};

TEST_F(StandInBus, WithoutTheServiceThereIsNoClient) {
    EXPECT_EQ(UDisksService::Connect(), nullptr);  // the mount table serves instead
}

TEST_F(StandInBus, ARemovableCardIsListedWithItsNamesAndItsDrive) {
    StartStandIn();
    auto service = UDisksService::Connect();
    ASSERT_NE(service, nullptr);
    std::vector<ServiceVolume> volumes = service->Volumes();
    ASSERT_EQ(volumes.size(), 1u);
    const ServiceVolume& card = volumes[0];
    EXPECT_EQ(card.device, "/dev/sdb1");  // the closing NUL byte of the service's bytes is gone
    EXPECT_EQ(card.uuid, "4A2B-11CD");
    EXPECT_EQ(card.label, "SDCARD");
    EXPECT_EQ(card.mountPoint, "");
    EXPECT_EQ(card.drive, "/org/freedesktop/UDisks2/drives/Card_Reader");
    EXPECT_TRUE(card.canPowerOff);
    // The reader, so that two readers can be told apart on the Cards page.
    EXPECT_EQ(card.reader, "Generic Card Reader 000000001234");
    VolumeDrives drives(settings, *service);
    EXPECT_EQ(drives.DescriptionOf('D'), "SDCARD, not mounted");
    EXPECT_EQ(drives.ReaderOf('D'), "Generic Card Reader 000000001234");
    EXPECT_EQ(drives.VolumeUuidOf('D'), "4A2B-11CD");
}

TEST_F(StandInBus, ChoosingMountsAndEjectUnmountsAndPowersTheReaderOff) {
    StartStandIn();
    auto service = UDisksService::Connect();
    ASSERT_NE(service, nullptr);
    VolumeDrives drives(settings, *service);
    std::string error;
    ASSERT_TRUE(drives.MakeReady('D', error)) << error;
    EXPECT_EQ(drives.RootOf('D'), "/media/tech/SDCARD");
    EXPECT_EQ(drives.DescriptionOf('D'), "SDCARD");
    ASSERT_TRUE(drives.CanEject('D'));
    ASSERT_TRUE(drives.Eject('D', error)) << error;
    EXPECT_EQ(drives.RootOf('D'), "");
    std::string calls = Log();
    size_t mount = calls.find(" Mount "), unmount = calls.find(" Unmount "),
           powerOff = calls.find(" PowerOff ");
    ASSERT_NE(mount, std::string::npos) << calls;
    ASSERT_NE(unmount, std::string::npos) << calls;
    ASSERT_NE(powerOff, std::string::npos) << calls;
    EXPECT_LT(mount, unmount);
    EXPECT_LT(unmount, powerOff);
}

TEST_F(StandInBus, ARefusedMountGivesTheServicesReason) {
    StartStandIn({"--refuse-mount", "Not authorized to perform operation"});
    auto service = UDisksService::Connect();
    ASSERT_NE(service, nullptr);
    VolumeDrives drives(settings, *service);
    std::string error;
    EXPECT_FALSE(drives.MakeReady('D', error));
    EXPECT_EQ(error, "Not authorized to perform operation");
    EXPECT_EQ(drives.RootOf('D'), "");
}

TEST_F(StandInBus, ABusyCardIsKeptWithTheServicesReason) {
    StartStandIn({"--busy", "Error unmounting /dev/sdb1: target is busy"});
    auto service = UDisksService::Connect();
    ASSERT_NE(service, nullptr);
    VolumeDrives drives(settings, *service);
    std::string error;
    ASSERT_TRUE(drives.MakeReady('D', error)) << error;
    EXPECT_FALSE(drives.Eject('D', error));
    EXPECT_EQ(error, "Error unmounting /dev/sdb1: target is busy");
    EXPECT_EQ(drives.RootOf('D'), "/media/tech/SDCARD");
    EXPECT_EQ(Log().find(" PowerOff "), std::string::npos);
}

TEST_F(StandInBus, ALockedCardIsWriteProtectedAndAnUnlockedOneIsNot) {
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        StartStandIn(locked ? std::vector<std::string>{"--read-only"} : std::vector<std::string>{});
        auto service = UDisksService::Connect();
        ASSERT_NE(service, nullptr);
        ASSERT_EQ(service->Volumes().size(), 1u);
        EXPECT_EQ(service->Volumes()[0].readOnly, locked);
        VolumeDrives drives(settings, *service);
        ASSERT_EQ(drives.DescriptionOf('D'), "SDCARD, not mounted");
        EXPECT_EQ(drives.IsWriteProtected('D'), locked);
        std::string error;
        ASSERT_TRUE(drives.MakeReady('D', error)) << error;  // mounted, still what it was
        EXPECT_EQ(drives.IsWriteProtected('D'), locked);
        StopStandIn();
    }
}

// A service that owns its name but never answers, or answers without a single object: the
// cards are those of the mount table, as without the service.
TEST_F(StandInBus, AServiceThatDoesNotServeLeavesTheCardsToTheMountTable) {
    for (const char* how : {"--silent", "--no-objects"}) {
        SCOPED_TRACE(how);
        StartStandIn({how});
        auto service = UDisksService::Connect();
        ASSERT_NE(service, nullptr);
        EXPECT_FALSE(service->Serving());
        EXPECT_TRUE(service->Volumes().empty());
        MemorySettingsStore fresh;
        VolumeDrives drives(fresh, *service, [] { return MountedByHand(); });
        EXPECT_EQ(drives.RootOf('C'), "/");
        EXPECT_EQ(drives.RootOf('D'), "/media/tech/HAND");
        EXPECT_EQ(drives.DescriptionOf('E'), "STICK");
        EXPECT_TRUE(drives.IsWriteProtected('E'));
        EXPECT_FALSE(drives.IsWriteProtected('D'));
        EXPECT_FALSE(drives.CanEject('D'));
        StopStandIn();
    }
}

TEST_F(StandInBus, AServiceThatServesLaterIsTakenThen) {
    StartStandIn({"--silent"});
    auto service = UDisksService::Connect();
    ASSERT_NE(service, nullptr);
    VolumeDrives drives(settings, *service, [] { return MountedByHand(); });
    EXPECT_EQ(drives.RootOf('D'), "/media/tech/HAND");
    StopStandIn();
    StartStandIn();
    // It is asked again every few seconds; the answer comes in with the window's events.
    for (int i = 0; i < 100 && !service->Serving(); ++i) QTest::qWait(100);
    ASSERT_TRUE(service->Serving());
    EXPECT_EQ(drives.RootOf('D'), "");  // the card mounted by hand is not one the service offers
    EXPECT_EQ(drives.DescriptionOf('F'), "SDCARD, not mounted");
}

// The window's start waits for no bus: the service is looked for once the window is up, the
// mount table standing in until the service's first answer, and nothing looks for it before.
TEST_F(StandInBus, AServiceReachedLaterServesFromItsFirstAnswer) {
    StartStandIn();
    auto service = UDisksService::Unreached();
    VolumeDrives drives(settings, *service, [] { return MountedByHand(); });
    QTest::qWait(200);
    EXPECT_FALSE(service->Serving());
    EXPECT_EQ(drives.RootOf('D'), "/media/tech/HAND");
    EXPECT_EQ(Log().find("GetManagedObjects"), std::string::npos) << Log();
    service->Reach();
    for (int i = 0; i < 100 && !service->Serving(); ++i) QTest::qWait(50);
    ASSERT_TRUE(service->Serving());
    EXPECT_NE(Log().find("GetManagedObjects"), std::string::npos) << Log();
    // The cards mounted by hand, which the service does not offer, were a stand-in for the
    // moment before its answer: the table did not learn them, and the card gets the first letter.
    EXPECT_EQ(drives.RootOf('E'), "");
    EXPECT_EQ(drives.DescriptionOf('D'), "SDCARD, not mounted");
    std::string error;
    ASSERT_TRUE(drives.MakeReady('D', error)) << error;  // mounted through the service
    EXPECT_TRUE(drives.CanEject('D'));
}

// Without a bus or a service, reaching changes nothing: the mount table serves on.
TEST_F(StandInBus, AServiceReachedWhereThereIsNoneLeavesTheMountTable) {
    auto service = UDisksService::Unreached();
    service->Reach();
    QTest::qWait(200);
    EXPECT_FALSE(service->Serving());
    VolumeDrives drives(settings, *service, [] { return MountedByHand(); });
    EXPECT_EQ(drives.RootOf('D'), "/media/tech/HAND");
}

}  // namespace
