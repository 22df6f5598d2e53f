/*
 * Drives the labels page as a user would: the tests type into its fifteen fields, click its
 * buttons and compare field texts, file bytes and prompt messages. File dialogs answer from a
 * script, and the prompt records messages instead of showing them. The card buttons work on
 * labels.dat on the chosen drive, the PC buttons on the path a dialog answer gives. Messages pile
 * up in s.prompt.texts, so a test that checks them twice clears the list in between.
 */
#include <gtest/gtest.h>

#include <QClipboard>

#include "card/drive_tracking.h"
#include "labels/labels_page.h"
#include "resources/dialog_tables.h"
#include "support/page_fixture.h"
#include "workbench/workbench.h"

namespace {

class LabelsPage : public ::testing::Test, public PageFixture<CLabelsPage> {
protected:
    // The card exists as drive E but is not selected; a test that needs it calls
    // bench.drive.Choose("E:") itself, which leaves the no-drive case open to test.
    void SetUp() override {
        card = s.AddCard('E');
        Open();
    }
    // Field ids run without a gap from FirstLabel, so index i here is label i and slot i of the
    // record.
    std::vector<QString> Texts() {
        std::vector<QString> t;
        for (int id = LabelsIds::FirstLabel; id < LabelsIds::FirstLabel + 15; ++id)
            t.push_back(Edit(id)->text());
        return t;
    }
    std::string card;
};

TEST_F(LabelsPage, StartsWithDefaultsAndStoresThemByteExact) {
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->text(), "ambient");
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 14)->text(), "Ready to use");
    bench.drive.Choose("E:");
    Click(LabelsIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Labels written successfully"});
    std::vector<uint8_t> file = ReadBytes(card + "/labels.dat");
    LabelsRecord expected = EncodeLabels(DefaultLabels());
    EXPECT_EQ(file, std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST_F(LabelsPage, SaveToPcAndLoadBackGivesSameTexts) {
    Type(LabelsIds::FirstLabel, "still");
    Type(LabelsIds::FirstLabel + 12, "warm");
    Edit(LabelsIds::FirstLabel + 13)->setText(QString::fromLatin1("\xe9t\xe9"));
    std::vector<QString> typed = Texts();
    s.dialogs.answers = {s.dir / "my.dat"};
    Click(LabelsIds::SaveToPc);
    EXPECT_EQ(s.dialogs.requests.back().filter, "Labels files|*.dat|All files|*.*||");
    EXPECT_EQ(s.dialogs.requests.back().defaultExtension, "dat");
    std::vector<uint8_t> file = ReadBytes(s.dir / "my.dat");
    ASSERT_EQ(file.size(), 244u);
    EXPECT_EQ(file[4 + 16 * 13], 0xE9);  // one byte per character
    // The defaults come back before reopening, so the texts compared below can only come from the
    // file.
    bench.labels = DefaultLabels();
    Open();
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->text(), "ambient");
    s.dialogs.answers = {s.dir / "my.dat"};
    Click(LabelsIds::LoadFromPc);
    EXPECT_EQ(s.dialogs.requests.back().defaultExtension, "labels");
    EXPECT_EQ(Texts(), typed);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 3)->text(), "hot");  // the two "hot" texts are separate
}

TEST_F(LabelsPage, RoundTripThroughTheCard) {
    bench.drive.Choose("E:");
    Type(LabelsIds::FirstLabel + 4, "Gas");
    std::vector<QString> typed = Texts();
    Click(LabelsIds::StoreOnCard);
    Open();
    Click(LabelsIds::LoadFromCard);
    EXPECT_EQ(Texts(), typed);
}

TEST_F(LabelsPage, NoDriveForBothCardButtonsWithoutTakingFields) {
    // This text has 18 characters where 10 fit. If the page took its fields before looking at the
    // drive, the length message would appear in place of the expected ones.
    Edit(LabelsIds::FirstLabel)->setText("much too long text");  // would fail at Take
    Click(LabelsIds::StoreOnCard);
    Click(LabelsIds::LoadFromCard);
    EXPECT_EQ(s.prompt.texts,
              (std::vector<std::string>{"SD card not inserted or no drive selected",
                                        "SD card not inserted or no drive selected"}));
}

TEST_F(LabelsPage, ReadFailures) {
    bench.drive.Choose("E:");
    Click(LabelsIds::LoadFromCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not read file!"});
    // The size is right, but the first two bytes are 0 instead of 8 and 1, so the file is refused
    // by its marks.
    WriteBytes(s.dir / "wrong.dat", std::vector<uint8_t>(244, 0));
    Type(LabelsIds::FirstLabel + 1, "typed");
    s.dialogs.answers = {s.dir / "wrong.dat"};
    s.prompt.texts.clear();
    Click(LabelsIds::LoadFromPc);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Wrong labels file!"});
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 1)->text(), "typed");
}

TEST_F(LabelsPage, WriteFailures) {
    s.dialogs.answers = {s.dir / "no/such/dir/x.dat"};
    Click(LabelsIds::SaveToPc);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to file!"});
    bench.drive.Choose("E:");
    // The drive is chosen while its folder exists and only then pointed at a missing one, so the
    // failure comes from the write and not from a missing selection.
    s.drives.roots['E'] = card + "/gone";
    s.prompt.texts.clear();
    Click(LabelsIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
}

TEST_F(LabelsPage, TypingStopsAtTheLimit) {
    Type(LabelsIds::FirstLabel + 2, "sparkling water");
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 2)->text(), "sparkling ");
    Type(LabelsIds::FirstLabel + 13, "Preheating now!!!");
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 13)->text(), "Preheating now!");
}

TEST_F(LabelsPage, PasteIsCutAtTheLimit) {
    QLineEdit* field = Edit(LabelsIds::FirstLabel + 2);  // "sparkling", 10 characters at most
    QApplication::clipboard()->setText("water and more");
    QTest::mouseClick(field, Qt::LeftButton);
    // The click gives the field focus but can also move the cursor, so the position is set after
    // it.
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "wsparkling");  // one character fitted before the old text
    // The paste replaces a selection, so the selected characters free their room: all ten places
    // are open and "water and " fits.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "water and ");
    EXPECT_EQ(field->cursorPosition(), 10);
}

TEST_F(LabelsPage, OverlongLoadedTextShownWholeThenRefusedAtTake) {
    LabelSet set = DefaultLabels();
    LabelsRecord r = EncodeLabels(set);
    for (int k = 0; k < 16; ++k) r[4 + 16 * 5 + k] = 'x';  // slot 5 without its zero byte
    WriteBytes(s.dir / "long.dat", std::vector<uint8_t>(r.begin(), r.end()));
    s.dialogs.answers = {s.dir / "long.dat"};
    Click(LabelsIds::LoadFromPc);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 5)->text(), QString(16, 'x') + "classic");
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Please enter no more than 10 characters."});
    Edit(LabelsIds::FirstLabel + 5)->setFocus();
    // The cursor goes to the end with nothing selected, so Backspace removes one character:
    // sixteen x and "classic" are 23, and 22 is accepted though still over the limit of 10.
    Edit(LabelsIds::FirstLabel + 5)->end(false);
    QTest::keyClick(Edit(LabelsIds::FirstLabel + 5), Qt::Key_Backspace);  // shortening is allowed
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 5)->text().size(), 22);
    Edit(LabelsIds::FirstLabel + 5)->setText("short");
    EXPECT_TRUE(page->SaveAndValidate());
}

TEST_F(LabelsPage, RightAlignedHotWaterFields) {
    // alignment() also carries vertical flags, so the mask leaves just the flag under test.
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 11)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 12)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->alignment() & Qt::AlignRight, 0);
}

}  // namespace
