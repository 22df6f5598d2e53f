// `ludrin check`, run as a technician runs it, on cards of the tests' own: an honest block-device
// card, counterfeits that keep only part of what they claim (dropping the rest, or writing it over
// earlier data), a tmpfs card (no O_DIRECT), a write-protected one, and a Ctrl+C in the middle.
// Each time: the exit code, the figures, the card's own files unchanged and nothing of the check
// left on the card.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "support/loop_card.h"
#include "support/program_run.h"
#include "support/test_services.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

// Every file of the card but the check's own, with its bytes.
std::map<std::string, std::string> CardFiles(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

void PutCardFiles(const std::string& root) {
    fs::create_directories(root + "/pictures");
    std::ofstream(root + "/labels.dat") << std::string(244, 'L');
    std::ofstream(root + "/pictures/slidshow.txt") << "Time=5\r\npict0000.bmp\r\n";
    std::ofstream(root + "/pictures/pict0000.bmp") << std::string(230454, 'P');
    ::sync();
}

// The room a user may fill; with `reserved`, also what the file system keeps back for root.
uint64_t FreeRoom(const std::string& root, bool reserved = false) {
    struct statvfs fs {};
    ::statvfs(root.c_str(), &fs);
    return uint64_t(reserved ? fs.f_bfree : fs.f_bavail) * fs.f_frsize;
}

uint64_t Number(const std::string& event, const std::string& key) {
    std::string value = Field(event, key);
    return value.empty() ? ~0ULL : std::stoull(value);
}

class CardCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: the card check's tests are skipped";
        home = s.dir / "home";
        fs::create_directories(home);
    }
    // The check on the card at `root`, in JSON; its result event.
    std::string Check(const std::string& root, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments{"check", "--card", root, "--json"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        run = Ludrin(arguments, home);
        std::vector<std::string> results = EventsOf(run, "result");
        EXPECT_EQ(results.size(), 1u) << run.out << run.err;
        return results.empty() ? "" : results.back();
    }
    TestServices s;
    std::string home;
    ProgramRun run;
};

TEST_F(CardCheck, AnHonestCardKeepsEveryByteOfItsFreeRoom) {
    LoopCard card(LoopCard::Format::Ext4, 96 << 20, /*lying=*/true);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    PutCardFiles(card.path());
    auto before = CardFiles(card.path());
    uint64_t free = FreeRoom(card.path());

    std::string result = Check(card.path());
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(Number(result, "claimed"), free - free % 4096);
    EXPECT_GE(Number(result, "good"), free * 95 / 100);
    EXPECT_EQ(Number(result, "lost"), 0u);
    EXPECT_EQ(Number(result, "overwritten"), 0u);
    EXPECT_GT(Number(result, "write_bytes_per_s"), 0u);
    EXPECT_GT(Number(result, "read_bytes_per_s"), 0u);
    EXPECT_EQ(Field(result, "verdict").rfind("Genuine: ", 0), 0u) << result;
    // Progress names its phase, its bytes and its pace.
    std::vector<std::string> progress = EventsOf(run, "progress");
    ASSERT_FALSE(progress.empty());
    bool wrote = false, read = false;
    for (const std::string& p : progress) {
        wrote |= Field(p, "phase") == "writing" && Number(p, "bytes_per_s") > 0;
        read |= Field(p, "phase") == "reading back" && Number(p, "done") == Number(p, "total");
    }
    EXPECT_TRUE(wrote && read) << run.out;

    EXPECT_EQ(CardFiles(card.path()), before);
    EXPECT_EQ(FreeRoom(card.path()), free);
}

// Counterfeits of 128 MB that keep 48 MB: one drops what lands past it, the other writes it
// again from 24 MB on. The check finds the room that keeps its data, and exits with 5.
TEST_F(CardCheck, ACounterfeitIsFoundAndTheRoomItKeepsMeasured) {
    struct Case {
        const char* name;
        long long wrapFrom;
    } cases[] = {{"drops past its real size", -1}, {"wraps around", 24 << 20}};
    const long long claims = 128 << 20, keeps = 48 << 20;
    for (const Case& c : cases) {
        LoopCard card(LoopCard::Format::Ext4, claims, true, 0, false, keeps, c.wrapFrom);
        if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
        PutCardFiles(card.path());
        auto before = CardFiles(card.path());
        // The card's files and tables lie in its first part, which it keeps; the check fills
        // the room from there on.
        uint64_t keptOfTheFreeRoom = keeps - (claims - FreeRoom(card.path(), true));

        std::string result = Check(card.path());
        EXPECT_EQ(run.exit, 5) << c.name << ": " << run.err;
        uint64_t good = Number(result, "good");
        EXPECT_NEAR(double(good), double(keptOfTheFreeRoom), keeps * 0.05) << c.name;
        EXPECT_EQ(Field(result, "verdict").rfind("Counterfeit or failing: only ", 0), 0u)
            << result;
        if (c.wrapFrom >= 0)
            EXPECT_GT(Number(result, "overwritten"), uint64_t(16) << 20) << c.name;
        else
            EXPECT_GT(Number(result, "lost"), uint64_t(64) << 20) << c.name;
        EXPECT_EQ(CardFiles(card.path()), before) << c.name;
    }
}

// Without --json the figures and the verdict go to standard output; on a tmpfs card, which
// takes no O_DIRECT, the check is flushed and read afresh instead. --size checks that much.
TEST_F(CardCheck, SizeChecksThatMuchOfTheFreeRoom) {
    TmpfsCard card("64m", "check");
    if (!card.mounted()) GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
    PutCardFiles(card.path());
    auto before = CardFiles(card.path());
    run = Ludrin({"check", "--card", card.path(), "--size", "16"}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_NE(run.out.find("Room checked\t16.0 MB\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nGenuine: 16.0 MB hold their data; writes "), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("Writing 100% of 16.0 MB"), std::string::npos) << run.err;
    EXPECT_EQ(CardFiles(card.path()), before);
}

// A check killed outright leaves its files: the next check or store onto the card removes them.
TEST_F(CardCheck, WhatAKilledCheckLeftIsRemovedByTheNextOne) {
    TmpfsCard card("16m", "check-left");
    if (!card.mounted()) GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
    PutCardFiles(card.path());
    auto before = CardFiles(card.path());
    std::ofstream(card.path() + "/.ludrin-check-0001.tmp") << std::string(4 << 20, 'x');
    std::ofstream(card.path() + "/.ludrin-check-0002.tmp") << std::string(1 << 20, 'x');
    run = Ludrin({"check", "--card", card.path(), "--size", "2"}, home);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(CardFiles(card.path()), before);
}

// Ctrl+C in the middle of writing, or the terminal closed: the check stops, exit 3, and removes
// what it wrote.
TEST_F(CardCheck, CtrlCOrAClosedTerminalRemovesWhatTheCheckWrote) {
    LoopCard card(LoopCard::Format::Ext4, 64 << 20, true, /*bytesPerSecond=*/16 << 20);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    PutCardFiles(card.path());
    auto before = CardFiles(card.path());
    uint64_t free = FreeRoom(card.path());
    for (int signal : {SIGINT, SIGHUP}) {
        run = Ludrin({"check", "--card", card.path(), "--json"}, home, /*interruptAfter=*/4,
                     false, false, signal);
        EXPECT_EQ(run.exit, 3) << signal << ": " << run.err;
        EXPECT_NE(run.err.find("The card check was stopped. Nothing of it is left on the SD card."),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(CardFiles(card.path()), before);
        EXPECT_EQ(FreeRoom(card.path()), free);
    }
}

// `ludrin check --json | head -3`: once nobody reads its output the check stops as on Ctrl+C,
// and removes what it wrote.
TEST_F(CardCheck, OutputThatNobodyReadsStopsTheCheckAndRemovesIt) {
    LoopCard card(LoopCard::Format::Ext4, 48 << 20, true, /*bytesPerSecond=*/4 << 20);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    uint64_t free = FreeRoom(card.path());
    std::string command = "HOME=" + home + " DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent " +
                          LUDRIN_PROGRAM + " check --json --card " + card.path() + " 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    char line[512];
    for (int i = 0; i < 3; ++i) ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    int status = ::pclose(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(FreeRoom(card.path()), free);
    for (const auto& e : fs::directory_iterator(card.path()))
        EXPECT_NE(e.path().filename().string().rfind(".ludrin-check-", 0), 0u) << e.path();
}

// A card taken out in the middle of its check fails every request, as a failing card does: it
// is not called counterfeit, but not checked (exit 4).
TEST_F(CardCheck, ACardTakenOutDuringTheCheckGetsNoVerdict) {
    LoopCard card(LoopCard::Format::Ext4, 48 << 20, true, /*bytesPerSecond=*/4 << 20);
    if (!card.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    std::thread check([&] { run = Ludrin({"check", "--card", card.path(), "--json"}, home); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    card.Pull();
    check.join();
    EXPECT_EQ(run.exit, 4) << run.err;
    EXPECT_NE(run.err.find("The SD card was taken out during the check: it was not checked."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Counterfeit"), std::string::npos) << run.out;
}

TEST_F(CardCheck, NoCardAWriteProtectedOneAndWrongSizesAreRefused) {
    TmpfsCard card("8m", "check-ro");
    if (!card.mounted()) GTEST_SKIP() << "mounting a tmpfs under /media is not allowed here";
    ASSERT_EQ(::mount(nullptr, card.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    struct Case {
        std::vector<std::string> arguments;
        int exit;
        const char* message;
    } cases[] = {
        {{"check", "--card", card.path()}, 4, "The SD card is write-protected"},
        {{"check", "--card", "/media/none"}, 4, "No card drive '/media/none'"},
        {{"check", "--card", card.path(), "--size", "0"}, 64, "ludrin: option --size takes"},
        {{"check", "--card", card.path(), "--size", "lots"}, 64, "ludrin: option --size takes"},
        {{"check", "--card", card.path(), "--size"}, 64, "ludrin: option --size needs a value"},
        {{"check", "--size", "5"}, 64, "ludrin: check needs --card CARD"},
        {{"check", "--card", card.path(), "--card", "/media/other"},
         64,
         "ludrin: option --card given twice"},
        {{"check", "--card", card.path(), "--size", "1", "--size", "2"},
         64,
         "ludrin: option --size given twice"},
    };
    for (const Case& c : cases) {
        run = Ludrin(c.arguments, home);
        EXPECT_EQ(run.exit, c.exit) << c.message << ": " << run.err;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
    ::mount(nullptr, card.path().c_str(), nullptr, MS_REMOUNT, nullptr);
}

}  // namespace
