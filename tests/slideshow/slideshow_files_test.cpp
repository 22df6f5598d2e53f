/*
 * Slideshows are saved and read back here as a play list text beside numbered BMP files, in a PC
 * folder or on a card. AddSlide fills bench.slides, WriteSlideshow or SaveSlideshowToCard stores
 * them, and ReadSlideshow appends what a play list names, after the callback from Asking has
 * settled what happens to the slides already there. The tests compare the files' bytes and names,
 * and the messages collected in s.prompt. These texts add up, as do the entries in
 * s.progress.work, so tests clear them between steps.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "card/drive_tracking.h"
#include "cardstore/file_calls.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/test_services.h"
#include "support/tmpfs_card.h"
#include "workbench/workbench.h"

namespace fs = std::filesystem;

namespace {

class SlideshowFiles : public ::testing::Test {
protected:
    // The slide is cut from column mark onwards, so its lower left pixel tells the mark: with mark
    // 2, PlaceOf(slide, 0, 0) is {2, 0}. Slides with different marks thus differ in their bytes.
    // FreeImage_Copy puts top and bottom in order itself, so 320 and 0 take all the rows.
    void AddSlide(const std::string& source, unsigned mark = 0) {
        FIBITMAP* b = MarkedPicture(240 + mark, 320);
        FIBITMAP* slide =
            FreeImage_Copy(b, static_cast<int>(mark), 320, static_cast<int>(mark) + 240, 0);
        FreeImage_Unload(b);
        bench.slides.Append(MakeDisplayText(source), OwnedPicture(slide));
    }
    // What the Images page does before a play list is read into its list: asks, where slides
    // are there, whether to delete them.
    std::function<bool()> Asking(bool* cleared = nullptr) {
        // The slides are counted when the question is due, not when the callback is made. Yes runs
        // the inner function and clears the list, No keeps it, and Cancel makes ReadSlideshow
        // return false. The callback holds the cleared pointer, so that variable must outlive it.
        return [this, cleared] {
            return AskToReplaceSlides(bench.slides.Count(), s.prompt, [this, cleared] {
                bench.slides.Clear();
                if (cleared) *cleared = true;
            });
        };
    }
    std::vector<std::string> Names(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    TestServices s;
    Workbench bench;
};

TEST_F(SlideshowFiles, PictureNames) {
    EXPECT_EQ(PictureFileName(0), "pict0000.bmp");
    EXPECT_EQ(PictureFileName(9), "pict0009.bmp");
    // Four digits are a minimum width, not a limit: 10000 gets five.
    EXPECT_EQ(PictureFileName(10000), "pict10000.bmp");
}

TEST_F(SlideshowFiles, PlayListBytesForTwoSlides) {
    AddSlide("C:\\pics\\beach.jpg");
    AddSlide("C:\\pics\\a (1).jpg");
    fs::create_directories(s.dir / "show");
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    EXPECT_EQ(
        ReadText(s.dir / "show/slidshow.txt"),
        "Time=5\r\npict0000.bmp[C:\\pics\\beach.jpg]\r\npict0001.bmp[C:\\pics\\a (1).jpg]\r\n");
    // A 54-byte BMP header and 320 rows of 720 bytes make 230454.
    EXPECT_EQ(ReadBytes(s.dir / "show/pict0001.bmp").size(), 230454u);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Saved slideshow to '" + (s.dir / "show/") + "'"});
}

// The PC folder may hold the user's own pictures, so a save replaces files of the same name and
// leaves other BMP files alone, unlike a save to the card. The size tells that the old text in
// pict0000.bmp is gone.
TEST_F(SlideshowFiles, PcSaveDeletesNothingElse) {
    AddSlide("a.jpg");
    fs::create_directories(s.dir / "show");
    WriteText(s.dir / "show/holiday.bmp", "keep me");
    WriteText(s.dir / "show/pict0000.bmp", "replaced");
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/list.txt", SlideshowTarget::Pc, s.prompt));
    EXPECT_EQ(Names(s.dir / "show"),
              (std::vector<std::string>{"holiday.bmp", "list.txt", "pict0000.bmp"}));
    EXPECT_EQ(ReadBytes(s.dir / "show/pict0000.bmp").size(), 230454u);
}

// A picture that cannot be written fails again when the save, finding the card full at its
// flush, writes the slideshow over the old one instead: its message is shown once.
TEST_F(SlideshowFiles, AFailureMetAgainInPlaceIsShownOnce) {
    s.AddCard('E');
    bench.drive.Choose("E:");
    for (unsigned i = 0; i < 3; ++i) AddSlide("a.jpg", i);
    // The card refuses the second picture, whichever way it is written.
    static auto isSecond = [](const char* path) {
        // The ending compared, "/pict0001.bmp", is 13 characters long. With the slash included, a
        // longer file name that merely ends alike does not match.
        std::string p = path;
        return p.size() > 13 && p.compare(p.size() - 13, 13, "/pict0001.bmp") == 0;
    };
    // Both hooks are needed: a picture written in place is opened under its final name, while a
    // staged one gets that name only by the rename. Like the system calls, they set errno and
    // return -1.
    CardFileCalls().open = [](const CardSession& s, const char* path, int flags, mode_t mode) {
        if (!isSecond(path)) return SystemFileCalls().open(s, path, flags, mode);
        errno = EACCES;
        return -1;
    };
    CardFileCalls().rename = [](const CardSession& s, const char* from, const char* to) {
        if (!isSecond(to)) return SystemFileCalls().rename(s, from, to);
        errno = EACCES;
        return -1;
    };
    static int flushes;
    // A static variable can be used in the hook without a capture, but it keeps its value when the
    // test is repeated in one process, so it is set back here.
    flushes = 0;
    CardFileCalls().syncfs = [](int fd) {
        if (++flushes > 1) return SystemFileCalls().syncfs(fd);
        errno = ENOSPC;  // the first, staged flush finds the card full
        return -1;
    };
    StoreResult result = SaveSlideshowToCard(bench.slides, bench.drive, s.prompt);
    // The hooks are shared by the whole process and must be taken out again, or later tests would
    // meet the same failures.
    CardFileCalls() = SystemFileCalls();
    EXPECT_EQ(flushes, 2);  // the staged set's, then that of the pictures written in place
    EXPECT_FALSE(result.Stored());
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Failed to save 'E:\\pictures\\pict0001.bmp'"});
}

TEST_F(SlideshowFiles, CardSaveLeavesOnlyTheNewPictures) {
    std::string card = s.AddCard('E');
    fs::create_directories(card + "/pictures");
    // The card's picture directory is cleared of BMP files whatever their case: pict0007.bmp and
    // OLD.BMP disappear though no new picture replaces them, while notes.txt stays.
    for (const char* old : {"pict0000.bmp", "pict0007.bmp", "OLD.BMP", "notes.txt"})
        WriteText(card + "/pictures/" + old, "old");
    bench.drive.Choose("E:");
    for (int i = 0; i < 3; ++i) AddSlide("src" + std::to_string(i));
    ASSERT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_EQ(Names(card + "/pictures"),
              (std::vector<std::string>{"notes.txt", "pict0000.bmp", "pict0001.bmp", "pict0002.bmp",
                                        "slidshow.txt"}));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Saved slideshow to 'E:\\pictures\\'"});
}

TEST_F(SlideshowFiles, CardSaveCreatesThePictureDirectory) {
    std::string card = s.AddCard('E');
    bench.drive.Choose("E:");
    AddSlide("x");
    ASSERT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_TRUE(Exists(card + "/pictures/pict0000.bmp"));
}

// Three obstacles in turn: no drive chosen, a plain file where the picture directory must go, and
// a PC folder that does not exist. Each gives one message and a false result, and the last shows
// that a PC save does not create its folder.
TEST_F(SlideshowFiles, CardSaveFailures) {
    AddSlide("x");
    EXPECT_FALSE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"SD card not inserted or no drive selected"});
    std::string card = s.AddCard('E');
    WriteText(card + "/pictures", "a file in the way");
    bench.drive.Choose("E:");
    s.prompt.texts.clear();
    EXPECT_FALSE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt));
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Failed to create directory 'E:\\pictures'"});
    s.prompt.texts.clear();
    EXPECT_FALSE(
        WriteSlideshow(bench.slides, s.dir / "none/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
}

// A PC folder on a file system mounted read-only is no write-protected card: the save says
// "Could not write to SD card!", as for any folder it cannot write, and stores nothing.
TEST_F(SlideshowFiles, PcSaveIntoAReadOnlyFolderSaysItCouldNotWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting a read-only folder is skipped";
    TmpfsCard folder("1m", "pc");
    if (!folder.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    // The folder is first mounted writable and then remounted read-only. For a remount the kernel
    // ignores source and type, so both may be null.
    ASSERT_EQ(::mount(nullptr, folder.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    AddSlide("x");
    StoreResult result = WriteSlideshow(bench.slides, folder.path() + "/slidshow.txt",
                                        SlideshowTarget::Pc, s.prompt);
    EXPECT_EQ(result.outcome, STORE_FAILED);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
    EXPECT_TRUE(result.files.empty());
    ::mount(nullptr, folder.path().c_str(), nullptr, MS_REMOUNT, nullptr);
}

TEST_F(SlideshowFiles, PictureThatCannotBeWrittenGetsNoLineAndNoSuccess) {
    AddSlide("first");
    AddSlide("second");
    AddSlide("third");
    // This also creates the folder "show" itself. The failed picture does not stop the save: the
    // third is still written and keeps its number, so the play list goes from pict0000.bmp to
    // pict0002.bmp.
    fs::create_directories(s.dir / "show/pict0001.bmp");  // a directory where a picture must go
    EXPECT_FALSE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Failed to save '" + (s.dir / "show/pict0001.bmp") + "'"});
    EXPECT_EQ(ReadText(s.dir / "show/slidshow.txt"),
              "Time=5\r\npict0000.bmp[first]\r\npict0002.bmp[third]\r\n");
}

TEST_F(SlideshowFiles, SavedAndLoadedBackGivesSameSlidesAndSources) {
    AddSlide("C:\\pics\\beach.jpg", 1);
    AddSlide("/home/t/a (1).jpg", 2);
    fs::create_directories(s.dir / "show");
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    // The two saved slides are still in the list, so the read asks first; without this Yes the
    // loaded slides would not replace them.
    s.prompt.answers = {PromptAnswer::Yes};
    bool cleared = false;
    ASSERT_TRUE(
        ReadSlideshow(bench.slides, s.dir / "show/slidshow.txt", s.prompt, Asking(&cleared)));
    EXPECT_TRUE(cleared);
    SlideList& list = bench.slides;
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.DisplayText(0), "pict0000.bmp (C:\\pics\\beach.jpg)");
    EXPECT_EQ(list.SourceOf(1), "/home/t/a (1).jpg");
    EXPECT_EQ(PlaceOf(list.Picture(1), 0, 0),
              std::make_pair(2u, 0u));  // the picture came back unchanged
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/again.txt", SlideshowTarget::Pc, s.prompt));
    // The second save must write the bare source and not the display text, or each round would
    // wrap the line in another "pict0000.bmp (...)".
    EXPECT_EQ(ReadText(s.dir / "show/again.txt"), ReadText(s.dir / "show/slidshow.txt"));
}

TEST_F(SlideshowFiles, LineRules) {
    SaveAs(MarkedPicture(240, 320), FIF_BMP, s.dir / "pict0003.bmp");
    std::string longSource(400, 's');
    // Lines without "[" are skipped, "Time=5" among them. A missing "]" is accepted, an empty
    // source is kept, and only one closing bracket is dropped, so "with]bracket]]" gives
    // "with]bracket]". In the long line the name and "[" take 13 characters, leaving 278 of the
    // source in the first piece of 291; the other 122 and the "]" form a piece of their own.
    WriteText(s.dir / "list.txt",
              "Time=5\n"
              "pict0003.bmp[C:\\x.jpg\n"
              "pict0003.bmp[]\n"
              "no bracket line\n"
              "pict0003.bmp[with]bracket]]\r\n"
              "pict0003.bmp[" +
                  longSource + "]\n");
    ASSERT_TRUE(ReadSlideshow(bench.slides, s.dir / "list.txt", s.prompt, Asking()));
    SlideList& list = bench.slides;
    ASSERT_EQ(list.Count(), 4u);  // the rest of the long line has no "[" and is skipped
    EXPECT_EQ(list.SourceOf(0), "C:\\x.jpg");
    EXPECT_EQ(list.DisplayText(1), "pict0003.bmp ()");
    EXPECT_EQ(list.SourceOf(2), "with]bracket]");
    EXPECT_EQ(list.SourceOf(3), longSource.substr(0, 291 - 13));  // the first 291-character piece
}

// The question comes before any picture is loaded, so after Yes the old slide is gone even though
// no new one arrives. The read still counts as done and returns true.
TEST_F(SlideshowFiles, MissingPicturesAreReportedOneByOne) {
    AddSlide("kept");
    WriteText(s.dir / "list.txt", "Time=5\r\npict0000.bmp[a]\r\npict0001.bmp[b]\r\n");
    s.prompt.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(ReadSlideshow(bench.slides, s.dir / "list.txt", s.prompt, Asking()));
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"Delete current image list?",
                                        "'" + (s.dir / "pict0000.bmp") + "' can not be loaded!",
                                        "'" + (s.dir / "pict0001.bmp") + "' can not be loaded!"}));
    EXPECT_EQ(bench.slides.Count(), 0u);
}

TEST_F(SlideshowFiles, CancelAndNoAnswers) {
    SaveAs(MarkedPicture(240, 320), FIF_BMP, s.dir / "p.bmp");
    WriteText(s.dir / "list.txt", "p.bmp[new]\n");
    AddSlide("old");
    // One answer for each of the next two reads: Cancel returns false and leaves the list alone,
    // No returns true and appends the new slide after the old one. The failing reads further down
    // must not ask, as their single message shows.
    s.prompt.answers = {PromptAnswer::Cancel, PromptAnswer::No};
    EXPECT_FALSE(ReadSlideshow(bench.slides, s.dir / "list.txt", s.prompt, Asking()));
    EXPECT_EQ(bench.slides.Count(), 1u);
    EXPECT_TRUE(ReadSlideshow(bench.slides, s.dir / "list.txt", s.prompt, Asking()));
    ASSERT_EQ(bench.slides.Count(), 2u);
    EXPECT_EQ(bench.slides.SourceOf(0), "old");
    EXPECT_EQ(bench.slides.SourceOf(1), "new");
    s.prompt.texts.clear();
    EXPECT_FALSE(ReadSlideshow(bench.slides, s.dir / "absent.txt", s.prompt, Asking()));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"File could not be opened!"});
    // A directory, and a file whose reading fails, are no (empty) play lists; nothing is asked.
    for (std::string path : {s.dir.path(), std::string("/proc/self/mem")}) {
        // Either path can be opened for reading and fails only at the read itself, so checking the
        // open alone would take them for empty play lists.
        s.prompt.texts.clear();
        EXPECT_FALSE(ReadSlideshow(bench.slides, path, s.prompt, Asking())) << path;
        EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"File could not be opened!"}) << path;
        EXPECT_EQ(bench.slides.Count(), 2u);
    }
}

}  // namespace

namespace {

// A cancel in the progress stops after the current picture: the play list names the pictures
// written, and no success is reported.
// A cancelled save leaves the slideshow that was there as it was, and says so.
TEST_F(SlideshowFiles, CancelledSaveChangesNothing) {
    AddSlide("old");
    fs::create_directories(s.dir / "show");
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    std::vector<uint8_t> oldPicture = ReadBytes(s.dir / "show/pict0000.bmp");
    bench.slides.Clear();
    s.prompt.texts.clear();
    s.progress.work.clear();
    // Marks 1 to 5 make each new picture differ from the old one, which has mark 0. Equal bytes
    // below therefore prove that pict0000.bmp was not overwritten.
    for (unsigned i = 0; i < 5; ++i) AddSlide("C:\\pics\\" + std::to_string(i) + ".jpg", i + 1);
    s.progress.cancelAtStep = 2;
    EXPECT_FALSE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    EXPECT_EQ(ReadText(s.dir / "show/slidshow.txt"), "Time=5\r\npict0000.bmp[old]\r\n");
    EXPECT_EQ(ReadBytes(s.dir / "show/pict0000.bmp"), oldPicture);
    // No staged file may be left in the folder either.
    EXPECT_EQ(Names(s.dir / "show"), (std::vector<std::string>{"pict0000.bmp", "slidshow.txt"}));
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Cancelled: nothing in '" +
                                                       (s.dir / "show/") + "' was changed"});
    ASSERT_EQ(s.progress.work.size(), 1u);
    EXPECT_EQ(s.progress.work[0].label, "Saving slideshow...");
    EXPECT_EQ(s.progress.work[0].total, 11u);  // five pictures staged, then six files read back
}

// Loading a slideshow decodes its pictures in the workers with progress; a cancel keeps the
// slides read so far.
TEST_F(SlideshowFiles, CancelledLoadKeepsTheSlidesRead) {
    for (unsigned i = 0; i < 4; ++i) AddSlide("C:\\pics\\" + std::to_string(i) + ".jpg", i);
    fs::create_directories(s.dir / "show");
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    s.prompt.texts.clear();
    s.progress.work.clear();
    bench.slides.Clear();
    // Set only after the save, which would otherwise be cancelled too. Unlike a cancelled save, a
    // cancelled load returns true: three of the four slides are in the list and stay there.
    s.progress.cancelAtStep = 3;
    EXPECT_TRUE(ReadSlideshow(bench.slides, s.dir / "show/slidshow.txt", s.prompt, Asking()));
    ASSERT_EQ(bench.slides.Count(), 3u);
    EXPECT_EQ(bench.slides.DisplayText(2), "pict0002.bmp (C:\\pics\\2.jpg)");
    ASSERT_EQ(s.progress.work.size(), 1u);
    EXPECT_EQ(s.progress.work[0].label, "Loading slideshow...");
    EXPECT_EQ(s.progress.work[0].total, 4u);
}

}  // namespace

namespace {

// The success message comes after the progress has ended, never over a finished progress.
TEST_F(SlideshowFiles, ProgressEndsBeforeTheSuccessMessage) {
    AddSlide("C:\\pics\\a.jpg");
    fs::create_directories(s.dir / "show");
    struct Watching : ScriptedPrompt {
        ScriptedProgress* progress = nullptr;
        bool progressOpen = false;
        PromptAnswer Ask(const std::string& text, PromptButtons buttons) override {
            // Each call overwrites the flag, so it speaks for the last message. The test therefore
            // also requires that there was just one, the success message.
            progressOpen = !progress->work.empty() && !progress->work.back().ended;
            return ScriptedPrompt::Ask(text, buttons);
        }
    } prompt;
    prompt.progress = &s.progress;
    ASSERT_TRUE(
        WriteSlideshow(bench.slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, prompt));
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_FALSE(prompt.progressOpen);
}

}  // namespace
