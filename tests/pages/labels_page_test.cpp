#include <gtest/gtest.h>

#include <QClipboard>

#include "card/drive_tracking.h"
#include "pages/labels_page.h"
#include "resources/dialog_tables.h"
#include "support/page_fixture.h"
#include "workbench/workbench.h"

namespace {

class LabelsPage : public ::testing::Test, public PageFixture<CLabelsPage> {
protected:
    void SetUp() override {
        card = s.AddCard('E');
        Open();
    }
    std::vector<QString> Texts() {
        std::vector<QString> t;
        for (int id = LabelsIds::FirstLabel; id < LabelsIds::FirstLabel + 15; ++id)
            t.push_back(Edit(id)->text());
        return t;
    }
    // Types the text into field `id` key by key, each key press carrying its character as a
    // keyboard that has the key sends it (QTest::keyClicks carries Latin-1 text only, so "€"
    // would arrive as a key without text).
    void TypeKeys(int id, const QString& text) {
        QLineEdit* field = Edit(id);
        field->setFocus();
        field->selectAll();
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
    std::vector<uint8_t> Slot(const std::vector<uint8_t>& file, int i) {
        return {file.begin() + 4 + 16 * i, file.begin() + 20 + 16 * i};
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
    Click(LabelsIds::LoadFromPc);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 5)->text(), QString(16, 'x') + "classic");
    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Please enter no more than 10 characters."});
    Edit(LabelsIds::FirstLabel + 5)->setFocus();
    Edit(LabelsIds::FirstLabel + 5)->end(false);
    QTest::keyClick(Edit(LabelsIds::FirstLabel + 5), Qt::Key_Backspace);  // shortening is allowed
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 5)->text().size(), 22);
    Edit(LabelsIds::FirstLabel + 5)->setText("short");
    EXPECT_TRUE(page->SaveAndValidate());
}

// The display's code page is Windows-1252: "€" is the byte 0x80, on the card and in a PC file,
// and reads back as "€".
TEST_F(LabelsPage, EuroIsStoredAsItsCodePageByteAndShownBack) {
    bench.drive.Choose("E:");
    TypeKeys(LabelsIds::FirstLabel, "€uro");
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->text(), "€uro");
    Click(LabelsIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Labels written successfully"});
    std::vector<uint8_t> file = ReadBytes(card + "/labels.dat");
    ASSERT_EQ(file.size(), 244u);
    EXPECT_EQ(Slot(file, 0),
              (std::vector<uint8_t>{0x80, 'u', 'r', 'o', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    TypeKeys(LabelsIds::FirstLabel + 13, "„Grüße“ – 5 €");  // 13 characters, 13 bytes
    s.dialogs.answers = {s.dir / "euro.dat"};
    Click(LabelsIds::SaveToPc);
    std::vector<uint8_t> pc = ReadBytes(s.dir / "euro.dat");
    ASSERT_EQ(pc.size(), 244u);
    EXPECT_EQ(Slot(pc, 13), (std::vector<uint8_t>{0x84, 'G', 'r', 0xFC, 0xDF, 'e', 0x93, ' ', 0x96,
                                                  ' ', '5', ' ', 0x80, 0, 0, 0}));
    EXPECT_EQ(Slot(pc, 0), Slot(file, 0));
    bench.labels = DefaultLabels();
    Open();
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->text(), "ambient");
    Click(LabelsIds::LoadFromCard);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->text(), "€uro");
    s.dialogs.answers = {s.dir / "euro.dat"};
    Click(LabelsIds::LoadFromPc);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 13)->text(), "„Grüße“ – 5 €");
}

// A labels file holding the five bytes the code page leaves without a letter (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) loads, stores onto the card and saves to the PC byte for byte, without a word.
TEST_F(LabelsPage, EveryByteOfALabelsFileLoadsAndStoresBack) {
    LabelSet labels = DefaultLabels();
    labels[0] = std::string("a\x81\x8D\x8F\x90\x9Dz");
    ASSERT_EQ(WriteLabelsFile(s.dir / "odd.dat", EncodeLabels(labels)), 0);
    std::vector<uint8_t> original = ReadBytes(s.dir / "odd.dat");
    bench.drive.Choose("E:");
    s.dialogs.answers = {s.dir / "odd.dat"};
    Click(LabelsIds::LoadFromPc);
    Click(LabelsIds::StoreOnCard);
    s.dialogs.answers = {s.dir / "again.dat"};
    Click(LabelsIds::SaveToPc);
    EXPECT_EQ(s.prompt.texts, (std::vector<std::string>{"Labels written successfully",
                                                        "Labels written successfully"}));
    EXPECT_EQ(ReadBytes(card + "/labels.dat"), original);
    EXPECT_EQ(ReadBytes(s.dir / "again.dat"), original);
}

// A character the code page has no byte for is named, its field gets the focus, and nothing is
// written: not on the card, not to a PC file, not into the texts kept when the tab is left.
TEST_F(LabelsPage, CharacterOutsideTheCodePageIsRefusedByNameAndNothingIsWritten) {
    bench.drive.Choose("E:");
    Click(LabelsIds::StoreOnCard);
    std::vector<uint8_t> before = ReadBytes(card + "/labels.dat");
    ASSERT_EQ(before.size(), 244u);
    s.prompt.texts.clear();
    TypeKeys(LabelsIds::FirstLabel + 1, "Łódź");
    Click(LabelsIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"The character 'Ł' can not be stored in a label"});
    EXPECT_EQ(ReadBytes(card + "/labels.dat"), before);
    EXPECT_EQ(page->focusWidget(), Edit(LabelsIds::FirstLabel + 1));
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 1)->selectedText(), "Łódź");

    TypeKeys(LabelsIds::FirstLabel + 1, "Lodz");
    TypeKeys(LabelsIds::FirstLabel + 14, "準備完了");
    s.prompt.texts.clear();
    s.dialogs.answers = {s.dir / "pc.dat"};
    Click(LabelsIds::SaveToPc);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"The character '準' can not be stored in a label"});
    EXPECT_TRUE(s.dialogs.requests.empty());  // stopped before the file was asked for
    EXPECT_FALSE(Exists(s.dir / "pc.dat"));
    EXPECT_EQ(page->focusWidget(), Edit(LabelsIds::FirstLabel + 14));

    EXPECT_FALSE(page->SaveAndValidate());
    EXPECT_EQ(bench.labels, DefaultLabels());  // "Lodz" in field 1 was not taken either
}

// A character beyond U+FFFF is two units in a field: a paste that has room for one of them
// drops it whole, and one that fits is refused by name when stored.
TEST_F(LabelsPage, CharacterBeyondFFFFIsPastedWholeOrNotAtAll) {
    QLineEdit* field = Edit(LabelsIds::FirstLabel + 2);  // "sparkling", 9 of 10 characters
    QApplication::clipboard()->setText("😀");
    QTest::mouseClick(field, Qt::LeftButton);
    field->end(false);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "sparkling");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "😀");
    bench.drive.Choose("E:");
    Click(LabelsIds::StoreOnCard);
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"The character '😀' can not be stored in a label"});
    EXPECT_FALSE(Exists(card + "/labels.dat"));
}

TEST_F(LabelsPage, RightAlignedHotWaterFields) {
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 11)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel + 12)->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Edit(LabelsIds::FirstLabel)->alignment() & Qt::AlignRight, 0);
}

}  // namespace
