// The Cards page with real clicks over card folders of the test: the question names the drives
// the set goes onto, and No writes nothing; leaving the page is refused while it writes or waits
// for cards; Stop lets it go.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <filesystem>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "device/parameter_records.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "labels/labels_file.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "slideshow/ordered_import.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "pages/cards_page.h"
#include "resources/dialog_tables.h"
#include "support/page_fixture.h"

namespace fs = std::filesystem;

namespace {

class CardsPageTest : public ::testing::Test, public PageFixture<CCardsPage> {
protected:
    void SetUp() override {
        card = s.AddCard('E');
        s.drives.descriptions['E'] = "SDCARD";
        ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(DefaultLabels())), 0);
        std::string data = s.dir / "data";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        Open();
        Type(CardsIds::LabelsPath, QString::fromStdString(s.dir / "set.lab"));
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }
    QTableWidget* Table() { return Get<QTableWidget>(CardsIds::CardTable); }
    std::string card;
};

TEST_F(CardsPageTest, TheQuestionNamesTheDrivesAndNoWritesNothing) {
    s.prompt.answers.push_back(PromptAnswer::No);
    Click(CardsIds::WriteEveryCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Write the set onto these drives, and onto "
                                                       "every card inserted?\nE:  SDCARD"});
    EXPECT_EQ(Table()->rowCount(), 0);
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_TRUE(Get<QPushButton>(CardsIds::WriteEveryCard)->isEnabled());
}

TEST_F(CardsPageTest, LeavingIsRefusedWhileItTakesCardsAndAllowedAfterStop) {
    Click(CardsIds::WriteEveryCard);
    QTRY_COMPARE_WITH_TIMEOUT(Table()->item(0, CardsIds::Result)->text(),
                              QString("written and read back"), 5000);
    EXPECT_EQ(fs::file_size(card + "/labels.dat"), 244u);
    s.prompt.texts.clear();
    EXPECT_FALSE(page->SaveAndValidate());  // what the tab host asks before it switches
    EXPECT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_FALSE(Get<QPushButton>(CardsIds::WriteEveryCard)->isEnabled());
    Click(CardsIds::Stop);
    EXPECT_TRUE(page->SaveAndValidate());
    EXPECT_TRUE(Get<QPushButton>(CardsIds::WriteEveryCard)->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(CardsIds::Stop)->isEnabled());
}

// The Cards page leaves the bytes the pages' own stores leave, for a set of all four parts typed
// into its fields (a .par without record 7 among them: loaded over the Parameter page's
// defaults, never over zeros).
TEST_F(CardsPageTest, TheSetOnTheCardIsWhatThePagesStoreByteForByte) {
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    WriteText(package + "/app.bin", std::string(5000, 'a'));
    WriteText(package + "/LOGO.BMP", "logo");
    DeviceBlock only4;
    ParameterFields fields;
    fields.CwTemp = 6;
    ASSERT_EQ(EncodeParameterRecord(only4, fields), DB_OK);
    ASSERT_EQ(DeviceBlockWrite(only4, s.dir / "no7.par"), DB_OK);
    std::string picture = s.dir / "p.bmp";
    SaveAs(MarkedPicture(480, 640), FIF_BMP, picture);
    Type(CardsIds::FirmwarePath, QString::fromStdString(package));
    Type(CardsIds::ParametersPath, QString::fromStdString(s.dir / "no7.par"));
    Type(CardsIds::SlideshowPaths, QString::fromStdString(picture));
    Click(CardsIds::WriteEveryCard);
    QTRY_COMPARE_WITH_TIMEOUT(Table()->item(0, CardsIds::Result)->text(),
                              QString("written and read back"), 10000);
    Click(CardsIds::Stop);

    // The pages' own stores onto another card of the test.
    std::string pages = s.AddCard('F');
    ASSERT_TRUE(StoreFirmwarePackage(package, "F:", s.prompt));
    DeviceBlock block;
    ParameterSet parameters;
    SetInternalDefaults(parameters);
    DeviceSummary summary;
    ASSERT_TRUE(LoadParameters(block, parameters, summary, s.dir / "no7.par", s.prompt));
    ASSERT_TRUE(StoreParametersOnCard(block, parameters, "F:", s.prompt));
    SlideList slides;
    ImportSlides(slides, {picture}, s.prompt, [] {});
    ASSERT_TRUE(SaveSlideshowOnCard(slides, "F:", s.prompt));
    LabelSet labels = DefaultLabels();
    ASSERT_TRUE(LoadLabels(s.dir / "set.lab", labels, s.prompt));
    ASSERT_TRUE(SaveLabels("F:\\labels.dat", labels, "Could not write to SD card!", s.prompt));
    for (const char* file : {"firmware/app.bin", "firmware/img/LOGO.BMP", "velparam.dat",
                             "pictures/pict0000.bmp", "pictures/slidshow.txt", "labels.dat"})
        EXPECT_EQ(ReadBytes(card + "/" + file), ReadBytes(pages + "/" + file)) << file;
}

// "Retry failed" writes the set the cards were written with: once a field names another set it
// is disabled, so that no card gets a set other than the one on the screen; it comes back when
// the fields name the written set again.
TEST_F(CardsPageTest, RetryIsOffOnceTheFieldsNameAnotherSet) {
    s.drives.writeProtected.insert('E');
    Click(CardsIds::WriteEveryCard);
    QTRY_COMPARE_WITH_TIMEOUT(Table()->item(0, CardsIds::Result)->text(),
                              QString("write-protected"), 5000);
    Click(CardsIds::Stop);
    QPushButton* retry = Get<QPushButton>(CardsIds::RetryFailed);
    ASSERT_TRUE(retry->isEnabled());
    Type(CardsIds::LabelsPath, QString::fromStdString(s.dir / "other.lab"));
    EXPECT_FALSE(retry->isEnabled());
    s.drives.writeProtected.clear();
    QTest::mouseClick(retry, Qt::LeftButton);  // a disabled button takes no click
    FinishJobs();
    EXPECT_EQ(Table()->item(0, CardsIds::Result)->text(), QString("write-protected"));
    EXPECT_FALSE(fs::exists(card + "/labels.dat"));
    Type(CardsIds::LabelsPath, QString::fromStdString(s.dir / "set.lab"));
    EXPECT_TRUE(retry->isEnabled());
}

}  // namespace
