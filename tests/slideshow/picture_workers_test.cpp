/*
 * Pictures are imported here through child worker processes or in this process, and the tests
 * check which slides come out, in what order and with which messages. The fixture writes BMP
 * files, ImportInOrder hands back each slide with the index of its path, and s.prompt collects the
 * refusals. Children counted in /proc show whether workers are left running. The later tests
 * compare DecodePicture's slides from large JPEG photos with a full decode that is scaled and cut
 * here.
 */
#include <FreeImage.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "slideshow/ordered_import.h"
#include "slideshow/picture_batch.h"
#include "slideshow/picture_import.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "support/photo_like.h"
#include "support/test_services.h"

namespace {

// The child processes of this test process still alive (not yet reaped included).
size_t ChildProcesses() {
    // Entries that are no child drop out by themselves: one without a stat file does not open,
    // /proc/./stat holds no ")", and /proc/self is this process, whose parent is another one.
    size_t count = 0;
    std::string self = std::to_string(getpid());
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            std::string stat = std::string("/proc/") + entry->d_name + "/stat";
            FILE* file = std::fopen(stat.c_str(), "r");
            if (!file) continue;
            char line[512] = {};
            size_t n = std::fread(line, 1, sizeof line - 1, file);
            std::fclose(file);
            // The command name stands in parentheses and may itself hold spaces or ")", so fields
            // are counted from the last one: "12 (a) b) S 7" gives state S and parent 7.
            const char* close = std::strrchr(line, ')');
            if (n == 0 || !close) continue;
            char state;
            int parent = 0;
            if (std::sscanf(close + 1, " %c %d", &state, &parent) == 2 &&
                std::to_string(parent) == self)
                ++count;
        }
        closedir(proc);
    }
    return count;
}

class Workers : public ::testing::Test {
protected:
    // The default is twice the 240 x 320 of a slide, so nothing has to be cut off. The content is
    // BMP whatever ending the name has.
    std::string Marked(const std::string& name, unsigned w = 480, unsigned h = 640) {
        std::string path = s.dir / name;
        SaveAs(MarkedPicture(w, h), FIF_BMP, path);
        return path;
    }
    // Imports in order; the indices taken, with their slides released.
    std::vector<size_t> Import(const std::vector<std::string>& paths, bool* finished = nullptr) {
        std::vector<size_t> taken;
        bool done =
            ImportInOrder(paths, "Importing", s.prompt, [&](size_t index, OwnedPicture slide) {
                EXPECT_EQ(FreeImage_GetWidth(slide.get()), 240u);
                EXPECT_EQ(FreeImage_GetHeight(slide.get()), 320u);
                taken.push_back(index);
            });
        if (finished) *finished = done;
        return taken;
    }
    TestServices s;
};

// Except for small.bmp and the absent missing.bmp the files hold the same pixels, so the other
// failures come from the worker program and not from the picture. Indices 0, 3, 7 and 9 arrive and
// the other six each leave one message, in path order.
TEST_F(Workers, CrashesAndHangsCostOnlyTheirPictureAndMessagesKeepTheOrder) {
    SetPictureWorkerProgram(LUDRIN_FAULTY_PICTURE_WORKER, {1, 2048});
    std::vector<std::string> paths = {Marked("first.bmp"),   Marked("crash.bmp"),
                                      Marked("spin.bmp"),    Marked("second.bmp"),
                                      Marked("sleep.bmp"),   Marked("small.bmp", 200, 300),
                                      s.dir / "missing.bmp", Marked("third.bmp"),
                                      Marked("stop.bmp"),    Marked("fourth.bmp")};
    EXPECT_EQ(Import(paths), (std::vector<size_t>{0, 3, 7, 9}));
    EXPECT_EQ(
        s.prompt.texts,
        (std::vector<std::string>{
            "'" + paths[1] + "' can not be loaded!", "'" + paths[2] + "' can not be loaded!",
            "'" + paths[4] + "' can not be loaded!",
            "'" + paths[5] + "' is too small.\nWidth is 200 (min. 240), height is 300 (min. 320)",
            "'" + paths[6] + "' can not be loaded!", "'" + paths[8] + "' can not be loaded!"}));
    // The limits ended the hanging workers (a second of processor time, two on the clock), and
    // the program the stopped one that said nothing for longer; none is left behind.
    EXPECT_EQ(ChildProcesses(), 0u);
}

// The first picture is the slow one, so later results must wait for it. c.gif holds BMP data and
// fails to load; e.txt does not exist, yet is refused as no image, unlike a missing .bmp.
TEST_F(Workers, ResultsComeInTheGivenOrderWhenAnEarlierPictureIsSlow) {
    SetPictureWorkerProgram(LUDRIN_FAULTY_PICTURE_WORKER);
    std::vector<std::string> paths = {Marked("slow.bmp"), Marked("b.bmp"), Marked("c.gif"),
                                      Marked("d.bmp"),    s.dir / "e.txt", Marked("f.bmp")};
    EXPECT_EQ(Import(paths), (std::vector<size_t>{0, 1, 3, 5}));
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"'" + paths[2] + "' can not be loaded!",
                                                        "'" + paths[4] + "' is no image!"}));
}

TEST_F(Workers, SlidesFromWorkersEqualThoseDecodedInProcess) {
    std::vector<std::string> paths = {Marked("a.bmp", 1024, 768), Marked("b.bmp", 241, 400),
                                      Marked("c.bmp", 301, 320)};
    std::vector<OwnedPicture> slides;
    ImportInOrder(paths, "Importing", s.prompt,
                  [&](size_t, OwnedPicture slide) { slides.push_back(std::move(slide)); });
    ASSERT_EQ(slides.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        FIBITMAP* here = ImportPicture(paths[i], s.prompt).release();
        // A row is 240 pixels of 3 bytes, 720 in all; being a multiple of 4, it has no padding
        // bytes to leave out.
        for (int row = 0; row < 320; ++row)
            ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(here, row),
                                  FreeImage_GetScanLine(slides[i].get(), row), 720),
                      0)
                << paths[i] << " row " << row;
        FreeImage_Unload(here);
    }
}

TEST_F(Workers, UsesAWorkerPerCoreAtMost) {
    // The children are counted right after construction, so the workers must already run by then.
    // The first batch stays alive to the end, which is why the second adds exactly one to its
    // count.
    PictureBatch many(std::vector<std::string>(50, "x.bmp"));
    EXPECT_GE(many.WorkerCount(), 1u);
    EXPECT_LE(many.WorkerCount(), std::thread::hardware_concurrency());
    EXPECT_EQ(ChildProcesses(), many.WorkerCount());
    PictureBatch one({"x.bmp"});
    EXPECT_EQ(one.WorkerCount(), 1u);
    EXPECT_EQ(ChildProcesses(), many.WorkerCount() + 1);
}

TEST_F(Workers, CancelStopsAfterTheCurrentPictureAndEndsTheWorkers) {
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) paths.push_back(Marked("p" + std::to_string(i) + ".bmp"));
    s.progress.cancelAtStep = 3;
    // Starts as true so that the false expected below can only come from the import.
    bool finished = true;
    EXPECT_EQ(Import(paths, &finished), (std::vector<size_t>{0, 1, 2}));
    EXPECT_FALSE(finished);
    ASSERT_EQ(s.progress.work.size(), 1u);
    EXPECT_EQ(s.progress.work[0].label, "Importing");
    EXPECT_EQ(s.progress.work[0].total, 8u);
    EXPECT_TRUE(s.progress.work[0].ended);
    EXPECT_EQ(ChildProcesses(), 0u);
}

TEST_F(Workers, AWorkerOverItsMemoryLimitCostsOnlyItsPicture) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's reservations leave no room for a memory limit";
#endif
    SetPictureWorkerProgram(LUDRIN_PICTURE_WORKER, {30, 64});
    // Decoded, the first picture takes 6000 x 4000 x 3 = 72,000,000 bytes and the second 480 x 640
    // x 3 = 921,600; the limit has to fall between them.
    std::vector<std::string> paths = {Marked("big.bmp", 6000, 4000), Marked("fits.bmp")};
    EXPECT_EQ(Import(paths), (std::vector<size_t>{1}));
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"'" + paths[0] + "' can not be loaded!"}));
}

TEST_F(Workers, WithoutAWorkerProgramPicturesAreDecodedInProcess) {
    SetPictureWorkerProgram("");
    EXPECT_EQ(Import({Marked("a.bmp"), s.dir / "b.png"}), (std::vector<size_t>{0}));
    EXPECT_EQ(ChildProcesses(), 0u);
}

// Peak signal-to-noise ratio of two slides, in dB.
double Psnr(FIBITMAP* a, FIBITMAP* b) {
    double squares = 0;
    for (int row = 0; row < 320; ++row) {
        const BYTE* x = FreeImage_GetScanLine(a, row);
        const BYTE* y = FreeImage_GetScanLine(b, row);
        for (int i = 0; i < 720; ++i) squares += (x[i] - y[i]) * (x[i] - y[i]);
    }
    double mean = squares / (320 * 720);
    // Equal slides have a mean of 0, which would divide by zero, so they get 99. A mean squared
    // error of about 20.6 gives 35 dB.
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The slide a full decode gives: the whole picture box-scaled to W x H, then its centre.
FIBITMAP* FullDecodeSlide(const std::string& path, unsigned W, unsigned H) {
    FIBITMAP* full = FreeImage_Load(FIF_JPEG, path.c_str(), 0);
    FIBITMAP* scaled = FreeImage_Rescale(full, int(W), int(H), FILTER_BOX);
    FreeImage_Unload(full);
    // W and H must be at least 240 and 320, or the unsigned differences wrap. For 426 x 320 the
    // cut runs from column 93 to 333; for 240 x 480 it runs from row 80 to 400. The caller unloads
    // the result.
    FIBITMAP* slide = FreeImage_Copy(scaled, int(W - 240) / 2, int(H - 320 + 1) / 2,
                                     int(W - 240) / 2 + 240, int(H - 320 + 1) / 2 + 320);
    FreeImage_Unload(scaled);
    return slide;
}

TEST(ReducedDecoding, PhotosMatchTheFullDecode) {
    TestServices s;
    // W and H come from the larger of 240 / w and 320 / h, rounded down: 4000 x 3000 scales by 320
    // / 3000 to 426.67 x 320, hence 426, while 1200 x 2400 scales by 240 / 1200 to 240 x 480.
    struct Case {
        int w, h;
        unsigned W, H;  // the size scaled to before the centre is cut
    } cases[] = {{4000, 3000, 426, 320},
                 {2448, 3264, 240, 320},
                 {1920, 1080, 568, 320},
                 {1000, 1000, 320, 320},
                 {1200, 2400, 240, 480}};
    for (const Case& c : cases) {
        std::string path =
            s.dir / ("photo" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".jpg");
        FIBITMAP* photo = PhotoLikePicture(c.w, c.h, 7);
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, photo, path.c_str(), JPEG_QUALITYGOOD));
        FreeImage_Unload(photo);
        DecodedPicture decoded = DecodePicture(path);
        ASSERT_EQ(decoded.fault, PictureFault::None) << path;
        EXPECT_EQ(decoded.width, unsigned(c.w));
        EXPECT_EQ(decoded.height, unsigned(c.h));
        FIBITMAP* reference = FullDecodeSlide(path, c.W, c.H);
        double psnr = Psnr(decoded.picture.get(), reference);
        EXPECT_GE(psnr, 35.0) << c.w << "x" << c.h;
        std::printf("%d x %d: %.1f dB\n", c.w, c.h, psnr);
        FreeImage_Unload(reference);
    }
}

// A JPEG too small for the display is refused with the sizes from its header.
TEST(ReducedDecoding, SizeChecksUseTheFullSize) {
    TestServices s;
    std::string path = s.dir / "narrow.jpg";
    // One column short of 240 but amply high, so the message names the width alone. A size taken
    // after a reduced decode would show a number below 239.
    FIBITMAP* photo = PhotoLikePicture(239, 2000, 3);
    FreeImage_Save(FIF_JPEG, photo, path.c_str(), JPEG_QUALITYGOOD);
    FreeImage_Unload(photo);
    EXPECT_EQ(ImportPicture(path, s.prompt), nullptr);
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"'" + path +
                                        "' is too small.\nWidth is 239, min. 240 required"}));
}

}  // namespace

namespace {

// A pipe named like a picture would keep a decoder waiting for ever; it is refused unread.
TEST_F(Workers, APipeNamedLikeAPictureIsNotLoadable) {
    // Nothing ever opens the pipe for writing, so a blocking open would hang this test rather than
    // fail it.
    std::string pipe = s.dir / "pipe.jpg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Import({pipe, Marked("after.bmp")}), (std::vector<size_t>{1}));
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"'" + pipe + "' can not be loaded!"}));
}

}  // namespace
