// A card that takes O_DIRECT at the open and refuses its reads (a FUSE file system of the test's
// own that hands the flags on to a folder of the PC): the read-back reads through the dropped
// cache instead, and every store succeeds. A read that fails for another reason is told as
// such, not as a card that gave other bytes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FreeImage.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cardstore/file_calls.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/page_fixture.h"
#include "support/passthrough_card.h"

namespace fs = std::filesystem;

namespace {

TEST(DirectReadsRefused, EveryStoreSucceedsOnTheCard) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting a FUSE card is skipped";
    TestServices s;
    PassThroughCard card(s.dir / "passthrough");
    if (!card.ready()) GTEST_SKIP() << "no FUSE or python3-fusepy here; skipped";
    s.drives.roots['E'] = card.path();
    // The card does refuse direct reads.
    WriteText(card.path() + "/probe", std::string(4096, 'p'));
    int fd = ::open((card.path() + "/probe").c_str(), O_RDONLY | O_DIRECT);
    ASSERT_GE(fd, 0);
    void* buffer = nullptr;
    ASSERT_EQ(::posix_memalign(&buffer, 4096, 4096), 0);
    EXPECT_EQ(::read(fd, buffer, 4096), -1);
    EXPECT_EQ(errno, EINVAL);
    ::close(fd);
    std::free(buffer);

    Workbench bench;
    bench.drive.Choose("E:");
    bench.slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", std::string(10000, 'f'));
    EXPECT_TRUE(SaveLabels("E:\\labels.dat", bench.labels, "Could not write to SD card!", s.prompt)
                    .Stored());
    EXPECT_TRUE(
        StoreParametersOnCard(bench.deviceBlock, bench.parameters, "E:", s.prompt).Stored());
    EXPECT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt).Stored());
    EXPECT_TRUE(StoreFirmwarePackage(package, "E:", s.prompt).Stored());
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{
                  "Labels written successfully", "Parameters written successfully",
                  "Saved slideshow to 'E:\\pictures\\'", "1 files saved to SD card"}));
    EXPECT_EQ(fs::file_size(card.path() + "/labels.dat"), 244u);
    EXPECT_EQ(ReadText(card.path() + "/firmware/app.bin"), std::string(10000, 'f'));
}

// A card whose reads fail with an input/output error: "could not be read back", with the
// reason, a failure (exit 1), not "other bytes" (exit 2).
TEST(DirectReadsRefused, AReadErrorIsToldAsSuch) {
    TestServices s;
    s.AddCard('E');
    LabelSet labels = DefaultLabels();
    CardFileCalls().read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    StoreResult labelsResult =
        SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", s.prompt);
    Workbench bench;
    bench.drive.Choose("E:");
    bench.slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    StoreResult slideshowResult = SaveSlideshowToCard(bench.slides, bench.drive, s.prompt);
    CardFileCalls() = SystemFileCalls();
    for (const StoreResult* result : {&labelsResult, &slideshowResult}) {
        EXPECT_EQ(result->outcome, STORE_FAILED);
        EXPECT_EQ(ExitCodeOf(result->outcome), 1);
    }
    ASSERT_EQ(s.prompt.texts.size(), 2u);
    EXPECT_EQ(s.prompt.texts[0],
              "What was written to the SD card could not be read back ('E:\\labels.dat'): "
              "Input/output error.\nNothing on the SD card was changed. Store onto it again.");
    EXPECT_EQ(s.prompt.texts[1].rfind("What was written to the SD card could not be read back", 0),
              0u);
}

}  // namespace
