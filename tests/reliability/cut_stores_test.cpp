// Stores of many files cut short at every step in turn, as a pulled card, a flat battery or a
// crash cuts them, and with a failure injected at every step: afterwards the card holds the old
// set whole or the new set whole (after a failed picture, the new set without it), never a play
// list that names a missing picture, and the next store removes what the cut one left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <FreeImage.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>

#include "card/drive_tracking.h"
#include "cardstore/file_calls.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "labels/labels_file.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/file_call_seam.h"
#include "support/test_services.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

using Seam = FileCallSeam;

// Runs `store` in a child process cut short at call `cut`, as the program would be.
void RunCutAt(int cut, const std::function<void()>& store) {
    pid_t child = fork();
    if (child == 0) {
        Seam::Install(cut, 0, 0);
        store();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The store in the child ended at the cut, not before it and not by a crash.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Seam::kCutExit)
        << "call " << cut << ": " << (WIFEXITED(status) ? "exit " : "signal ")
        << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
}

std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().rfind(".ludrin-", 0) == 0)
            found.push_back(e.path().string());
    return found;
}

// What a directory holds: each file's bytes by name.
using Files = std::map<std::string, std::vector<uint8_t>>;
Files Contents(const std::string& dir) {
    Files files;
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().rfind(".ludrin-", 0) != 0)
            files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path().string());
    return files;
}

void AddSlides(SlideList& slides, unsigned firstMark, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        FIBITMAP* b = MarkedPicture(240 + firstMark + i, 320);
        FIBITMAP* slide = FreeImage_Copy(b, int(firstMark + i), 320, int(firstMark + i) + 240, 0);
        FreeImage_Unload(b);
        slides.Append(MakeDisplayText("src" + std::to_string(firstMark + i) + ".jpg"),
                      OwnedPicture(slide));
    }
}

// How a card's picture folder is switched: by one exchange of names, by two renames where the
// file system cannot exchange, or file by file where its driver loses a renamed folder's files.
enum class Switch { Exchange, TwoRenames, FileByFile };

// A slideshow save onto the card or a PC folder over an old slideshow of four pictures; the new
// one has three, so the fourth old picture must go on the card.
class CutSlideshowSave : public ::testing::TestWithParam<SlideshowTarget> {
protected:
    void SetUp() override { Prepare(s.AddCard('E')); }
    void Prepare(const std::string& cardRoot) {
        root = cardRoot;
        drive.Choose("E:");
        dir = root + "/pictures";
        AddSlides(oldSlides, 1, 4);
        AddSlides(newSlides, 11, 3);
        // The two sets as a save without any cut writes them.
        Reset();
        oldFiles = Contents(dir);
        Save();
        newFiles = Contents(dir);
        ASSERT_EQ(newFiles.size(), GetParam() == SlideshowTarget::Card ? 4u : 5u);
    }
    void TearDown() override { Seam::Remove(); }
    // The card as it was before the store: the old slideshow, written without a cut.
    void Reset() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(Write(oldSlides));
        s.prompt.texts.clear();
    }
    bool Write(const SlideList& slides) {
        return GetParam() == SlideshowTarget::Card
                   ? SaveSlideshowToCard(slides, drive, s.prompt).Stored()
                   : WriteSlideshow(slides, dir + "/slidshow.txt", SlideshowTarget::Pc, s.prompt)
                         .Stored();
    }
    void Save() { Write(newSlides); }
    void SweepEveryCut(Switch way);

    // "old", "new" or "new without failed pictures" when the play list and every picture it
    // names belong to one set; "mixed" when they do not; "broken" when a named picture is missing.
    std::string State() {
        if (!fs::exists(dir)) return "no folder";
        Files now = Contents(dir);
        if (!now.count("slidshow.txt")) return "no play list";
        const Files* set = now["slidshow.txt"] == oldFiles["slidshow.txt"] ? &oldFiles : &newFiles;
        std::string list(now["slidshow.txt"].begin(), now["slidshow.txt"].end());
        std::string setList((*set).at("slidshow.txt").begin(), (*set).at("slidshow.txt").end());
        bool mixed = false;
        size_t start = list.find("\r\n") + 2;
        while (start < list.size()) {
            size_t end = list.find("\r\n", start);
            std::string line = list.substr(start, end - start);
            if (setList.find(line + "\r\n") == std::string::npos) mixed = true;
            std::string name = line.substr(0, line.find('['));
            if (!now.count(name)) return "broken: " + name + " missing";
            if (!set->count(name) || now[name] != set->at(name)) mixed = true;
            start = end + 2;
        }
        if (mixed) return "mixed";
        if (set == &oldFiles) return "old";
        return list == setList ? "new" : "new without failed pictures";
    }

    TestServices s;
    DriveTracking drive;
    std::string root, dir;
    SlideList oldSlides, newSlides;
    Files oldFiles, newFiles;
};

// The next store of another part, after a cut: it removes what the cut store left, and puts an
// old folder set aside back where no new one took its place.
void StoreLabelsOnCard(ScriptedPrompt& prompt) {
    LabelSet labels;
    SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", prompt);
}

// A save cut at every call in turn, the card's folder switched `way`: afterwards the card holds
// one whole slideshow (or, file by file, for a moment none), and the next saves clean up.
void CutSlideshowSave::SweepEveryCut(Switch way) {
    // On the PC each file is renamed over its old self.
    bool card = GetParam() == SlideshowTarget::Card;
    {
        bool refuseExchange = way == Switch::TwoRenames;
        bool fileByFile = way == Switch::FileByFile;
        // The calls of a whole save, counted.
        Reset();
        Seam::Install(0, 0, 0);
        Seam::refuseExchange = refuseExchange;
        Seam::losesRenamedFolders = fileByFile;
        Save();
        EXPECT_EQ(Contents(dir), newFiles);
        std::vector<std::string> kinds = Seam::kinds;
        Seam::Remove();
        ASSERT_GT(kinds.size(), 10u);
        int renames = 0, withoutFolder = 0, withoutList = 0;
        for (size_t cut = 1; cut <= kinds.size(); ++cut) {
            Reset();
            RunCutAt(int(cut), [this, refuseExchange, fileByFile] {
                Seam::refuseExchange = refuseExchange;
                Seam::losesRenamedFolders = fileByFile;
                Save();
            });
            std::string state = State();
            std::string step = kinds[cut - 1] + " (call " + std::to_string(cut) + ")" +
                               (refuseExchange ? " without exchange" : "") +
                               (fileByFile ? " file by file" : "");
            renames += kinds[cut - 1] == "rename";
            if (card) {
                // Never a mix; between the two renames, for a moment, no folder; file by file,
                // between the old play list's removal and the new one's arrival, no play list.
                EXPECT_TRUE(state == "old" || state == "new" ||
                            (refuseExchange && state == "no folder") ||
                            (fileByFile && state == "no play list"))
                    << step << ": " << state;
                withoutFolder += state == "no folder";
                withoutList += state == "no play list";
                // A store of another part puts the old folder back and leaves no temporary.
                StoreLabelsOnCard(s.prompt);
                EXPECT_TRUE(State() == "old" || State() == "new" ||
                            (fileByFile && State() == "no play list"))
                    << step << ": " << State();
                EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
                fs::remove(root + "/labels.dat");
            } else if (kinds[cut - 1] == "rename") {
                // On the PC a cut between the renames may mix, never so that the play list
                // names a missing picture.
                EXPECT_TRUE(state == "old" || state == "new" || state == "mixed")
                    << step << ": " << state;
            } else {
                EXPECT_TRUE(state == "old" || state == "new") << step << ": " << state;
            }
            // The next save writes the new set whole.
            s.prompt.texts.clear();
            Save();
            EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
            EXPECT_EQ(Contents(dir), newFiles) << step;
            EXPECT_EQ(s.prompt.texts.size(), 1u) << step;  // "Saved slideshow to ..."
        }
        if (card) {
            EXPECT_EQ(withoutFolder, refuseExchange ? 1 : 0);
            EXPECT_EQ(withoutList > 0, fileByFile);  // the list went first
        } else {
            EXPECT_EQ(renames, 4);  // three pictures and the play list
        }
    }
}

TEST_P(CutSlideshowSave, EveryCutLeavesOneWholeSlideshowAndTheNextSaveCleansUp) {
    SweepEveryCut(Switch::Exchange);
}

TEST_P(CutSlideshowSave, EveryCutWithoutAnExchangeLeavesOneWholeSlideshow) {
    if (GetParam() != SlideshowTarget::Card) GTEST_SKIP() << "the PC's folder is not replaced";
    SweepEveryCut(Switch::TwoRenames);
}

TEST_P(CutSlideshowSave, EveryCutFileByFileLeavesOneSlideshowOrNoPlayList) {
    if (GetParam() != SlideshowTarget::Card) GTEST_SKIP() << "the PC's folder is not replaced";
    SweepEveryCut(Switch::FileByFile);
}

// Files in the card's picture folder that belong to no slideshow stay, in a folder of their own
// too; the old pictures go.
TEST_P(CutSlideshowSave, TheNewPictureFolderKeepsFilesOutsideTheSlideshow) {
    if (GetParam() != SlideshowTarget::Card) GTEST_SKIP() << "the PC's folder is not replaced";
    Reset();
    WriteText(dir + "/notes.txt", "kept");
    fs::create_directories(dir + "/old/deeper");
    WriteText(dir + "/old/deeper/pict0009.bmp", "kept too");
    Save();
    Files now = Contents(dir);
    EXPECT_EQ(now.erase("notes.txt"), 1u);
    EXPECT_EQ(now.erase("old/deeper/pict0009.bmp"), 1u);
    EXPECT_EQ(now, newFiles);
    EXPECT_EQ(ReadText(dir + "/notes.txt"), "kept");
}

TEST_P(CutSlideshowSave, AFailureAtAnyStepLeavesAWholeSlideshow) {
    Reset();
    Seam::Install(0, 0, 0);
    Save();
    Seam::Remove();
    size_t calls = Seam::kinds.size();
    std::vector<std::string> kinds = Seam::kinds;
    for (int error : {EIO, ENOSPC}) {
        for (size_t at = 1; at <= calls; ++at) {
            Reset();
            Seam::Install(0, int(at), error);
            Save();
            Seam::Remove();
            std::string step = std::string(error == EIO ? "EIO" : "ENOSPC") + " at " +
                               kinds[at - 1] + " (call " + std::to_string(at) + ")";
            // On the PC a failed rename is the one step that may leave the sets mixed, as a cut
            // there does; the message tells the user to store again. The card's folder is
            // swapped whole or not at all.
            std::string state = State();
            bool inSwitch = GetParam() == SlideshowTarget::Pc && kinds[at - 1] == "rename";
            EXPECT_TRUE(state == "old" || state == "new" ||
                        state == "new without failed pictures" || (inSwitch && state == "mixed"))
                << step << ": " << state;
            // A card that failed ends the save with one message.
            if (error == EIO) {
                EXPECT_LE(s.prompt.texts.size(), 1u) << step;
            }
            // What a failed removal left, the next save removes.
            Save();
            EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
            EXPECT_EQ(Contents(dir), newFiles) << step;
        }
    }
}

// A card that goes away in the middle of a save of many pictures: one message, not one per
// picture, and the old slideshow whole.
TEST_P(CutSlideshowSave, ACardThatGoesAwayGivesOneMessage) {
    SlideList many;
    AddSlides(many, 20, 30);
    Reset();
    Seam::Install(0, 0, 0);
    FileCalls& c = CardFileCalls();
    c.write = [](int fd, const void* d, size_t n) -> ssize_t {
        if (++Seam::count > 10) {
            errno = ENODEV;
            return -1;
        }
        return SystemFileCalls().write(fd, d, n);
    };
    EXPECT_FALSE(Write(many));
    Seam::Remove();
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
    EXPECT_EQ(State(), "old");
    EXPECT_EQ(Temporaries(root), std::vector<std::string>{});
}

// Cancel before the switch leaves the old slideshow as it was.
TEST_P(CutSlideshowSave, CancelLeavesTheOldSlideshow) {
    Reset();
    s.progress.cancelAtStep = 2;
    Save();
    EXPECT_EQ(State(), "old");
    EXPECT_EQ(Contents(dir), oldFiles);
    ASSERT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_EQ(s.prompt.texts[0].rfind("Cancelled: nothing ", 0), 0u) << s.prompt.texts[0];
}

INSTANTIATE_TEST_SUITE_P(CardAndPc, CutSlideshowSave,
                         ::testing::Values(SlideshowTarget::Card, SlideshowTarget::Pc),
                         [](const auto& info) {
                             return info.param == SlideshowTarget::Card ? "Card" : "Pc";
                         });

// A card without room for the new slideshow beside the old one (a tmpfs of five pictures): the
// save reuses the old one's room, removing the old play list first and writing the new one
// last, so that a cut anywhere leaves the old slideshow, the new one, or no play list, never a
// play list that names a picture that is gone or foreign.
class CutInPlaceSave : public CutSlideshowSave {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: the small-card cut is skipped";
        card = std::make_unique<TmpfsCard>("1200k");
        if (!card->mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here; skipped";
        s.drives.roots['E'] = card->path();
        Prepare(card->path());
    }
    std::unique_ptr<TmpfsCard> card;
};

TEST_P(CutInPlaceSave, EveryCutLeavesTheOldTheNewOrNoPlayList) {
    Reset();
    Seam::Install(0, 0, 0);
    Save();
    Seam::Remove();
    std::vector<std::string> kinds = Seam::kinds;
    auto first = [&](const char* kind) { return std::find(kinds.begin(), kinds.end(), kind); };
    // Written in place: the old play list goes before the first picture is written.
    ASSERT_NE(first("unlink"), kinds.end());
    ASSERT_LT(first("unlink"), first("write"));
    int withoutPlayList = 0;
    for (size_t cut = 1; cut <= kinds.size(); ++cut) {
        Reset();
        RunCutAt(int(cut), [this] { Save(); });
        std::string state = State();
        std::string step = kinds[cut - 1] + " (call " + std::to_string(cut) + ")";
        EXPECT_TRUE(state == "old" || state == "new" || state == "no play list")
            << step << ": " << state;
        withoutPlayList += state == "no play list";
        s.prompt.texts.clear();
        Save();
        EXPECT_EQ(Contents(dir), newFiles) << step;
        EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
    }
    EXPECT_GT(withoutPlayList, 0);  // the old play list went before the old pictures
}

// An input/output error at any step of the in-place save: a message that the card holds no
// slideshow exactly when it holds none, and never that nothing was changed.
TEST_P(CutInPlaceSave, AFailureSaysWhenTheCardHoldsNoSlideshow) {
    Reset();
    Seam::Install(0, 0, 0);
    Save();
    Seam::Remove();
    std::vector<std::string> kinds = Seam::kinds;
    int withoutPlayList = 0;
    for (size_t at = 1; at <= kinds.size(); ++at) {
        Reset();
        Seam::Install(0, int(at), EIO);
        Save();
        Seam::Remove();
        std::string step = kinds[at - 1] + " (call " + std::to_string(at) + ")";
        std::string state = State();
        std::string said;
        for (const std::string& text : s.prompt.texts) said += text + "|";
        bool saysNone = said.find("holds no slideshow now") != std::string::npos;
        EXPECT_EQ(saysNone, state == "no play list") << step << ": " << state << ": " << said;
        EXPECT_EQ(said.find("Nothing on the SD card was changed"), std::string::npos) << step;
        withoutPlayList += state == "no play list";
    }
    EXPECT_GT(withoutPlayList, 0);
}

INSTANTIATE_TEST_SUITE_P(Card, CutInPlaceSave, ::testing::Values(SlideshowTarget::Card));
// A firmware package over an older one: a.bin and img/x.bmp replaced, c.bin new, b.bin kept.
class CutFirmwareStore : public ::testing::Test {
protected:
    void SetUp() override {
        root = s.AddCard('E');
        package = s.dir / "fw.zip";
        zipFile zip = zipOpen(package.c_str(), APPEND_STATUS_CREATE);
        for (auto [name, data] : {std::pair{"a.bin", std::string(5000, 'A')},
                                  {"c.bin", std::string(3000, 'C')},
                                  {"x.bmp", std::string(2000, 'X')}}) {
            zip_fileinfo info{};
            zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
            zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        Reset();
        oldFiles = Contents(root + "/firmware");
        Store();
        newFiles = Contents(root + "/firmware");
    }
    void TearDown() override { Seam::Remove(); }
    void Reset() {
        fs::remove_all(root + "/firmware");
        fs::create_directories(root + "/firmware/img");
        WriteText(root + "/firmware/a.bin", "old a");
        WriteText(root + "/firmware/b.bin", "old b");
        WriteText(root + "/firmware/img/x.bmp", "old x");
        s.prompt.texts.clear();
    }
    void Store() { StoreFirmwarePackage(package, "E:", s.prompt); }
    // "old" or "new" when every file belongs to one package; "mixed" when each file is whole
    // but they come from both; "broken" when a file is neither its old nor its new self.
    std::string State() {
        if (!fs::exists(root + "/firmware")) return "no folder";
        Files now = Contents(root + "/firmware");
        if (now == oldFiles) return "old";
        if (now == newFiles) return "new";
        for (const auto& [name, bytes] : now) {
            bool wasOld = oldFiles.count(name) && oldFiles.at(name) == bytes;
            bool isNew = newFiles.count(name) && newFiles.at(name) == bytes;
            if (!wasOld && !isNew) return "broken: " + name;
        }
        return "mixed";
    }

    TestServices s;
    std::string root, package;
    Files oldFiles, newFiles;
};

TEST_F(CutFirmwareStore, EveryCutLeavesOnePackageWholeAndTheNextStoreCleansUp) {
    ASSERT_EQ(newFiles.size(), 4u);  // b.bin, which the package does not hold, is kept
    for (Switch way : {Switch::Exchange, Switch::TwoRenames, Switch::FileByFile}) {
        bool refuseExchange = way == Switch::TwoRenames;
        bool fileByFile = way == Switch::FileByFile;
        Reset();
        Seam::Install(0, 0, 0);
        Seam::refuseExchange = refuseExchange;
        Seam::losesRenamedFolders = fileByFile;
        Store();
        EXPECT_EQ(State(), "new");
        std::vector<std::string> kinds = Seam::kinds;
        Seam::Remove();
        int withoutFolder = 0, mixed = 0;
        for (size_t cut = 1; cut <= kinds.size(); ++cut) {
            Reset();
            RunCutAt(int(cut), [this, refuseExchange, fileByFile] {
                Seam::refuseExchange = refuseExchange;
                Seam::losesRenamedFolders = fileByFile;
                Store();
            });
            std::string step = kinds[cut - 1] + " (call " + std::to_string(cut) + ")" +
                               (refuseExchange ? " without exchange" : "") +
                               (fileByFile ? " file by file" : "");
            std::string state = State();
            // File by file, a package has no file that names the others: between its renames
            // the folder holds whole files of both, as in the in-place order.
            EXPECT_TRUE(state == "old" || state == "new" ||
                        (refuseExchange && state == "no folder") ||
                        (fileByFile && state == "mixed"))
                << step << ": " << state;
            withoutFolder += state == "no folder";
            mixed += state == "mixed";
            // A store of another part puts the old folder back and leaves no temporary.
            StoreLabelsOnCard(s.prompt);
            EXPECT_TRUE(State() == "old" || State() == "new" || (fileByFile && State() == "mixed"))
                << step << ": " << State();
            EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
            fs::remove(root + "/labels.dat");
            s.prompt.texts.clear();
            Store();
            EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
            EXPECT_EQ(State(), "new") << step;
            EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"3 files saved to SD card"}) << step;
        }
        EXPECT_EQ(withoutFolder, refuseExchange ? 1 : 0);
        EXPECT_EQ(mixed, fileByFile ? 2 : 0);  // after the first and the second of three renames
    }
}

TEST_F(CutFirmwareStore, AFailureAtAnyStepLeavesOnePackageWhole) {
    Reset();
    Seam::Install(0, 0, 0);
    Store();
    Seam::Remove();
    std::vector<std::string> kinds = Seam::kinds;
    for (size_t at = 1; at <= kinds.size(); ++at) {
        Reset();
        Seam::Install(0, int(at), EIO);
        Store();
        Seam::Remove();
        std::string step = kinds[at - 1] + " (call " + std::to_string(at) + ")";
        std::string state = State();
        EXPECT_TRUE(state == "old" || state == "new") << step << ": " << state;
        EXPECT_LE(s.prompt.texts.size(), 1u) << step;
        Store();
        EXPECT_EQ(Temporaries(root), std::vector<std::string>{}) << step;
        EXPECT_EQ(State(), "new") << step;
    }
}

}  // namespace
