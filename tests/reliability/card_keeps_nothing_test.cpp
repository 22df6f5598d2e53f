// Stores onto a card that acknowledges every write and gives other bytes back: nothing counts as
// saved, nothing is switched in, and the old files stay. Here the card's reads are falsified
// through the system-call seam; tests/reliability/lying_card_test.cpp does it with a real block
// device that keeps nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <FreeImage.h>

#include <filesystem>

#include "cardstore/card_session.h"
#include "cardstore/content_digest.h"
#include "cardstore/file_calls.h"
#include "cardstore/read_back.h"
#include "cardstore/replacing_file.h"
#include "cardstore/staged_files.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/page_fixture.h"

namespace fs = std::filesystem;

namespace {

// Reads that went through the falsified call; if it stays at zero, no read-back took place.
int readsSeen = 0;

// A card whose reads give back every byte but the first one changed.
void InstallForgetfulCard() {
    readsSeen = 0;
    // Only read is replaced, so writing and renaming still reach the real file system. The
    // replacement stays in force until CardFileCalls is assigned again.
    CardFileCalls().read = [](int fd, void* data, size_t size) -> ssize_t {
        ++readsSeen;
        ssize_t n = SystemFileCalls().read(fd, data, size);
        // XOR with a non-zero value is sure to change the byte. End of file (0) and errors (-1)
        // pass unaltered, as there is no byte to change.
        if (n > 0) static_cast<unsigned char*>(data)[0] ^= 0x5A;
        return n;
    };
}

// Searches subfolders too, since slideshow and firmware are stored below the card's root.
bool NoTemporaries(const std::string& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".tmp") return false;
    return true;
}

class CardKeepsNothing : public ::testing::Test {
protected:
    void SetUp() override { card = s.AddCard('E'); }
    // CardFileCalls outlives the fixture, so without this later tests in the process would read
    // falsified bytes.
    void TearDown() override { CardFileCalls() = SystemFileCalls(); }
    TestServices s;
    // The directory that stands for drive E:, so card + "/a.bin" and "E:\\a.bin" are the same
    // file.
    std::string card;
};

TEST(ContentDigest, TheSameBytesGiveTheSameValueHoweverTheyAreCut) {
    std::string bytes(1000, '\0');
    // Steps of 7 run through all 256 byte values before repeating, since 7 and 256 share no
    // factor.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    ContentDigest whole;
    whole.Add(bytes.data(), bytes.size());
    // The sizes include cuts just below, at and just above 32 bytes; 999 leaves a last piece of
    // one byte.
    for (size_t piece : {1u, 3u, 31u, 32u, 33u, 64u, 999u}) {
        ContentDigest cut;
        for (size_t at = 0; at < bytes.size(); at += piece)
            cut.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(cut.Value(), whole.Value()) << "pieces of " << piece;
    }
    // One changed byte anywhere, or one byte more or less, changes it.
    for (size_t at : {0u, 31u, 32u, 500u, 999u}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        ContentDigest other;
        other.Add(changed.data(), changed.size());
        EXPECT_NE(other.Value(), whole.Value()) << "byte " << at;
    }
    ContentDigest shorter, zeros, fewerZeros;
    shorter.Add(bytes.data(), bytes.size() - 1);
    EXPECT_NE(shorter.Value(), whole.Value());
    // Both hold nothing but zeros, so the value has to depend on the length as well as on the
    // content.
    zeros.Add(std::string(64, '\0').data(), 64);
    fewerZeros.Add(std::string(63, '\0').data(), 63);
    EXPECT_NE(zeros.Value(), fewerZeros.Value());
}

TEST_F(CardKeepsNothing, ASingleFileIsNotSwitchedIn) {
    WriteText(card + "/labels.dat", "old");
    InstallForgetfulCard();
    EXPECT_EQ(WriteWholeFile(CardSession(CardPlaceOf("E:")), "E:\\labels.dat", "new labels", 10),
              WHOLE_FILE_ERR_NOT_KEPT);
    // Shows that the refusal followed a read-back and not merely a failed write.
    EXPECT_GT(readsSeen, 0);
    // ReadText does not go through the falsified call, so it shows what is really on the card.
    EXPECT_EQ(ReadText(card + "/labels.dat"), "old");
    EXPECT_TRUE(NoTemporaries(card));
}

TEST_F(CardKeepsNothing, AFileOnThePcIsNotReadBack) {
    InstallForgetfulCard();
    // A session without a card place skips the read-back, so the falsified reads go unnoticed and
    // the write succeeds.
    EXPECT_EQ(WriteWholeFile(CardSession(), s.dir / "labels.dat", "new", 3), WHOLE_FILE_OK);
    EXPECT_EQ(readsSeen, 0);
    EXPECT_EQ(ReadText(s.dir / "labels.dat"), "new");
}

TEST_F(CardKeepsNothing, AStagedStoreSwitchesNothingAndNamesWhatWasLost) {
    WriteText(card + "/a.bin", "old a");
    InstallForgetfulCard();
    CardSession session(CardPlaceOf("E:"));
    StagedFiles store(session);
    ASSERT_TRUE(store.Stage("E:\\a.bin", "new a", 5));
    ASSERT_TRUE(store.Stage("E:\\b.bin", "new b", 5));
    // Staging succeeds because the writes are acknowledged; the mismatch is reported here. Both
    // files are named, so checking does not end at the first one, and a.bin is not replaced.
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(store.NotKept(), (std::vector<std::string>{"E:\\a.bin", "E:\\b.bin"}));
    EXPECT_EQ(ReadText(card + "/a.bin"), "old a");
    EXPECT_FALSE(Exists(card + "/b.bin"));
    EXPECT_TRUE(NoTemporaries(card));
}

TEST_F(CardKeepsNothing, EveryStoreSaysSoAndNeverThatItSaved) {
    Workbench bench;
    bench.drive.Choose("E:");
    fs::create_directories(card + "/pictures");
    WriteText(card + "/pictures/slidshow.txt", "Time=5\r\nold\r\n");
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    for (int i = 0; i < 5; ++i) WriteText(package + "/f" + std::to_string(i) + ".bin", "firmware");
    bench.slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    // Comes after the set-up, so the falsified reads affect just the stores below.
    InstallForgetfulCard();

    struct Case {
        const char* what;
        std::function<void()> store;
        std::string named;  // what the message names
    } cases[] = {
        {"labels",
         [&] {
             SaveLabels("E:\\labels.dat", bench.labels, "Could not write to SD card!", s.prompt);
         },
         "'E:\\labels.dat'"},
        {"parameters",
         [&] { StoreParametersOnCard(bench.deviceBlock, bench.parameters, "E:", s.prompt); },
         "'E:\\velparam.dat'"},
        {"slideshow", [&] { SaveSlideshowToCard(bench.slides, bench.drive, s.prompt); },
         "'E:\\pictures\\pict0000.bmp', 'E:\\pictures\\slidshow.txt'"},
        {"firmware", [&] { StoreFirmwarePackage(package, "E:", s.prompt); }, "(5 files)"},
    };
    for (const Case& c : cases) {
        s.prompt.texts.clear();
        c.store();
        // Exactly one prompt: a success message beside the warning would fail here. ASSERT also
        // guards the access to texts[0].
        ASSERT_EQ(s.prompt.texts.size(), 1u) << c.what;
        const std::string& text = s.prompt.texts[0];
        // rfind with position 0 looks at the start alone, so the text must begin with these words.
        EXPECT_EQ(text.rfind("The SD card did not keep what was written", 0), 0u) << text;
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_NE(text.find("Nothing on the SD card was changed"), std::string::npos) << text;
    }
    EXPECT_FALSE(Exists(card + "/labels.dat"));
    EXPECT_FALSE(Exists(card + "/velparam.dat"));
    EXPECT_EQ(ReadText(card + "/pictures/slidshow.txt"), "Time=5\r\nold\r\n");
    EXPECT_FALSE(Exists(card + "/pictures/pict0000.bmp"));
    EXPECT_FALSE(Exists(card + "/firmware/f0.bin"));
    EXPECT_TRUE(NoTemporaries(card));
}

// What the store replaces through a link is the file the link points to; its access rights stay.
TEST_F(CardKeepsNothing, AnHonestCardWritesThroughLinksAndKeepsAccessRights) {
    fs::create_directories(card + "/pictures");
    fs::create_directories(card + "/shows");
    WriteText(card + "/shows/list.txt", "Time=5\r\n");
    ::chmod((card + "/shows/list.txt").c_str(), 0640);
    // A relative target is resolved from the link's own folder, pictures, so it leads to
    // shows/list.txt on the card.
    fs::create_symlink("../shows/list.txt", card + "/pictures/slidshow.txt");
    SlideList slides;
    slides.Append(MakeDisplayText("a.jpg"), OwnedPicture(FreeImage_Allocate(240, 320, 24)));
    Workbench bench;
    bench.drive.Choose("E:");
    EXPECT_TRUE(SaveSlideshowToCard(slides, bench.drive, s.prompt));
    EXPECT_TRUE(fs::is_symlink(card + "/pictures/slidshow.txt"));
    EXPECT_EQ(ReadText(card + "/shows/list.txt"), "Time=5\r\npict0000.bmp[a.jpg]\r\n");
    // The expected bits are the 0640 set above. A newly created file gets its mode when it is
    // created, so a store that replaces the file has to carry the old mode over.
    EXPECT_EQ(fs::status(card + "/shows/list.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
