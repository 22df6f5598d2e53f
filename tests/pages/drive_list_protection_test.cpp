// The Device page's drive list tells a write-protected card from the others.
#include <gtest/gtest.h>

#include <QAbstractItemView>

#include "pages/device_page.h"
#include "resources/dialog_tables.h"
#include "support/page_fixture.h"
#include "ui/drop_list.h"

namespace {

class DriveListProtection : public ::testing::Test, public PageFixture<CDevicePage> {
protected:
    CDropList* List() { return Get<CDropList>(DeviceIds::DriveList); }
    // Opens the list with a click, as the user does, which fills it afresh; reads its entries.
    std::vector<QString> OpenedEntries() {
        QTest::mouseClick(List(), Qt::LeftButton);
        EXPECT_TRUE(List()->view()->isVisible());
        std::vector<QString> entries;
        for (int i = 0; i < List()->count(); ++i) entries.push_back(List()->itemText(i));
        List()->hidePopup();
        return entries;
    }
};

TEST_F(DriveListProtection, AWriteProtectedCardIsShownSoAndTheOthersAreNot) {
    s.AddCard('C');
    s.AddCard('E');
    s.AddCard('F');
    s.AddCard('G');
    s.drives.descriptions = {{'C', "/"}, {'E', "SDCARD"}, {'F', "STICK"}};
    s.drives.writeProtected = {'E', 'G'};
    Open();
    EXPECT_EQ(OpenedEntries(), (std::vector<QString>{"C:  /", "E:  SDCARD, write-protected",
                                                     "F:  STICK", "G:  write-protected"}));

    // The lock switch slid back: the next opening of the list shows the card as it is.
    s.drives.writeProtected.clear();
    EXPECT_EQ(OpenedEntries(), (std::vector<QString>{"C:  /", "E:  SDCARD", "F:  STICK", "G:"}));
}

TEST_F(DriveListProtection, AWriteProtectedCardIsStillChosenByItsLetter) {
    s.AddCard('C');
    s.AddCard('E');
    s.drives.descriptions = {{'E', "SDCARD"}};
    s.drives.writeProtected = {'E'};
    Open();
    QTest::mouseClick(List(), Qt::LeftButton);
    QAbstractItemView* popup = List()->view();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_End);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(List()->currentText(), "E:  SDCARD, write-protected");
    EXPECT_EQ(s.settings.ReadString("Device", "Drive", ""), "E:");
    EXPECT_TRUE(s.prompt.texts.empty());
}

}  // namespace
