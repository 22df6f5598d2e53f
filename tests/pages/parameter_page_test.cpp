/*
 * Drives the parameter page through its own fields and buttons and checks what reaches the screen,
 * the shared workbench, the message prompts and the stored files. Typed values go from the fields
 * into bench.parameters when the page validates, and from there as binary records onto the card or
 * into a PC file; loading runs the other way. The device block outlives a single load or store, so
 * records the page does not edit travel from a loaded file into the next stored one. Tests prepare
 * the card, the drive choice and the workbench themselves, and where that state must already be
 * there at opening, they do so before Open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "card/drive_tracking.h"

#include <QContextMenuEvent>
#include <QTimer>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "device/parameter_records.h"
#include "pages/parameter_page.h"
#include "params/parameter_set.h"
#include "resources/dialog_tables.h"
#include "support/device_file.h"
#include "support/page_fixture.h"

namespace {

// Holds one simulated card in drive E per test. The drive exists from the start but is not
// selected, so the cases without a drive need no extra setup.
class ParameterPage : public ::testing::Test, public PageFixture<CParameterPage> {
protected:
    // Does not open the page, because several tests must put files on the card or change
    // bench.parameters before the first filling.
    void SetUp() override { card = s.AddCard('E'); }
    void SelectCard() { bench.drive.Choose("E:"); }
    // Returns the first record of the given type, type byte included, or an empty vector if there
    // is none. It hops from type byte to type byte by RecordLength, so the file must consist of
    // whole records of known types. In a file with records 4 and 7, for example, it looks at
    // offsets 0 and 41.
    std::vector<uint8_t> Record(const std::vector<uint8_t>& file, int type) {
        for (size_t at = 0; at < file.size(); at += RecordLength(file[at]))
            if (file[at] == type)
                return {file.begin() + at, file.begin() + at + RecordLength(type)};
        return {};
    }
    // Root directory of drive E; the card's files lie directly in it.
    std::string card;
};

TEST_F(ParameterPage, FirstOpeningShowsDefaults) {
    Open();
    EXPECT_EQ(Edit(ParameterIds::ColdTemp)->text(), "8");
    EXPECT_EQ(Edit(ParameterIds::HotTemp)->text(), "70");
    EXPECT_EQ(Edit(ParameterIds::MaxOutput)->text(), "200");
    EXPECT_EQ(Edit(ParameterIds::ExtraHotTemp)->text(), "80");
    EXPECT_EQ(Edit(ParameterIds::EcoModeDelay)->text(), "30");
    EXPECT_EQ(Edit(ParameterIds::FirstWorkingTime)->text(), "06:00");
    // The last of the fourteen time fields, so both ends of the row are checked.
    EXPECT_EQ(Edit(ParameterIds::FirstWorkingTime + 13)->text(), "23:00");
    EXPECT_EQ(Get<QComboBox>(ParameterIds::TouchTones)->currentIndex(), 1);
    EXPECT_EQ(Get<QComboBox>(ParameterIds::Language)->currentText(), "English");
    EXPECT_FALSE(Get<QCheckBox>(ParameterIds::Continuous)->isChecked());
    EXPECT_TRUE(Get<QPushButton>(ParameterIds::CheckFactorySettings)->isHidden());
}

// With no earlier block the file is record 4 (41 bytes) followed by record 7 (53 bytes), 94 in
// all. In record 4, bytes 1 to 28 are the fourteen hour and minute pairs, which puts the cold
// temperature at 29.
TEST_F(ParameterPage, StoreOnFreshBlockWritesRecordsFourAndSeven) {
    Open();
    SelectCard();
    SetText(ParameterIds::ColdTemp, "12");
    SetText(ParameterIds::MaxOutput, "1500");
    Click(ParameterIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Parameters written successfully"});
    std::vector<uint8_t> file = ReadBytes(card + "/velparam.dat");
    ASSERT_EQ(file.size(), 94u);
    EXPECT_EQ(file[0], 4);
    EXPECT_EQ(file[29], 12);
    // The maximum output is stored low byte first: 5 * 256 + 220 = 1500.
    EXPECT_EQ(file[32], 220);
    EXPECT_EQ(file[33], 5);
    // Record 7 starts right after the 41 bytes of record 4 and opens with the extra hot
    // temperature and the eco mode delay, here still the defaults 80 and 30.
    EXPECT_EQ(file[41], 7);
    EXPECT_EQ(file[42], 80);
    EXPECT_EQ(file[43], 30);
}

// The drive is checked before the fields are read: "abc" would otherwise bring a second message or
// a different one.
TEST_F(ParameterPage, StoreWithoutDriveShowsOnlyTheDriveMessage) {
    Open();
    SetText(ParameterIds::ColdTemp, "abc");
    Click(ParameterIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"SD card not inserted or no drive selected"});
}

// Validation comes before the file dialog, so a wrong entry never makes the user choose a file in
// vain. 1501 is the first value above the range.
TEST_F(ParameterPage, SaveToPcWithInvalidFieldShowsItsMessageAndNoDialog) {
    Open();
    SetText(ParameterIds::MaxOutput, "1501");
    Click(ParameterIds::SaveToPc);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Please enter an integer between 0 and 1500."});
    EXPECT_TRUE(s.dialogs.requests.empty());
    // Without an active window the application has no focus widget at all, so that case is
    // accepted as well.
    EXPECT_TRUE(Edit(ParameterIds::MaxOutput)->hasFocus() ||
                QApplication::focusWidget() == nullptr);
}

TEST_F(ParameterPage, ValidationMessagesAndValuesTakenBeforeTheFailure) {
    Open();
    struct {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {ParameterIds::ColdTemp, "101", "Please enter an integer between 0 and 100."},
        {ParameterIds::ColdTemp, "x12", "Please enter an integer."},
        {ParameterIds::ExtraHotTemp, "96", "Please enter an integer between 0 and 95."},
        {ParameterIds::EcoModeDelay, "-1", "Please enter an integer between 0 and 250."},
    };
    for (const auto& c : cases) {
        // The failing value itself was taken over by the last round: back to the defaults.
        bench.parameters = ParameterSet{};
        // A plain ParameterSet does not hold the page's default values; they have to be filled in
        // explicitly.
        SetInternalDefaults(bench.parameters);
        Open();
        s.prompt.texts.clear();
        SetText(ParameterIds::HotTemp, "55");
        SetText(c.id, c.text);
        EXPECT_FALSE(page->SaveAndValidate()) << c.text;
        EXPECT_EQ(s.prompt.texts, std::vector<std::string>{c.message});
        EXPECT_EQ(Edit(c.id)->text(), c.text);  // entries stay on screen
        // 5 lies within the range of every field in the table, so the round ends with valid
        // entries on the page.
        SetText(c.id, "5");
        SetText(ParameterIds::HotTemp, "70");
    }
    Open();
    // Blanks before the number and text after it are accepted, so this reads as 12, while "x12"
    // above is refused because it does not start with a number.
    SetText(ParameterIds::ColdTemp, " 12 kg");
    SetText(ParameterIds::HotTemp, "55");
    SetText(ParameterIds::MaxOutput, "bad");
    s.prompt.texts.clear();
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(bench.parameters.fields.CwTemp, 12);  // read before the failing field
    EXPECT_EQ(bench.parameters.fields.HwTemp, 55);
    // "bad" yields no number, so the former 200 stays. The two temperatures come earlier in the
    // reading order and were already taken, which means a failed validation can still change
    // bench.parameters.
    EXPECT_EQ(bench.parameters.fields.Portion, 200);
}

// Fields are rewritten one by one as they are read, so the first is already normalised when the
// second stops the exchange. The part after the separator counts as minutes: "7.5" becomes 07:05,
// not half past seven.
TEST_F(ParameterPage, WorkingTimesNormalisedAndErrorsStopTheExchange) {
    Open();
    SetText(ParameterIds::FirstWorkingTime, "7.5");
    SetText(ParameterIds::FirstWorkingTime + 1, "7h");
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(Edit(ParameterIds::FirstWorkingTime)->text(), "07:05");
    // The message does not quote the typed "7h", and it prints the minutes without padding, as
    // 23:0.
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Error in time 23:0 at char 3"});
    SetText(ParameterIds::FirstWorkingTime + 1, "24:00");
    s.prompt.texts.clear();
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Error in time 24:0 at char 1"});
}

// Leaving a time field reads the whole page, so the wrong temperature is reported although the
// focus was never in its field. Moving into a time field triggers nothing.
TEST_F(ParameterPage, LeavingAWorkingTimeFieldReadsTheFields) {
    Open();
    SetText(ParameterIds::ColdTemp, "101");
    Edit(ParameterIds::FirstWorkingTime + 2)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(s.prompt.texts.empty());  // the temperature field itself does not react
    Edit(ParameterIds::FirstWorkingTime + 3)->setFocus();
    QApplication::processEvents();
    // Must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE(s.prompt.texts.empty());
    EXPECT_EQ(s.prompt.texts.front(), "Please enter an integer between 0 and 100.");
}

TEST_F(ParameterPage, NumbersBeyondThirtyTwoBitsGetTheRangeMessage) {
    Open();
    SelectCard();
    // The first two lie just one step outside the 32-bit range of -2147483648 to 2147483647; the
    // third exceeds 64 bits too. All are still numbers, so the range message applies and not the
    // one for text.
    for (const char* typed : {"2147483648", "-2147483649", "99999999999999999999999"}) {
        Type(ParameterIds::ColdTemp, typed);
        s.prompt.texts.clear();
        Click(ParameterIds::StoreOnCard);
        EXPECT_EQ(s.prompt.texts,
                  std::vector<std::string>{"Please enter an integer between 0 and 100."})
            << typed;
    }
    Type(ParameterIds::ColdTemp, "x");
    s.prompt.texts.clear();
    Click(ParameterIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Please enter an integer."});
}

TEST_F(ParameterPage, OptionListsTakeOnlyTheirItems) {
    Open();
    QComboBox* language = Get<QComboBox>(ParameterIds::Language);
    EXPECT_FALSE(language->isEditable());
    language->setFocus();
    QTest::keyClicks(language, "Klingon");
    // Letter keys may jump to an item in a list that is not editable, so the test fixes no
    // particular one, only that some item stays selected.
    EXPECT_GE(language->currentIndex(), 0);
    EXPECT_NE(language->currentText(), "Klingon");
    QTest::keyClick(language, Qt::Key_End);
    EXPECT_EQ(language->currentText(), "Spanish");
    ASSERT_TRUE(page->SaveAndValidate());
    EXPECT_EQ(bench.parameters.fields.Language, 5);
}

TEST_F(ParameterPage, DisabledTimesLookDisabled) {
    Open();
    // Looks for at least one pixel in the orange of an enabled value. The colour limits are wide,
    // so smoothed glyph edges do not decide the result.
    auto hasValueColour = [this] {
        QImage field = Edit(ParameterIds::FirstWorkingTime)->grab().toImage();
        for (int y = 0; y < field.height(); ++y)
            for (int x = 0; x < field.width(); ++x) {
                QColor c = field.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 90 && c.green() < 160 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasValueColour());
    // Taken before the click, as the picture to compare with once the field is disabled.
    QImage enabled = Edit(ParameterIds::FirstWorkingTime)->grab().toImage();
    // Clicks near the left edge, where the box is; the middle of a wide check box can lie beside
    // its box and text, and a click there toggles nothing.
    QTest::mouseClick(Get<QCheckBox>(ParameterIds::Continuous), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(hasValueColour());
    EXPECT_NE(Edit(ParameterIds::FirstWorkingTime)->grab().toImage(), enabled);
}

TEST_F(ParameterPage, ContextMenuOfATimeFieldIsNoLeaving) {
    Open();
    page->window()->activateWindow();
    // Focus changes reach the fields only in an active window; without this the checks below would
    // say nothing about leaving a field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page->window()));
    // Serves as bait: the message for 101 appears as soon as anything makes the page read its
    // fields.
    Type(ParameterIds::ColdTemp, "101");
    QTest::mouseClick(Edit(ParameterIds::FirstWorkingTime + 2), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), Edit(ParameterIds::FirstWorkingTime + 2));
    // Set up before the menu opens, so it can close the menu even if showing it blocks until it is
    // gone. If no popup is open, it does nothing.
    QTimer::singleShot(100, [] {
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           Edit(ParameterIds::FirstWorkingTime + 2)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Edit(ParameterIds::FirstWorkingTime + 2), &menu);
    EXPECT_TRUE(s.prompt.texts.empty());
    QTest::mouseClick(Edit(ParameterIds::FirstWorkingTime + 3),
                      Qt::LeftButton);  // leaving it for another field does check
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Please enter an integer between 0 and 100."});
}

TEST_F(ParameterPage, CardPollRunsAlsoWhenTheFirstFillingFails) {
    WriteBytes(card + "/device.dat", DeviceFileBytes("DEV-1", false));
    SetInternalDefaults(bench.parameters);
    // An hour of 25 makes the very first filling report an error, and the poll has to start
    // regardless. The flag set next keeps Open from replacing this text with the defaults.
    bench.parameters.workingTimeTexts[0] = "25:00";
    bench.parameterDefaultsSet = true;  // the page was open before in this run
    SelectCard();
    Open();
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Error in time 25:0 at char 1"});
    QTest::qWait(400);  // many polls, 20 ms apart in the tests
    EXPECT_EQ(bench.summary.Slot(0), "DEV-1");
}

TEST_F(ParameterPage, ContinuousBoxDisablesTimesAndStoresZero) {
    Open();
    SelectCard();
    QTest::mouseClick(Get<QCheckBox>(ParameterIds::Continuous), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(Get<QCheckBox>(ParameterIds::Continuous)->isChecked());
    for (int id = ParameterIds::FirstWorkingTime; id < ParameterIds::FirstWorkingTime + 14; ++id)
        EXPECT_FALSE(Edit(id)->isEnabled()) << id;
    // The field is disabled for the user, but its text can still be set by code. The store takes
    // it over, so the times are kept in bytes 1 and 2 while byte 40 says that they do not apply.
    SetText(ParameterIds::FirstWorkingTime, "05:30");
    Click(ParameterIds::StoreOnCard);
    std::vector<uint8_t> file = ReadBytes(card + "/velparam.dat");
    ASSERT_EQ(file.size(), 94u);
    EXPECT_EQ(file[40], 0);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 30);
}

TEST_F(ParameterPage, LoadWithoutRecordFourKeepsFieldsButLaterStoreAddsRecords) {
    // An otherwise empty record 1 of 25 bytes, with a 'Q' to recognise it by.
    std::vector<uint8_t> id(25, 0);
    id[0] = 1;
    id[1] = 'Q';
    WriteBytes(s.dir / "ident.par", id);
    Open();
    SetText(ParameterIds::ColdTemp, "9");
    s.dialogs.answers = {s.dir / "ident.par"};
    Click(ParameterIds::LoadFromPc);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"No correct parameters in file!"});
    EXPECT_EQ(Edit(ParameterIds::ColdTemp)->text(), "9");
    s.dialogs.answers = {s.dir / "out.par"};
    Click(ParameterIds::SaveToPc);
    std::vector<uint8_t> out = ReadBytes(s.dir / "out.par");
    // The loaded record 1 stays in front, then records 4 and 7 are appended: 25 + 41 + 53 = 119
    // bytes. The cold temperature therefore moves from offset 29 to 54.
    ASSERT_EQ(out.size(), 25u + 41 + 53);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 25), id);
    EXPECT_EQ(out[25 + 29], 9);
}

// Extra hot temperature and eco mode delay live in record 7. A file without it must leave both as
// they are and replace only what record 4 holds.
TEST_F(ParameterPage, LoadRecordFourOnlyKeepsExtraValues) {
    DeviceBlock b;
    ParameterFields f;
    // Each pair is hour, then minute, so all fourteen fields should read 08:30.
    for (auto& pair : f.workingTimes) pair[0] = 8, pair[1] = 30;
    f.CwTemp = 6;
    f.Language = 2;
    f.WorkingTimer = 1;
    EncodeParameterRecord(b, f);
    DeviceBlockWrite(b, card + "/velparam.dat");
    Open();
    SetText(ParameterIds::ExtraHotTemp, "90");
    SetText(ParameterIds::EcoModeDelay, "45");
    // Takes 90 and 45 into the workbench first, so the load meets them as current values and not
    // just as text on screen.
    ASSERT_TRUE(page->SaveAndValidate());
    SelectCard();
    Click(ParameterIds::LoadFromCard);
    EXPECT_TRUE(s.prompt.texts.empty());
    EXPECT_EQ(Edit(ParameterIds::ColdTemp)->text(), "6");
    EXPECT_EQ(Edit(ParameterIds::ExtraHotTemp)->text(), "90");
    EXPECT_EQ(Edit(ParameterIds::EcoModeDelay)->text(), "45");
    EXPECT_EQ(Edit(ParameterIds::FirstWorkingTime)->text(), "08:30");
    EXPECT_EQ(Get<QComboBox>(ParameterIds::Language)->currentText(), "German");
}

TEST_F(ParameterPage, LoadedHourOf25FillsEveryFieldThenReportsIt) {
    DeviceBlock b;
    ParameterFields f;
    for (auto& pair : f.workingTimes) pair[0] = 9;
    // Only the fourth time is wrong, so there are good fields both before and after it to compare.
    f.workingTimes[3][0] = 25;
    f.CwTemp = 7;
    f.WorkingTimer = 1;
    EncodeParameterRecord(b, f);
    DeviceBlockWrite(b, s.dir / "bad.par");
    Open();
    s.dialogs.answers = {s.dir / "bad.par"};
    Click(ParameterIds::LoadFromPc);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Error in time 25:0 at char 1"});
    EXPECT_EQ(Edit(ParameterIds::FirstWorkingTime + 2)->text(), "09:00");
    EXPECT_EQ(Edit(ParameterIds::FirstWorkingTime + 3)->text(), "25:00");
    // The fields after it show the file's values too, not the texts from before the load.
    for (int id = ParameterIds::FirstWorkingTime + 4; id < ParameterIds::FirstWorkingTime + 14;
         ++id)
        EXPECT_EQ(Edit(id)->text(), "09:00") << id;
    // The focus goes to the field that was reported, not to the last one filled.
    EXPECT_EQ(page->focusWidget(), Edit(ParameterIds::FirstWorkingTime + 3));
}

TEST_F(ParameterPage, UnknownLanguageSelectsNothingAndStores255) {
    DeviceBlock b;
    ParameterFields f;
    f.CwTemp = 8;
    f.Language = 9;
    f.WorkingTimer = 1;
    EncodeParameterRecord(b, f);
    DeviceBlockWrite(b, s.dir / "lang.par");
    Open();
    // The answers are used in order: the first for the load, the second for the save.
    s.dialogs.answers = {s.dir / "lang.par", s.dir / "out.par"};
    Click(ParameterIds::LoadFromPc);
    EXPECT_EQ(Get<QComboBox>(ParameterIds::Language)->currentIndex(), -1);
    Click(ParameterIds::SaveToPc);
    // Byte 39 of record 4 is the language. With nothing selected the index is -1, which in one
    // byte is 255; the loaded 9 is not kept.
    EXPECT_EQ(Record(ReadBytes(s.dir / "out.par"), 4)[39], 255);
}

TEST_F(ParameterPage, RecordThreeKeepsItsOwnBytesThroughAStore) {
    std::vector<uint8_t> r3(49);
    r3[0] = 3;
    // Gives each byte its own value, 101 to 148, so that a shifted or overwritten byte shows up in
    // the comparison.
    for (int i = 1; i < 49; ++i) r3[i] = static_cast<uint8_t>(100 + i);
    WriteBytes(card + "/velparam.dat", r3);
    SelectCard();
    Open();
    // The page is open a moment before the click, as a person's is: the poll has read the new
    // card's device data (it has none) before the parameters are loaded over it.
    QTest::qWait(200);
    FinishJobs();
    Click(ParameterIds::LoadFromCard);  // loading fails: no record 4, but the block now holds
                                        // record 3
    s.prompt.texts.clear();
    Click(ParameterIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Parameters written successfully"});
    std::vector<uint8_t> stored = Record(ReadBytes(card + "/velparam.dat"), 3);
    ASSERT_EQ(stored.size(), 49u);
    // Bytes 32 to 48 have no field on the page and must come back unchanged, whereas the times and
    // the cold temperature are replaced: byte 1 goes from 101 to 6 and byte 29 from 129 to 8.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 32, stored.end()),
              std::vector<uint8_t>(r3.begin() + 32, r3.end()));
    EXPECT_EQ(stored[1], 6);
    EXPECT_EQ(stored[29], 8);
}

TEST_F(ParameterPage, CardFailuresAreReported) {
    Open();
    Click(ParameterIds::LoadFromCard);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"SD card not inserted or no drive selected"});
    SelectCard();
    s.prompt.texts.clear();
    Click(ParameterIds::LoadFromCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not read file!"});
    // Drive E stays selected, but its root now points to a directory that does not exist, so the
    // store passes the drive check and fails at writing.
    s.drives.roots['E'] = card + "/vanished";
    s.prompt.texts.clear();
    Click(ParameterIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
}

// The defaults come once, at the first opening in a run: a set whose cold temperature is 0
// (typed here, or loaded from a file) is kept when the page opens again, and stored as it is.
TEST_F(ParameterPage, ColdTemperatureZeroIsKeptWhenThePageOpensAgain) {
    Open();
    SelectCard();
    Type(ParameterIds::ColdTemp, "0");
    Type(ParameterIds::MaxOutput, "300");
    Click(ParameterIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Parameters written successfully"});
    // A cold temperature of 0 must not be mistaken for a set that was never filled, or this
    // opening would bring back 8 and 200.
    Open();  // another visit of the page, as after a tab switch
    EXPECT_EQ(Edit(ParameterIds::ColdTemp)->text(), "0");
    EXPECT_EQ(Edit(ParameterIds::MaxOutput)->text(), "300");
    s.prompt.texts.clear();
    Click(ParameterIds::StoreOnCard);
    std::vector<uint8_t> file = ReadBytes(card + "/velparam.dat");
    ASSERT_EQ(file.size(), 94u);
    EXPECT_EQ(file[29], 0);  // the cold temperature as it was typed, not the default 8
}

}  // namespace

