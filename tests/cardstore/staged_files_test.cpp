// The safe-write engine on its own, without a window or the program's other parts: a folder
// replaced as a whole, the file-by-file switch it falls back to, the confirmation at the
// folder's name, and what a failed commit says happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"
#include "cardstore/staged_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// Only slides and the play list belong to the set; everything else in the folder is carried.
bool OutsideTheSet(const std::string& relative) {
    return relative.find('/') != std::string::npos ||
           (!relative.ends_with(".bmp") && relative != "list.txt");
}

// An old set of three pictures, a play list and a note of the owner's, on a card of its own (a
// folder taken as the card's root).
struct OldFolder {
    TempDir dir;
    std::string folder = dir / "pictures";
    CardSession session{CardPlace{"E:", dir.path(), false}};
    OldFolder() {
        fs::create_directories(folder + "/sub");
        for (const char* name : {"p0.bmp", "p1.bmp", "p2.bmp"})
            WriteText(folder + "/" + name, "old");
        WriteText(folder + "/list.txt", "old list");
        WriteText(folder + "/notes.txt", "note");
        WriteText(folder + "/sub/inner.txt", "inner");
    }
    ~OldFolder() { CardFileCalls() = SystemFileCalls(); }
    bool StoreNewSet(StagedFiles& store) {
        return store.Stage(folder + "/p0.bmp", "new0", 4) &&
               store.Stage(folder + "/p1.bmp", "new1", 4) &&
               store.Stage(folder + "/list.txt", "new list", 8) && store.Commit();
    }
    void ExpectNewSetWhole() {
        EXPECT_EQ(NamesIn(folder),
                  (std::set<std::string>{"p0.bmp", "p1.bmp", "list.txt", "notes.txt", "sub"}));
        EXPECT_EQ(ReadText(folder + "/p0.bmp"), "new0");
        EXPECT_EQ(ReadText(folder + "/list.txt"), "new list");
        EXPECT_EQ(ReadText(folder + "/notes.txt"), "note");
        EXPECT_EQ(ReadText(folder + "/sub/inner.txt"), "inner");
        EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"pictures"});  // nothing left beside
    }
};

// A folder moved to another name arrives empty, as on a card whose driver loses a renamed
// folder's files.
void LoseRenamedFoldersFiles(const char* to) {
    std::error_code error;
    if (!fs::is_directory(to, error) || fs::is_symlink(to, error)) return;
    for (const auto& e : fs::directory_iterator(to)) fs::remove_all(e.path());
}

TEST(WholeFolder, ReplacesTheSetAndCarriesTheRest) {
    OldFolder old;
    StagedFiles store(old.session, old.folder, OutsideTheSet);
    ASSERT_TRUE(old.StoreNewSet(store));
    old.ExpectNewSetWhole();
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_EQ(store.Stored().size(), 3u);  // what the commit stored, for the record
}

TEST(WholeFolder, ACardThatLosesRenamedFoldersFilesIsSwitchedFileByFile) {
    OldFolder old;
    CardFileCalls().rename = [](const CardSession& s, const char* a, const char* b) {
        int done = SystemFileCalls().rename(s, a, b);
        if (done == 0) LoseRenamedFoldersFiles(b);
        return done;
    };
    CardFileCalls().exchange = [](const CardSession&, const char*, const char*) {
        errno = EINVAL;  // such a driver has no exchange either
        return -1;
    };
    StagedFiles store(old.session, old.folder, OutsideTheSet);
    ASSERT_TRUE(old.StoreNewSet(store)) << store.Error();
    old.ExpectNewSetWhole();
}

TEST(WholeFolder, AFolderMissingItsFilesAtItsNameIsRefusedAndTheOldPutBack) {
    OldFolder old;
    static bool once;
    once = false;
    CardFileCalls().exchange = [](const CardSession& s, const char* a, const char* b) {
        int done = SystemFileCalls().exchange(s, a, b);
        if (done == 0 && !once) LoseRenamedFoldersFiles(b);
        once = true;
        return done;
    };
    StagedFiles store(old.session, old.folder, OutsideTheSet);
    EXPECT_FALSE(old.StoreNewSet(store));
    EXPECT_TRUE(store.LostInSwitch());
    EXPECT_EQ(store.NotKept().size(), 5u);  // the three staged, the note and the inner file
    StoreEvent failure = store.Failure();
    EXPECT_EQ(failure.kind, StoreEventKind::LostInSwitch);
    EXPECT_EQ(failure.files, store.NotKept());
    EXPECT_EQ(NamesIn(old.folder), (std::set<std::string>{"p0.bmp", "p1.bmp", "p2.bmp", "list.txt",
                                                          "notes.txt", "sub"}));
    EXPECT_EQ(ReadText(old.folder + "/p0.bmp"), "old");
    EXPECT_EQ(NamesIn(old.dir.path()), std::set<std::string>{"pictures"});
}

TEST(WholeFolder, CarriedFilesKeepLinksTimesAndRights) {
    OldFolder old;
    fs::create_symlink("../elsewhere/manual.pdf", old.folder + "/manual.pdf");
    struct timespec times[2] = {{1400000000, 0}, {1400000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (old.folder + "/notes.txt").c_str(), times, 0), 0);
    ASSERT_EQ(::chmod((old.folder + "/notes.txt").c_str(), 0640), 0);
    StagedFiles store(old.session, old.folder, OutsideTheSet);
    ASSERT_TRUE(old.StoreNewSet(store));
    EXPECT_EQ(fs::read_symlink(old.folder + "/manual.pdf"), "../elsewhere/manual.pdf");
    struct stat st {};
    ASSERT_EQ(::stat((old.folder + "/notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Staging, ANameStagedTwiceHoldsTheLaterBytesAndCountsTwice) {
    OldFolder old;
    for (auto order : {StagedFiles::Order::Staged, StagedFiles::Order::InPlace}) {
        StagedFiles store(old.session, order);
        ASSERT_TRUE(store.Stage(old.folder + "/p0.bmp", "first", 5));
        ASSERT_TRUE(store.Stage(old.folder + "/p0.bmp", "second", 6));
        EXPECT_EQ(store.Count(), 2u);
        ASSERT_TRUE(store.Commit());
        EXPECT_EQ(ReadText(old.folder + "/p0.bmp"), "second");
    }
}

}  // namespace
