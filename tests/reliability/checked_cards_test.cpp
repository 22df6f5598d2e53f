// The card check on the Cards page's jobs, on block-device cards of the tests' own: a
// counterfeit among honest cards gets no set and its verdict, the honest one is checked and
// written; Stop in the middle of a slow card's check ends it soon and leaves nothing of it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "batch/card_batch.h"
#include "batch/card_set.h"
#include "labels/labels_file.h"
#include "check/card_check.h"
#include "support/loop_card.h"
#include "support/passthrough_card.h"
#include "support/test_services.h"

namespace fs = std::filesystem;

namespace {

struct Ended : CardBatchView {
    void CardAdded(size_t, const CardLine&) override {}
    void CardChanged(size_t, const CardLine& line) override { lastStep = line.step; }
    void CardMessage(size_t, const CardLine&, const std::string&) override {}
    void CardEnded(size_t, const CardLine& line) override {
        ended.push_back(line.card + " " + ResultText(line));
    }
    std::string lastStep;
    std::vector<std::string> ended;
};

void RunToEnd(CardBatch& batch, int seconds) {
    batch.Step();
    batch.TakeNoNewCards();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (batch.Busy() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        batch.Step();
    }
}

std::vector<std::string> CheckFilesOn(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(root))
        if (e.path().filename().string().rfind(".ludrin-check-", 0) == 0)
            found.push_back(e.path().filename());
    return found;
}

class CheckedCards : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: the tests on block-device cards are skipped";
        ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(DefaultLabels())), 0);
        record = s.dir / "cards.csv";
    }
    TestServices s;
    Ended view;
    std::string record;
};

TEST_F(CheckedCards, ACounterfeitGetsNoSetAndTheHonestCardIsCheckedAndWritten) {
    LoopCard fake(LoopCard::Format::Ext4, 128 << 20, true, 0, false, /*keeps=*/48 << 20);
    LoopCard honest(LoopCard::Format::Ext4, 64 << 20, true);
    if (!fake.ready() || !honest.ready())
        GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    s.drives.roots['E'] = fake.path();
    s.drives.roots['F'] = honest.path();
    PreparedSet prepared;
    ASSERT_TRUE(PrepareSet(CardSet{"", "", {}, s.dir / "set.lab"}, prepared, s.prompt));
    {
        CardBatch batch(CardWork{&prepared, true}, s.drives, view, record);
        RunToEnd(batch, 60);
        ASSERT_FALSE(batch.Busy());
        EXPECT_EQ(batch.Lines()[0].result, CardResult::DataLost);
        EXPECT_EQ(batch.Lines()[1].result, CardResult::Written);
        CardCounts counts = CountResults(batch.Lines());
        EXPECT_EQ(counts.dataLost, 1u);
        EXPECT_EQ(counts.genuine, 1u);
        EXPECT_EQ(counts.written, 1u);
    }
    std::sort(view.ended.begin(), view.ended.end());
    ASSERT_EQ(view.ended.size(), 2u);
    EXPECT_EQ(view.ended[0].rfind("E: not written: Counterfeit or failing: only ", 0), 0u)
        << view.ended[0];
    EXPECT_EQ(view.ended[1], "F: written and read back");
    EXPECT_FALSE(fs::exists(fake.path() + "/labels.dat"));
    EXPECT_EQ(fs::file_size(honest.path() + "/labels.dat"), 244u);
    EXPECT_TRUE(CheckFilesOn(fake.path()).empty());
    EXPECT_TRUE(CheckFilesOn(honest.path()).empty());
    std::ifstream in(record);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("written and read back,\"Genuine: "), std::string::npos) << text;
    EXPECT_NE(text.find("hold their data.,Counterfeit or failing: only "), std::string::npos)
        << text;
    EXPECT_NE(text.find(",not written: Counterfeit or failing: only "), std::string::npos)
        << text;
}

// A card of 2 MB/s: Stop ends its check within a couple of seconds, and its check files go.
TEST_F(CheckedCards, StopEndsASlowCardsCheckSoonAndLeavesNothingOfIt) {
    LoopCard slow(LoopCard::Format::Ext4, 64 << 20, true, /*bytesPerSecond=*/2 << 20);
    if (!slow.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    s.drives.roots['E'] = slow.path();
    std::ofstream(slow.path() + "/labels.dat") << "kept";
    ::sync();
    CardBatch batch(CardWork{nullptr, true}, s.drives, view, record);
    batch.Step();
    batch.TakeNoNewCards();
    // Well into the writing.
    for (int i = 0; i < 750 && batch.Lines()[0].done < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        batch.Step();
    }
    ASSERT_GE(batch.Lines()[0].done, 10u) << "the check did not get going: " << view.lastStep;
    // The card's line tells the pace and the time left.
    const std::string& step = batch.Lines()[0].step;
    EXPECT_EQ(step.rfind("Writing ", 0), 0u) << step;
    EXPECT_NE(step.find(" MB/s, "), std::string::npos) << step;
    EXPECT_EQ(step.substr(step.size() - 5), " left") << step;
    auto stopped = std::chrono::steady_clock::now();
    batch.Stop();
    RunToEnd(batch, 30);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    ASSERT_FALSE(batch.Busy());
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(view.ended, std::vector<std::string>{"E: stopped"});
    EXPECT_TRUE(CheckFilesOn(slow.path()).empty());
    std::ifstream labels(slow.path() + "/labels.dat");
    std::string kept;
    labels >> kept;
    EXPECT_EQ(kept, "kept");
}

// A card whose file system a helper program serves through FUSE (ntfs-3g, exfat-fuse) reads
// back through the computer's cache what the card may never have kept: the check refuses it
// rather than call it genuine, and writes nothing onto it.
TEST_F(CheckedCards, ACardServedThroughFuseIsRefused) {
    PassThroughCard card(s.dir / "fuse-card");
    if (!card.ready()) GTEST_SKIP() << "no FUSE or python3-fusepy here; skipped";
    s.drives.roots['E'] = card.path();
    CardCheckResult result = CheckCard("E:", 0, s.prompt);
    EXPECT_EQ(result.store.outcome, STORE_FAILED);
    ASSERT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_EQ(s.prompt.texts[0].rfind("The SD card's file system is run by a helper program", 0),
              0u)
        << s.prompt.texts[0];
    EXPECT_TRUE(fs::is_empty(card.path()));
}

// A card with less than 1 MB free says too little to tell: the check says so instead of a
// verdict.
TEST_F(CheckedCards, ACardWithAlmostNoRoomIsNotCalledGenuine) {
    std::string root = s.AddCard('E');
    ASSERT_EQ(::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=2m"), 0);
    std::ofstream(root + "/fill") << std::string((2 << 20) - (400 << 10), 'f');
    CardCheckResult result = CheckCard("E:", 0, s.prompt);
    ::umount2(root.c_str(), MNT_DETACH);
    EXPECT_EQ(result.store.outcome, STORE_FAILED);
    ASSERT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_EQ(s.prompt.texts[0].rfind("The SD card has too little free room to check (", 0), 0u)
        << s.prompt.texts[0];
}

}  // namespace
