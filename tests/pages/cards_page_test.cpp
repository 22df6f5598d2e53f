// The Cards page with real clicks over card folders of the test: the question names the drives
// the set goes onto, and No writes nothing; leaving the page is refused while it writes or waits
// for cards; Stop lets it go.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>
#include <QAccessible>
#include <QCheckBox>
#include <QProgressBar>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <thread>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "device/parameter_records.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "labels/labels_file.h"
#include "pages/cards_page.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "platform_widgets/qt_prompt.h"
#include "resources/dialog_tables.h"
#include "slideshow/ordered_import.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/eventually.h"
#include "support/loop_card.h"
#include "support/modal_answer.h"
#include "support/page_fixture.h"
#include "support/screen_reader_events.h"
#include "ui/speed_chart.h"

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
    QPushButton* Button(int id) { return Get<QPushButton>(id); }
    // The window takes keys, as the person's does.
    void Activate() {
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // What a screen reader reads in a cell of the card table.
    QString CellName(int row, int column) {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Table());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QString("(no cell)");
    }
    QString Result(int row) { return Table()->item(row, CardsIds::Result)->text(); }
    QProgressBar* Bar(int row) {
        return qobject_cast<QProgressBar*>(Table()->cellWidget(row, CardsIds::Progress));
    }
    std::string card;
};

TEST_F(CardsPageTest, TheQuestionNamesTheDrivesAndNoWritesNothing) {
    s.AddCard('F');
    s.drives.descriptions['F'] = "LOCKED";
    s.drives.writeProtected.insert('F');
    s.prompt.answers.push_back(PromptAnswer::No);
    Click(CardsIds::WriteEveryCard);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Write the set onto these drives, and onto every card "
                                       "inserted?\nE:  SDCARD\nF:  LOCKED  (write-protected)"});
    EXPECT_EQ(Table()->rowCount(), 0);
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_TRUE(Get<QPushButton>(CardsIds::WriteEveryCard)->isEnabled());
}

TEST_F(CardsPageTest, LeavingIsRefusedWhileItTakesCardsAndAllowedAfterStop) {
    Click(CardsIds::WriteEveryCard);
    ASSERT_EVENTUALLY_EQ(Table()->item(0, CardsIds::Result)->text(),
                         QString("written and read back"), 5000);
    EXPECT_EQ(fs::file_size(card + "/labels.dat"), 244u);
    s.prompt.texts.clear();
    EXPECT_FALSE(page->SaveAndValidate());  // what the tab host asks before it switches
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"The cards are being written, and every card inserted is "
                                       "written too: press Stop and wait until every card's line "
                                       "shows its result."});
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
    ASSERT_EVENTUALLY_EQ(Table()->item(0, CardsIds::Result)->text(),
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
    ASSERT_EVENTUALLY_EQ(Table()->item(0, CardsIds::Result)->text(), QString("write-protected"),
                         5000);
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

// Tab leaves the table of the cards, as it leaves any control; the arrows move between its
// cells. A keyboard user so reaches Stop from a card's line while the cards are written.
TEST_F(CardsPageTest, TabLeavesTheTableSoThatStopIsReachedWhileCardsAreWritten) {
    Activate();
    Click(CardsIds::WriteEveryCard);
    ASSERT_EVENTUALLY_EQ(Result(0), QString("written and read back"), 5000);
    ASSERT_TRUE(Button(CardsIds::Stop)->isEnabled());  // cards inserted are still written
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                      Table()->visualItemRect(Table()->item(0, CardsIds::Reader)).center());
    ASSERT_EQ(QApplication::focusWidget(), Table());
    Key(Qt::Key_Right);
    EXPECT_EQ(Table()->currentColumn(), static_cast<int>(CardsIds::Label));
    EXPECT_EQ(QApplication::focusWidget(), Table());
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Button(CardsIds::OpenRecordFolder));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Button(CardsIds::Stop));
    Key(Qt::Key_Space);
    EXPECT_TRUE(page->SaveAndValidate());  // stopped: the page may be left
    EXPECT_TRUE(Button(CardsIds::WriteEveryCard)->isEnabled());
    // Forward too: from the table Tab goes on past the page's last control.
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                      Table()->visualItemRect(Table()->item(0, CardsIds::Reader)).center());
    Key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Table());
}

// "Write every card" pressed with Space turns itself off; the focus goes to the table, not on
// to "Open record folder": a second Space opens nothing.
TEST_F(CardsPageTest, WriteEveryCardPressedByKeyLeavesTheFocusOnTheTable) {
    Activate();
    Button(CardsIds::WriteEveryCard)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    FinishJobs();
    ASSERT_EVENTUALLY_EQ(Table()->rowCount(), 1, 5000);
    EXPECT_FALSE(Button(CardsIds::WriteEveryCard)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Table());
    Key(Qt::Key_Space);
    FinishJobs();
    EXPECT_TRUE(s.openedUrls.empty());
    EXPECT_EQ(s.prompt.texts.size(), 1u);  // the question before the writing, no more
}

// A screen reader reads a card's progress and result in the table's own cells.
TEST_F(CardsPageTest, ProgressAndResultAreReadFromTheTablesCells) {
    Click(CardsIds::WriteEveryCard);
    ASSERT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(CellName(0, CardsIds::Reader), "E:");
    ASSERT_EVENTUALLY_EQ(Result(0), QString("written and read back"), 5000);
    EXPECT_EQ(CellName(0, CardsIds::Progress), "100%");
    EXPECT_EQ(CellName(0, CardsIds::Result), "written and read back");
}

// A line's new result is announced when it comes, and once.
TEST_F(CardsPageTest, ALinesNewResultIsAnnounced) {
    ScreenReaderEvents events;
    SKIP_WITHOUT_SCREEN_READER_BUS(events);
    Click(CardsIds::WriteEveryCard);
    ASSERT_EVENTUALLY_EQ(Result(0), QString("written and read back"), 5000);
    EXPECT_TRUE(ScreenReaderEvents::Heard("written and read back"));
    ScreenReaderEvents::Names().clear();
    Click(CardsIds::Stop);
    EXPECT_FALSE(ScreenReaderEvents::Heard("written and read back"));  // it stands: not again
}

// A card pulled before its set was whole: its line says "removed", and its bar is empty, not
// left where the writing was.
TEST_F(CardsPageTest, ARemovedCardsBarIsEmptied) {
    std::string package = s.dir / "fw";
    fs::create_directories(package);
    for (int i = 0; i < 4; ++i) WriteText(package + "/part" + std::to_string(i), "part");
    fs::create_directories(card + "/labels.dat");  // the labels cannot be written
    Type(CardsIds::FirmwarePath, QString::fromStdString(package));
    Click(CardsIds::WriteEveryCard);
    ASSERT_EQ(Table()->rowCount(), 1);
    s.drives.roots.erase('E');  // pulled while its job runs
    ASSERT_EVENTUALLY_EQ(Result(0), QString("removed"), 5000);
    EXPECT_TRUE(fs::exists(card + "/firmware/part3"));  // the firmware had gone on
    EXPECT_EQ(Bar(0)->value(), Bar(0)->minimum());
    EXPECT_EQ(CellName(0, CardsIds::Progress), "0%");
}

// The status line counts each card once, by its latest line: a card refused while its lock was
// set, pulled, and written once inserted again is one card written.
TEST_F(CardsPageTest, TheStatusCountsEachCardsLatestLine) {
    s.drives.writeProtected.insert('E');
    Click(CardsIds::WriteEveryCard);
    ASSERT_EVENTUALLY_EQ(Result(0), QString("write-protected"), 5000);
    s.drives.roots.erase('E');
    std::this_thread::sleep_for(kGoneAfter + std::chrono::milliseconds(200));
    QTest::qWait(250);  // the page's steps see it gone
    s.drives.writeProtected.clear();
    s.drives.roots['E'] = card;
    ASSERT_EVENTUALLY_EQ(Table()->rowCount(), 2, 5000);
    ASSERT_EVENTUALLY_EQ(Result(1), QString("written and read back"), 5000);
    EXPECT_EQ(Get<QLabel>(CardsIds::Status)->text(),
              "1 written and read back, 0 not, 0 being written. Every card inserted is written "
              "until Stop.");
}

// The set's fields outlive the page: left after Stop (every tab switch makes the page anew) and
// shown again, it names the same set.
TEST_F(CardsPageTest, TheSetsFieldsComeBackWhenThePageIsShownAgain) {
    const struct {
        int id;
        QString text;
    } fields[] = {
        {CardsIds::FirmwarePath, "/tmp/fw.zip"},
        {CardsIds::ParametersPath, "/tmp/set.par"},
        {CardsIds::SlideshowPaths, "/tmp/a.bmp; /tmp/b.bmp"},
        {CardsIds::LabelsPath, QString::fromStdString(s.dir / "set.lab")},
    };
    Click(CardsIds::WriteEveryCard);
    ASSERT_EVENTUALLY_EQ(Result(0), QString("written and read back"), 5000);
    Click(CardsIds::Stop);
    for (const auto& field : fields)
        if (field.id != CardsIds::LabelsPath) Type(field.id, field.text);
    ASSERT_TRUE(page->SaveAndValidate());
    Open();  // the page made anew, as on the next visit
    for (const auto& field : fields) EXPECT_EQ(Edit(field.id)->text(), field.text) << field.id;
}

// The results outlive the page: shown again, it has the lines, their results and "Retry
// failed" as they were, and Retry still writes the cards that failed.
TEST_F(CardsPageTest, TheResultsAndRetryComeBackWhenThePageIsShownAgain) {
    s.AddCard('F');
    s.drives.descriptions['F'] = "LOCKED";
    s.drives.writeProtected.insert('F');
    Click(CardsIds::WriteEveryCard);
    ASSERT_EVENTUALLY_EQ(Table()->rowCount(), 2, 5000);
    ASSERT_EVENTUALLY(Result(0) != "writing" && Result(1) != "writing", 5000);
    Click(CardsIds::Stop);
    const std::vector<QString> results = {Result(0), Result(1)};
    EXPECT_EQ(results, (std::vector<QString>{"written and read back", "write-protected"}));
    ASSERT_TRUE(page->SaveAndValidate());
    Open();  // the page made anew, as on the next visit
    ASSERT_EQ(Table()->rowCount(), 2);
    EXPECT_EQ((std::vector<QString>{Result(0), Result(1)}), results);
    EXPECT_EQ(Bar(0)->value(), Bar(0)->maximum());
    QPushButton* retry = Button(CardsIds::RetryFailed);
    ASSERT_TRUE(retry->isEnabled());
    s.drives.writeProtected.clear();
    QTest::mouseClick(retry, Qt::LeftButton);  // the card still in its reader: on its own line
    ASSERT_EVENTUALLY_EQ(Result(1), QString("written and read back"), 5000);
    EXPECT_EQ(Table()->rowCount(), 2);
    EXPECT_TRUE(fs::exists(s.drives.roots['F'] + "/labels.dat"));
}

// Space on "Write every card" and Yes in the real question box: when the window gets the focus
// back, it is on the table, so that a second Space stops nothing.
TEST_F(CardsPageTest, AfterTheRealQuestionTheFocusIsOnTheTable) {
    QtPrompt real;
    services().prompt = &real;
    Activate();
    Button(CardsIds::WriteEveryCard)->setFocus(Qt::TabFocusReason);
    PressWhenShown(QMessageBox::Yes);
    Key(Qt::Key_Space);
    ASSERT_EVENTUALLY_EQ(Table()->rowCount(), 1, 5000);
    Activate();  // the window manager gives the window back its activation after the box
    ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), static_cast<QWidget*>(Table()), 5000);
    Key(Qt::Key_Space);
    QTest::qWait(200);
    EXPECT_TRUE(Button(CardsIds::Stop)->isEnabled());  // still taking cards: nothing stopped
    ASSERT_EVENTUALLY_EQ(Result(0), QString("written and read back"), 5000);
    services().prompt = &s.prompt;
    Click(CardsIds::Stop);
}

// The card made a small volume of its own (a tmpfs of 8 MB), so that a check fills a card's
// room, not the test machine's disk.
class CardsPageCheckTest : public CardsPageTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "not root: a card volume cannot be mounted";
        CardsPageTest::SetUp();
        ASSERT_EQ(::mount("tmpfs", card.c_str(), "tmpfs", 0, "size=8m"), 0);
        mounted = true;
        WriteText(card + "/device.dat", std::string(100, 'd'));
    }
    void TearDown() override {
        if (mounted) ::umount2(card.c_str(), MNT_DETACH);
        CardsPageTest::TearDown();
    }
    std::string Record() {
        std::ifstream in(s.dir / "data/ludrin/cards.csv");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool mounted = false;
};

TEST_F(CardsPageCheckTest, CheckEveryCardGivesTheVerdictThePaceAndTheRecord) {
    Click(CardsIds::CheckEveryCard);
    ASSERT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_EQ(
        s.prompt.texts[0].rfind("Check these drives, and every card inserted?\nE:  SDCARD  (", 0),
        0u)
        << s.prompt.texts[0];
    EXPECT_NE(s.prompt.texts[0].find("a 32 GB card takes about an hour"), std::string::npos);
    ASSERT_EVENTUALLY(Result(0).startsWith("Genuine: "), 10000);
    EXPECT_TRUE(Result(0).contains(" hold their data; writes ")) << Result(0).toStdString();
    // Leaving while it takes cards is refused in the words of a check.
    s.prompt.texts.clear();
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"The cards are being checked, and every card inserted is "
                                       "checked too: press Stop and wait until every card's line "
                                       "shows its result."});
    // Nothing of the check is left; the card's files are as they were.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(card)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"device.dat"});
    // The chart shows the card's pace along its room.
    auto* chart = Get<CSpeedChart>(CardsIds::PaceChart);
    ASSERT_EQ(chart->stretches().size(), 100u);
    EXPECT_GT(chart->stretches()[50].writePace, 0);
    EXPECT_GT(chart->stretches()[50].readPace, 0);
    // It says whose pace it shows.
    EXPECT_TRUE(chart->accessibleDescription().startsWith("E:  SDCARD: write "))
        << chart->accessibleDescription().toStdString();
    EXPECT_EQ(Get<QLabel>(CardsIds::Status)->text(),
              "1 genuine, 0 counterfeit or failing, 0 not checked, 0 being checked. Every card "
              "inserted is checked until Stop.");
    Click(CardsIds::Stop);
    // The record names the check in its own column; the set's columns are empty. (It is
    // appended apart from the window, a moment after the line ends.)
    ASSERT_EVENTUALLY(Record().find(",,,,,genuine,\"Genuine: ") != std::string::npos, 5000);
    std::string record = Record();
    EXPECT_NE(record.find(",result,check\n"), std::string::npos) << record;
    EXPECT_NE(record.find(",,,,,genuine,\"Genuine: "), std::string::npos) << record;
}

// "Check every card" pressed by key turns itself off and leaves the focus on the table.
TEST_F(CardsPageCheckTest, CheckEveryCardPressedByKeyLeavesTheFocusOnTheTable) {
    Activate();
    Button(CardsIds::CheckEveryCard)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
    ASSERT_EVENTUALLY_EQ(Table()->rowCount(), 1, 5000);
    EXPECT_FALSE(Button(CardsIds::CheckEveryCard)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Table());
    ASSERT_EVENTUALLY(Result(0).startsWith("Genuine: "), 10000);
    Click(CardsIds::Stop);
}

TEST_F(CardsPageCheckTest, EachCardIsCheckedBeforeWritingWhenTicked) {
    auto* tick = Get<QCheckBox>(CardsIds::CheckBeforeWriting);
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(6, tick->height() / 2));
    ASSERT_TRUE(tick->isChecked());
    Click(CardsIds::WriteEveryCard);
    FinishJobs();
    ASSERT_EVENTUALLY_EQ(s.prompt.texts.size(), size_t(1), 5000);
    EXPECT_EQ(s.prompt.texts[0].rfind("Check these drives, and every card inserted, then write the "
                                      "set onto each card that keeps its data?\nE:  SDCARD  (",
                                      0),
              0u)
        << s.prompt.texts[0];
    ASSERT_EVENTUALLY_EQ(Result(0), QString("written and read back"), 10000);
    EXPECT_EQ(fs::file_size(card + "/labels.dat"), 244u);
    EXPECT_EQ(Get<QLabel>(CardsIds::Status)->text(),
              "1 written and read back, 0 not, 0 being written. Checked: 1 genuine, 0 counterfeit "
              "or failing (not written). Every card inserted is written until Stop.");
    Click(CardsIds::Stop);
    ASSERT_EVENTUALLY(Record().find("written and read back,\"Genuine: ") != std::string::npos,
                      5000);
    // The tick outlives the page, as the fields do.
    ASSERT_TRUE(page->SaveAndValidate());
    Open();
    EXPECT_TRUE(Get<QCheckBox>(CardsIds::CheckBeforeWriting)->isChecked());
}

// Stop pressed while a slow card is checked: the line ends "stopped", nothing of the check is
// left on the card, and the card's own file is as it was. (A loop-device card over the tests'
// FUSE store that takes writes at 2 MB/s.)
TEST_F(CardsPageTest, StopDuringASlowCardsCheckLeavesNothingOfIt) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: no block-device card";
    LoopCard slow(LoopCard::Format::Ext4, 48 << 20, true, /*bytesPerSecond=*/2 << 20);
    if (!slow.ready()) GTEST_SKIP() << "no FUSE, loop device or python3-fusepy here; skipped";
    WriteText(slow.path() + "/labels.dat", "kept");
    ::sync();
    s.drives.roots['E'] = slow.path();
    Click(CardsIds::CheckEveryCard);
    // Under way, with its pace and the time left.
    ASSERT_EVENTUALLY(Result(0).startsWith("Writing ") && Result(0).endsWith(" left"), 15000);
    Click(CardsIds::Stop);
    ASSERT_EVENTUALLY_EQ(Result(0), QString("stopped"), 10000);
    EXPECT_EQ(ReadText(slow.path() + "/labels.dat"), "kept");
    for (const auto& e : fs::directory_iterator(slow.path()))
        EXPECT_NE(e.path().filename().string().rfind(".ludrin-check-", 0), 0u) << e.path();
}

}  // namespace
