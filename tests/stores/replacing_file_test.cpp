#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "card/drive_tracking.h"
#include "cardstore/card_session.h"
#include "cardstore/replacing_file.h"
#include "pages/labels_page.h"
#include "pages/parameter_page.h"
#include "support/file_call_seam.h"
#include "support/finish_jobs.h"
#include "support/page_fixture.h"

namespace fs = std::filesystem;

namespace {

// One whole file written in a session of its own on the path's card (or the PC).
int WriteWhole(const std::string& path, const void* data, size_t size) {
    return WriteWholeFile(CardSession(CardPlaceOf(path)), path, data, size);
}

class ReplacingWrites : public ::testing::Test {
protected:
    void SetUp() override {
        card = s.AddCard('E');
        FileCallSeam::Install();
    }
    void TearDown() override { CardFileCalls() = SystemFileCalls(); }
    std::vector<std::string> CardFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(card))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TestServices s;
    std::string card;
};

TEST_F(ReplacingWrites, BytesAreSyncedBeforeTheRenameAndTheDirectoryAfterIt) {
    ASSERT_EQ(WriteWhole("E:\\labels.dat", "new", 3), 0);
    // Written, flushed, read back from the card, and only then renamed into place; the
    // directory is synced after the rename.
    auto first = [&](const char* call) {
        return std::find(FileCallSeam::kinds.begin(), FileCallSeam::kinds.end(), call) -
               FileCallSeam::kinds.begin();
    };
    auto last = [&](const char* call) {
        return FileCallSeam::kinds.rend() -
               std::find(FileCallSeam::kinds.rbegin(), FileCallSeam::kinds.rend(), call) - 1;
    };
    EXPECT_LT(last("write"), first("fdatasync"));
    EXPECT_LT(first("fdatasync"), first("read"));
    EXPECT_LT(last("read"), first("rename"));
    EXPECT_LT(first("rename"), last("fsync"));
    EXPECT_EQ(first("rename"), last("rename"));
    EXPECT_EQ(ReadText(card + "/labels.dat"), "new");
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"labels.dat"});
}

TEST_F(ReplacingWrites, AFailureAtAnyStepIsAFailureAndLeavesTheOldFile) {
    for (const char* step : {"write", "fdatasync", "close", "read", "rename"}) {
        WriteText(card + "/labels.dat", "old");
        FileCallSeam::failKind = step;
        // A card that cannot give the file back has not shown that it kept it: a failure of its
        // own, not a card that gave other bytes back.
        int expected = std::string(step) == "read" ? WHOLE_FILE_ERR_UNREAD : WHOLE_FILE_ERR_WRITE;
        EXPECT_EQ(WriteWhole("E:\\labels.dat", "new", 3), expected) << step;
        EXPECT_EQ(ReadText(card + "/labels.dat"), "old") << step;
        EXPECT_EQ(CardFiles(), std::vector<std::string>{"labels.dat"})
            << step;  // no temporary behind
    }
    // The directory sync comes after the rename: the new file is there but not known to be on
    // the medium, so it is still no success.
    FileCallSeam::failKind = "fsync";
    EXPECT_EQ(WriteWhole("E:\\labels.dat", "new", 3), -3);
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"labels.dat"});
}

TEST_F(ReplacingWrites, NothingIsTouchedWhenTheTemporaryCannotBeMade) {
    EXPECT_EQ(WriteWhole("E:\\missing\\labels.dat", "x", 1), -1);
    EXPECT_EQ(WriteWhole("F:\\labels.dat", "x", 1), -1);  // no such drive
    fs::create_directory(card + "/dir.dat");
    EXPECT_EQ(WriteWhole("E:\\dir.dat", "x", 1),
              -1);  // a directory is never replaced by a file
    EXPECT_TRUE(fs::is_directory(card + "/dir.dat"));
    EXPECT_EQ(CardFiles(), std::vector<std::string>{"dir.dat"});
}

TEST_F(ReplacingWrites, ALinkIsWrittenThroughAndADeviceNeverReplaced) {
    WriteText(card + "/real.dat", "old");
    fs::create_symlink(card + "/real.dat", card + "/link.dat");
    ASSERT_EQ(WriteWhole("E:\\link.dat", "new", 3), 0);
    EXPECT_TRUE(fs::is_symlink(card + "/link.dat"));
    EXPECT_EQ(ReadText(card + "/real.dat"), "new");
    if (Exists("/dev/null")) {
        EXPECT_EQ(WriteWhole("/dev/null", "x", 1), -1);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        EXPECT_FALSE(Exists("/dev/null.tmp"));
    }
}

TEST_F(ReplacingWrites, TheReplacementKeepsTheOldFilesAccessRights) {
    WriteText(card + "/params.par", "old");
    fs::permissions(card + "/params.par", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(WriteWhole(card + "/params.par", "new", 3), 0);
    EXPECT_EQ(fs::status(card + "/params.par").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ReplacingWrites, NoOtherFileIsTouchedWhateverItsName) {
    WriteText(card + "/labels.dat.tmp", "a file of the user's");
    std::string longName(255, 'n');  // the longest name a file may have
    ASSERT_EQ(WriteWhole("E:\\labels.dat", "new", 3), 0);
    ASSERT_EQ(WriteWhole("E:\\" + longName, "long", 4), 0);
    EXPECT_EQ(CardFiles(), (std::vector<std::string>{"labels.dat", "labels.dat.tmp", longName}));
    EXPECT_EQ(ReadText(card + "/labels.dat.tmp"), "a file of the user's");
}

// The pages say "written" only when the sync has worked.
class SyncFailureOnThePages : public ReplacingWrites {
protected:
    template <typename Page>
    std::vector<std::string> Store() {
        s.prompt.texts.clear();
        QWidget host;
        Page page(&host, bench);
        page.InitialUpdate();
        QTest::mouseClick(Control<QPushButton>(&page, 1312), Qt::LeftButton);
        FinishJobs();
        return s.prompt.texts;
    }
    Workbench bench;
};

TEST_F(SyncFailureOnThePages, StoresReportTheFailureAndKeepTheOldFiles) {
    bench.drive.Choose("E:");
    WriteText(card + "/labels.dat", "old labels");
    WriteText(card + "/velparam.dat", "old parameters");
    FileCallSeam::failKind = "fdatasync";
    EXPECT_EQ(Store<CLabelsPage>(), std::vector<std::string>{"Could not write to SD card!"});
    EXPECT_EQ(Store<CParameterPage>(), std::vector<std::string>{"Could not write to SD card!"});
    EXPECT_EQ(ReadText(card + "/labels.dat"), "old labels");
    EXPECT_EQ(ReadText(card + "/velparam.dat"), "old parameters");
    FileCallSeam::failKind = "";
    EXPECT_EQ(Store<CLabelsPage>(), std::vector<std::string>{"Labels written successfully"});
    EXPECT_EQ(fs::file_size(card + "/labels.dat"), 244u);
}

}  // namespace
