// A card whose files or folders are links: a link that stays on the card is followed, one that
// leads out of it (to a file or folder of the PC) is refused before anything is written, with
// the link named, and the PC's file and folder stay as they were.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "cardstore/card_session.h"
#include "cardstore/card_store_begin.h"
#include "cardstore/file_calls.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "stores/store_result.h"
#include "support/page_fixture.h"
#include "support/scripted_progress.h"
#include "support/tmpfs_card.h"

namespace fs = std::filesystem;

namespace {

class LinksOnCard : public ::testing::Test {
public:
    void SetUp() override {
        card = s.AddCard('E');
        pc = s.dir / "pc";
        fs::create_directories(pc + "/folder");
        WriteText(pc + "/file.txt", "the PC's own");
        WriteText(pc + "/folder/own.txt", "the PC's own too");
        bench.drive.Choose("E:");
        bench.slides.Append(MakeDisplayText("a.jpg"),
                            OwnedPicture(FreeImage_Allocate(240, 320, 24)));
        package = s.dir / "fw";
        fs::create_directories(package);
        WriteText(package + "/app.bin", "firmware");
        WriteText(package + "/logo.bmp", "logo");
    }

protected:
    // Everything under the PC folder, by path and content.
    std::map<std::string, std::string> PcFiles() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(pc))
            if (e.is_regular_file()) files[e.path().string()] = ReadText(e.path().string());
        return files;
    }

public:
    TestServices s;
    Workbench bench;
    std::string card, pc, package;
};

struct Store {
    const char* what;
    std::function<StoreResult(LinksOnCard&)> run;
};

const Store kStores[] = {
    {"labels",
     [](LinksOnCard& t) {
         return SaveLabels("E:\\labels.dat", t.bench.labels, "Could not write to SD card!",
                           t.s.prompt);
     }},
    {"parameters",
     [](LinksOnCard& t) {
         return StoreParametersOnCard(t.bench.deviceBlock, t.bench.parameters, "E:", t.s.prompt);
     }},
    {"slideshow",
     [](LinksOnCard& t) { return SaveSlideshowToCard(t.bench.slides, t.bench.drive, t.s.prompt); }},
    {"firmware", [](LinksOnCard& t) { return StoreFirmwarePackage(t.package, "E:", t.s.prompt); }},
};

TEST_F(LinksOnCard, ALinkOutOfTheCardIsRefusedAndThePcIsUntouched) {
    struct Case {
        const char* link;    // on the card
        const char* target;  // on the PC
        const char* store;
    } cases[] = {
        {"labels.dat", "file.txt", "labels"},
        {"velparam.dat", "file.txt", "parameters"},
        {"pictures", "folder", "slideshow"},
        {"pictures/slidshow.txt", "file.txt", "slideshow"},
        {"pictures/pict0000.bmp", "file.txt", "slideshow"},
        {"firmware", "folder", "firmware"},
        {"firmware/img", "folder", "firmware"},
    };
    for (const Case& c : cases) {
        fs::remove_all(card);
        fs::create_directories(card);
        fs::create_directories(fs::path(card + "/" + c.link).parent_path());
        fs::create_symlink(pc + "/" + c.target, card + "/" + c.link);
        auto before = PcFiles();
        s.prompt.texts.clear();
        const Store& store =
            *std::find_if(std::begin(kStores), std::end(kStores),
                          [&](const Store& k) { return k.what == std::string(c.store); });
        StoreResult result = store.run(*this);
        std::string named = "E:\\" + std::string(c.link);
        std::replace(named.begin(), named.end(), '/', '\\');
        EXPECT_FALSE(result.Stored()) << c.link;
        EXPECT_EQ(s.prompt.texts,
                  std::vector<std::string>{"'" + named +
                                           "' on the SD card is a link that leads out of the "
                                           "card. Nothing was written."})
            << c.link;
        EXPECT_EQ(PcFiles(), before) << c.link;
        EXPECT_TRUE(fs::is_symlink(card + "/" + c.link)) << c.link;
    }
}

// A link that stays on the card is followed: the store writes where it leads.
TEST_F(LinksOnCard, ALinkThatStaysOnTheCardIsFollowed) {
    fs::create_directories(card + "/shows");
    WriteText(card + "/shows/notes.txt", "kept");
    WriteText(card + "/shows/labels.txt", "old labels");
    fs::create_symlink("shows", card + "/pictures");
    fs::create_symlink("shows/labels.txt", card + "/labels.dat");
    for (const char* what : {"slideshow", "labels"}) {
        s.prompt.texts.clear();
        const Store& store =
            *std::find_if(std::begin(kStores), std::end(kStores),
                          [&](const Store& k) { return k.what == std::string(what); });
        EXPECT_TRUE(store.run(*this).Stored())
            << what << ": " << ::testing::PrintToString(s.prompt.texts);
    }
    EXPECT_TRUE(fs::is_symlink(card + "/pictures"));
    EXPECT_TRUE(fs::is_symlink(card + "/labels.dat"));
    EXPECT_EQ(ReadText(card + "/shows/slidshow.txt"), "Time=5\r\npict0000.bmp[a.jpg]\r\n");
    EXPECT_TRUE(fs::exists(card + "/shows/pict0000.bmp"));
    EXPECT_EQ(ReadText(card + "/shows/notes.txt"), "kept");
    EXPECT_EQ(fs::file_size(card + "/shows/labels.txt"), 244u);
}

// In a store's session on the card, a call for a path that is not on it, or that a link leads
// off it, fails, whatever part of the program makes it; a session for the PC writes the PC.
TEST_F(LinksOnCard, CardCallsOfAStoreStayOnTheCard) {
    fs::create_symlink(pc + "/folder", card + "/away");
    StoreEvent refusal;
    auto session = BeginCardStore(CardPlaceOf("E:\\"), "E:\\", nullptr, refusal);
    ASSERT_TRUE(session);
    for (const std::string& path : {pc + "/new.txt", card + "/away/new.txt"}) {
        errno = 0;
        EXPECT_EQ(session->Open(path, O_WRONLY | O_CREAT, 0644), -1) << path;
        EXPECT_EQ(errno, EXDEV) << path;
        EXPECT_EQ(session->Mkdir(path + ".d", 0755), -1) << path;
        EXPECT_EQ(session->Rename(card + "/none", path), -1) << path;
    }
    EXPECT_EQ(session->Unlink(pc + "/file.txt"), -1);
    EXPECT_EQ(ReadText(pc + "/file.txt"), "the PC's own");
    int fd = session->Open(card + "/on-card.txt", O_WRONLY | O_CREAT, 0644);
    EXPECT_GE(fd, 0);
    session->Calls().close(fd);
    EXPECT_EQ(session->Unlink(card + "/on-card.txt"), 0);
    CardSession pcSession;
    fd = pcSession.Open(pc + "/after.txt", O_WRONLY | O_CREAT, 0644);
    EXPECT_GE(fd, 0);
    pcSession.Calls().close(fd);
}

}  // namespace

namespace {

// Progress that runs `swap` once, at step `at` of the first piece of work that reaches it.
struct SwapAtStep : ScriptedProgress {
    bool Advance(size_t done) override {
        if (done == at && swap) std::exchange(swap, nullptr)();
        return ScriptedProgress::Advance(done);
    }
    size_t at = 0;
    std::function<void()> swap;
};

// The card is pulled in the middle of a store and another dispenser's card is put in and
// mounted at the same place: the store goes on with the card it began with (a small one, where
// the slideshow is written over the old one file by file), and the other card's slideshow stays
// as it was.
TEST(CardSwappedMidStore, TheOtherCardAtTheSamePlaceIsNotWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: mounting card volumes is skipped";
    TestServices s;
    TmpfsCard first("1200k");
    if (!first.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here; skipped";
    s.drives.roots['E'] = first.path();
    Workbench bench;
    bench.drive.Choose("E:");
    for (int i = 0; i < 4; ++i)
        bench.slides.Append(MakeDisplayText("old.jpg"),
                            OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    ASSERT_TRUE(SaveSlideshowToCard(bench.slides, bench.drive, s.prompt).Stored());
    bench.slides.Clear();
    for (int i = 0; i < 3; ++i)
        bench.slides.Append(MakeDisplayText("new.jpg"),
                            OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    const std::string otherList = "Time=5\r\npict0000.bmp[other.jpg]\r\n";
    SwapAtStep progress;
    services().progress = &progress;
    progress.at = 1;
    progress.swap = [&] {
        first.Unmount();  // pulled: what the store has open stays open
        first.Mount();    // another dispenser's card at the same mount point
        fs::create_directories(first.path() + "/pictures");
        WriteText(first.path() + "/pictures/slidshow.txt", otherList);
    };
    SaveSlideshowToCard(bench.slides, bench.drive, s.prompt);
    services().progress = &s.progress;
    ASSERT_TRUE(progress.swap == nullptr);  // the swap came in the middle of the store
    ASSERT_EQ(progress.work.size(), 1u);
    EXPECT_EQ(progress.work[0].label, "Saving slideshow...");
    std::vector<std::string> onTheOtherCard;
    for (const auto& e : fs::recursive_directory_iterator(first.path()))
        onTheOtherCard.push_back(fs::relative(e.path(), first.path()).string());
    std::sort(onTheOtherCard.begin(), onTheOtherCard.end());
    EXPECT_EQ(onTheOtherCard, (std::vector<std::string>{"pictures", "pictures/slidshow.txt"}));
    EXPECT_EQ(ReadText(first.path() + "/pictures/slidshow.txt"), otherList);
}

}  // namespace
