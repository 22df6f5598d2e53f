// Every store onto a card begins the same way: a write-protected card is refused before anything
// is written, and the temporaries an earlier store of one file left in the card's root (cut
// short by a pulled card or a killed program) are removed by the next store of any part.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cardstore/write_protection.h"
#include "device/device_block.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "stores/store_texts.h"
#include "support/file_call_seam.h"
#include "support/test_services.h"

namespace fs = std::filesystem;

namespace {

// The four stores onto card E: of the test, each with a small part of its own.
class CardStoreBegin : public ::testing::Test {
protected:
    void SetUp() override {
        card = s.AddCard('E');
        package = s.dir / "fw";
        fs::create_directories(package);
        WriteText(package + "/app.bin", "app");
        slides.Append(MakeDisplayText("a.png"), OwnedPicture(MarkedPicture(240, 320)));
        SetInternalDefaults(parameters);
    }
    struct Part {
        const char* name;
        std::function<StoreResult()> store;
    };
    std::vector<Part> Parts() {
        return {
            {"firmware", [this] { return StoreFirmwarePackage(package, "E:", s.prompt); }},
            {"parameters",
             [this] { return StoreParametersOnCard(block, parameters, "E:", s.prompt); }},
            {"slideshow", [this] { return SaveSlideshowOnCard(slides, "E:", s.prompt); }},
            {"labels",
             [this] {
                 return SaveLabels("E:\\labels.dat", DefaultLabels(), "Could not write to SD card!",
                                   s.prompt);
             }},
        };
    }
    TestServices s;
    std::string card, package;
    SlideList slides;
    DeviceBlock block;
    ParameterSet parameters;
};

TEST_F(CardStoreBegin, EveryPartRemovesTheTemporariesOfACutStoreAndOnlyThem) {
    for (const Part& part : Parts()) {
        WriteText(card + "/.ludrin-0badcafe.tmp", "left by a cut store");
        WriteText(card + "/.ludrin-notes.tmp", "not one of ours: its name has no 8 hex digits");
        StoreResult result = part.store();
        EXPECT_TRUE(result.Stored()) << part.name << ": " << result.firstFailure;
        EXPECT_FALSE(fs::exists(card + "/.ludrin-0badcafe.tmp")) << part.name;
        EXPECT_TRUE(fs::exists(card + "/.ludrin-notes.tmp")) << part.name;
    }
}

// A card that turns read-only in the middle of a store (every sync answers EROFS) gets the
// write-protected card's message from each of the four stores alike, also when the first step
// that meets it is making a folder.
TEST_F(CardStoreBegin, ACardTurningReadOnlySaysSoAlikeForEveryPart) {
    for (const Part& part : Parts()) {
        FileCallSeam::Install(0, 0, EROFS);
        FileCallSeam::failKind = "fsync";
        StoreResult result = part.store();
        FileCallSeam::Remove();
        EXPECT_EQ(result.outcome, STORE_WRITE_PROTECTED)
            << part.name << ": " << result.firstFailure;
        EXPECT_EQ(result.firstFailure, kCardWriteProtected) << part.name;
    }
}

TEST_F(CardStoreBegin, AWriteProtectedCardIsRefusedBeforeAnythingAndSaysSo) {
    s.drives.writeProtected.insert('E');
    WriteText(card + "/.ludrin-0badcafe.tmp", "left by a cut store");
    StoreResult result =
        SaveLabels("E:\\labels.dat", DefaultLabels(), "Could not write to SD card!", s.prompt);
    EXPECT_EQ(result.outcome, STORE_WRITE_PROTECTED);
    EXPECT_EQ(result.messages, std::vector<std::string>{kCardWriteProtected});
    EXPECT_EQ(s.prompt.texts, result.messages);
    EXPECT_TRUE(fs::exists(card + "/.ludrin-0badcafe.tmp"));  // nothing touched
    EXPECT_FALSE(fs::exists(card + "/labels.dat"));
}

}  // namespace
