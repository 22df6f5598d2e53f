#include <gtest/gtest.h>

#include <QClipboard>

#include "card/drive_tracking.h"
#include "labels/labels_page.h"
#include "labels/shared_labels.h"
#include "support/page_fixture.h"

namespace {

class LabelsPage : public ::testing::Test, public PageFixture<CLabelsPage> {
protected:
    void SetUp() override {
        card = s.AddCard('E');
        Open();
    }
    std::vector<QString> Texts() {
        std::vector<QString> t;
        for (int id = 1376; id <= 1390; ++id) t.push_back(Edit(id)->text());
        return t;
    }
    std::string card;
};

TEST_F(LabelsPage, StartsWithDefaultsAndStoresThemByteExact) {
    EXPECT_EQ(Edit(1376)->text(), "ambient");
    EXPECT_EQ(Edit(1390)->text(), "Ready to use");
    ChooseDrive("E:");
    Click(1312);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Labels written successfully"});
    std::vector<uint8_t> file = ReadBytes(card + "/labels.dat");
    LabelsRecord expected = EncodeLabels(DefaultLabels());
    EXPECT_EQ(file, std::vector<uint8_t>(expected.begin(), expected.end()));
}

TEST_F(LabelsPage, SaveToPcAndLoadBackGivesSameTexts) {
    Type(1376, "still");
    Type(1388, "warm");
    Edit(1389)->setText(QString::fromLatin1("\xe9t\xe9"));
    std::vector<QString> typed = Texts();
    s.dialogs.answers = {s.dir / "my.dat"};
    Click(1313);
    EXPECT_EQ(s.dialogs.requests.back().filter, "Labels files|*.dat|All files|*.*||");
    EXPECT_EQ(s.dialogs.requests.back().defaultExtension, "dat");
    std::vector<uint8_t> file = ReadBytes(s.dir / "my.dat");
    ASSERT_EQ(file.size(), 244u);
    EXPECT_EQ(file[4 + 16 * 13], 0xE9);  // one byte per character
    ResetLabelSet();
    Open();
    EXPECT_EQ(Edit(1376)->text(), "ambient");
    s.dialogs.answers = {s.dir / "my.dat"};
    Click(1314);
    EXPECT_EQ(s.dialogs.requests.back().defaultExtension, "labels");
    EXPECT_EQ(Texts(), typed);
    EXPECT_EQ(Edit(1379)->text(), "hot");  // the two "hot" texts are separate
}

TEST_F(LabelsPage, RoundTripThroughTheCard) {
    ChooseDrive("E:");
    Type(1380, "Gas");
    std::vector<QString> typed = Texts();
    Click(1312);
    Open();
    Click(1315);
    EXPECT_EQ(Texts(), typed);
}

TEST_F(LabelsPage, NoDriveForBothCardButtonsWithoutTakingFields) {
    Edit(1376)->setText("much too long text");  // would fail at Take
    Click(1312);
    Click(1315);
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"SD card not inserted or no drive selected",
                                                        "SD card not inserted or no drive selected"}));
}

TEST_F(LabelsPage, ReadFailures) {
    ChooseDrive("E:");
    Click(1315);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not read file!"});
    WriteBytes(s.dir / "wrong.dat", std::vector<uint8_t>(244, 0));
    Type(1377, "typed");
    s.dialogs.answers = {s.dir / "wrong.dat"};
    s.prompt.texts.clear();
    Click(1314);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Wrong labels file!"});
    EXPECT_EQ(Edit(1377)->text(), "typed");
}

TEST_F(LabelsPage, WriteFailures) {
    s.dialogs.answers = {s.dir / "no/such/dir/x.dat"};
    Click(1313);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to file!"});
    ChooseDrive("E:");
    s.drives.roots['E'] = card + "/gone";
    s.prompt.texts.clear();
    Click(1312);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Could not write to SD card!"});
}

TEST_F(LabelsPage, TypingStopsAtTheLimit) {
    Type(1378, "sparkling water");
    EXPECT_EQ(Edit(1378)->text(), "sparkling ");
    Type(1389, "Preheating now!!!");
    EXPECT_EQ(Edit(1389)->text(), "Preheating now!");
}

TEST_F(LabelsPage, PasteIsCutAtTheLimit) {
    QLineEdit* field = Edit(1378);  // "sparkling", 10 characters at most
    QApplication::clipboard()->setText("water and more");
    QTest::mouseClick(field, Qt::LeftButton);
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "wsparkling");  // one character fitted before the old text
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
    Click(1314);
    EXPECT_EQ(Edit(1381)->text(), QString(16, 'x') + "classic");
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Please enter no more than 10 characters."});
    Edit(1381)->setFocus();
    Edit(1381)->end(false);
    QTest::keyClick(Edit(1381), Qt::Key_Backspace);  // shortening is allowed
    EXPECT_EQ(Edit(1381)->text().size(), 22);
    Edit(1381)->setText("short");
    EXPECT_TRUE(page->SaveAndValidate());
}

TEST_F(LabelsPage, RightAlignedHotWaterFields) {
    EXPECT_EQ(Edit(1387)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Edit(1388)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Edit(1376)->alignment() & Qt::AlignRight, 0);
}

}  // namespace
