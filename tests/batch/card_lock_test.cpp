// One store at a time per card across programs: a store waits, saying so, while another
// program stores onto the card; a stop while it waits changes nothing; two programs saving a
// slideshow onto one card at once both succeed, one after the other, and the card holds one
// whole slideshow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FreeImage.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cardstore/card_lock.h"
#include "device/device_block.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "labels/labels_file.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/test_services.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSlides = 40;
constexpr const char* kWaiting = "Waiting for another store onto the SD card to end...";

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Another program that holds the card's lock: it takes it, says so through the pipe, and keeps
// it `holdMs` (or until killed).
pid_t HoldCardLock(const std::string& root, int holdMs) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
        flock(fd, LOCK_EX);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        _exit(0);
    }
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

// A prompt that, when a message is shown, tries the card's lock as another store would: whether
// the lock was free at each message.
class LockProbingPrompt : public Prompt {
public:
    explicit LockProbingPrompt(std::string root) : root_(std::move(root)) {}
    PromptAnswer Ask(const std::string& text, PromptButtons) override {
        int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        shown.push_back(text + (free ? " [free]" : " [held]"));
        return PromptAnswer::Ok;
    }
    std::vector<std::string> shown;

private:
    std::string root_;
};

class CardLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = s.AddCard('E');
        labels[0] = "Locked";
    }
    TestServices s;
    std::string root;
    LabelSet labels = DefaultLabels();
};

// The card's lock is let go once a store's files are switched and read back, before its closing
// message waits for the user's OK: another store onto the card never waits for that answer.
TEST_F(CardLockTest, TheCardIsFreeWhileTheClosingMessageWaits) {
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", "app");
    SlideList slides;
    slides.Append(MakeDisplayText("a.png"), OwnedPicture(MarkedPicture(240, 320)));
    DeviceBlock block;
    ParameterSet parameters;
    SetInternalDefaults(parameters);
    LockProbingPrompt prompt(root);
    StoreFirmwarePackage(package, "E:", prompt);
    StoreParametersOnCard(block, parameters, "E:", prompt);
    SaveSlideshowOnCard(slides, "E:", prompt);
    SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", prompt);
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"1 files saved to SD card [free]",
                                                      "Parameters written successfully [free]",
                                                      "Saved slideshow to 'E:\\pictures\\' [free]",
                                                      "Labels written successfully [free]"}));
}

TEST_F(CardLockTest, AStoreWaitsForAnotherProgramsStoreSayingSoAndThenStores) {
    pid_t other = HoldCardLock(root, 300);
    EXPECT_TRUE(SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", s.prompt));
    waitpid(other, nullptr, 0);
    ASSERT_FALSE(s.progress.work.empty());
    EXPECT_EQ(s.progress.work.front().label, kWaiting);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Labels written successfully"});
    EXPECT_EQ(Bytes(root + "/labels.dat").size(), 244u);
}

TEST_F(CardLockTest, AStopWhileWaitingChangesNothing) {
    WriteText(root + "/labels.dat", "old");
    pid_t other = HoldCardLock(root, 60000);
    s.progress.cancelAtStep = 0;  // Cancel pressed as soon as the wait shows
    EXPECT_FALSE(SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", s.prompt));
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(s.progress.work.front().label, kWaiting);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Cancelled: nothing on the SD card was changed"});
    EXPECT_EQ(Bytes(root + "/labels.dat"), "old");
}

TEST_F(CardLockTest, AStoreOfThisProgramWaitsForItsOtherJobOnTheCard) {
    // The other job holds the card (its whole set) until it is told to end.
    std::atomic<bool> holding{false}, release{false}, stored{false};
    std::thread job([&] {
        CardLock held(root, nullptr);
        holding = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread store([&] {
        stored =
            SaveLabels("E:\\labels.dat", labels, "Could not write to SD card!", s.prompt).Stored();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(stored);
    EXPECT_FALSE(fs::exists(root + "/labels.dat"));
    release = true;
    job.join();
    store.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Labels written successfully"});
}

SlideList Slides(int shade) {
    SlideList slides;
    for (int i = 0; i < kSlides; ++i) {
        FIBITMAP* p = FreeImage_Allocate(240, 320, 24);
        for (unsigned y = 0; y < 320; ++y) {
            BYTE* line = FreeImage_GetScanLine(p, int(y));
            for (unsigned x = 0; x < 240 * 3; ++x) line[x] = BYTE(shade + i + x + y);
        }
        slides.Append(MakeDisplayText("s" + std::to_string(shade) + ".png"), OwnedPicture(p));
    }
    return slides;
}

TEST_F(CardLockTest, TwoProgramsSavingOneSlideshowAtOnceBothSucceedAndOneSetIsWhole) {
    // What each program's slideshow looks like on disk.
    std::string sets[2] = {s.dir / "a", s.dir / "b"};
    for (int c = 0; c < 2; ++c) {
        fs::create_directories(sets[c]);
        ASSERT_TRUE(WriteSlideshow(Slides(c * 100), sets[c] + "/slidshow.txt", SlideshowTarget::Pc,
                                   s.prompt));
    }
    SlideList mine[2] = {Slides(0), Slides(100)};
    for (int round = 0; round < 3; ++round) {
        // Both programs begin at the same moment.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            children[c] = fork();
            if (children[c] == 0) {
                char start = 0;
                (void)!read(go[0], &start, 1);
                s.prompt.texts.clear();
                bool saved = SaveSlideshowOnCard(mine[c], "E:", s.prompt).Stored();
                _exit(saved && s.prompt.texts ==
                                   std::vector<std::string>{"Saved slideshow to 'E:\\pictures\\'"}
                          ? 0
                          : 1);
            }
        }
        (void)!write(go[1], "gg", 2);
        close(go[0]);
        close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        std::string card = root + "/pictures";
        int whole = -1;
        for (int c = 0; c < 2; ++c) {
            bool same = Bytes(card + "/slidshow.txt") == Bytes(sets[c] + "/slidshow.txt");
            for (int i = 0; i < kSlides && same; ++i) {
                std::string name = PictureFileName(unsigned(i));
                same = Bytes(card + "/" + name) == Bytes(sets[c] + "/" + name);
            }
            if (same) whole = c;
        }
        EXPECT_GE(whole, 0) << "round " << round << ": the card holds no whole slideshow";
        for (const auto& entry : fs::directory_iterator(card))
            EXPECT_EQ(entry.path().filename().string().find(".ludrin-"), std::string::npos)
                << entry.path();
    }
}

}  // namespace
