/*
 * Checks the main window as someone without a mouse or with a screen reader meets it: the order
 * Tab follows, the keys that switch pages, the names and captions of controls, and where the focus
 * lands after a page change. The tests share the Keyboard fixture, which opens a fresh window on a
 * fresh workbench for each of them. They send clicks and keys to the widgets and then read the
 * focus, the page index or the accessibility interface. Page numbers are tab positions from 0 to
 * 4.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTabBar>
#include <QPushButton>
#include <QTest>
#include <set>

#include "app/main_frame.h"
#include "app/vel_view.h"
#include "resources/dialog_tables.h"
#include "ui/dialog_builder.h"
#include "support/test_services.h"
#include "workbench/workbench.h"

namespace {

// The program's window as a keyboard user meets it, with the doubles behind it.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<CMainFrame>(bench);
        frame->view()->InitialUpdate();
        frame->ShowAsStored();
        frame->activateWindow();
        // Focus and key handling depend on an active window, so a test stops here if the window
        // does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    CVelView* View() { return frame->view(); }
    // Where Tab leads inside the current page, from its first control until it comes round.
    std::vector<QWidget*> TabChain() {
        CPage* page = View()->currentPage();
        QWidget* first = page->nextInFocusChain();
        // Skips whatever Tab would not stop at: controls without Tab focus, hidden or disabled
        // ones, and widgets outside the page. The page must hold at least one control that passes,
        // or this search has no end.
        while (!(first->focusPolicy() & Qt::TabFocus) || !first->isVisible() ||
               !first->isEnabled() || !page->isAncestorOf(first))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> chain;
        // Follows the focus as real Tab presses move it instead of reading the focus chain, so a
        // control that swallows Tab or sends it elsewhere shows up in the result. The walk ends
        // when the focus leaves the page or is lost.
        for (QWidget* w = QApplication::focusWidget(); w && page->isAncestorOf(w);
             w = QApplication::focusWidget()) {
            // Back at a control already seen: the round is complete, and going on would repeat it.
            if (std::find(chain.begin(), chain.end(), w) != chain.end()) break;
            chain.push_back(w);
            QTest::keyClick(w, Qt::Key_Tab);
        }
        return chain;
    }
    // Members are destroyed in reverse order: the window goes first, while the workbench it was
    // built on and the services still exist.
    TestServices s;
    Workbench bench;
    std::unique_ptr<CMainFrame> frame;
};

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    // A widget without an interface gives an empty name, which the tests then report as unnamed.
    return face ? face->text(QAccessible::Name) : QString();
}

TEST_F(Keyboard, EveryPageTabsThroughNamedControlsInTheOrderTheyAreSeen) {
    for (int index = 0; index < 4; ++index) {
        QTabBar* bar = View()->tabs()->bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(View()->currentIndex(), index);
        CPage* page = View()->currentPage();
        std::vector<QWidget*> chain = TabChain();
        // Every control a user can reach reaches Tab, and has a name.
        int focusable = 0;
        // Direct children alone are counted, so the inner parts of a compound control do not add
        // to the number. The count must equal the stops Tab made: a smaller chain means a control
        // that Tab misses.
        for (QWidget* w : page->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled() &&
                w->parentWidget() == page)
                ++focusable;
        EXPECT_EQ(static_cast<int>(chain.size()), focusable) << "page " << index;
        for (QWidget* w : chain)
            EXPECT_FALSE(AccessibleName(w).isEmpty()) << w->objectName().toStdString();
        // No control comes before one that stands above it in the same column.
        for (size_t i = 0; i < chain.size(); ++i)
            for (size_t j = i + 1; j < chain.size(); ++j) {
                QRect a = chain[i]->geometry(), b = chain[j]->geometry();
                // Two controls share a column when their horizontal extents overlap. If a spans x
                // 10 to 100 from y 50 down, a later b at x 20 to 80 that ends at y 30 fails; the
                // same b at x 120 to 180 is in another column and may come later.
                bool sameColumn = a.left() < b.right() && b.left() < a.right();
                EXPECT_FALSE(sameColumn && b.bottom() < a.top())
                    << "page " << index << ": " << chain[i]->objectName().toStdString()
                    << " before " << chain[j]->objectName().toStdString();
            }
    }
}

TEST_F(Keyboard, LabelFieldsAreNamedByScreenAndLine) {
    QTabBar* bar = View()->tabs()->bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    std::vector<QString> names;
    // The names are gathered in Tab order and from line edits alone, so an index below is the
    // field's place among the text fields, not among all controls.
    for (QWidget* w : TabChain())
        if (qobject_cast<QLineEdit*>(w)) names.push_back(AccessibleName(w));
    // Has to stop the test on a wrong count, because the lines below index up to 14.
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[0], "Main, line 1");
    EXPECT_EQ(names[4], "CO2 customizing, line 1");
    EXPECT_EQ(names[6], "CO2 empty, line 1");
    EXPECT_EQ(names[14], "Preheating, line 2");
}

TEST_F(Keyboard, CtrlTabAndCtrlPageKeysSwitchPagesAsAClickDoes) {
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageDown, Qt::ControlModifier, 4},
        {Qt::Key_Tab, Qt::ControlModifier, 0},  // round to the first
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4},
        {Qt::Key_PageUp, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
    };
    // The steps build on each other: each starts on the page the one before it reached. From page
    // 0 they visit 1, 2, 3, 4, 0, 4, 3 and 2.
    for (const Step& step : steps) {
        // Keys go to the focused control, as a keyboard delivers them, so this also shows that the
        // control lets the shortcut through. The window takes them when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame.get(),
                        step.key, step.modifiers);
        EXPECT_EQ(View()->currentIndex(), step.page);
        // The page and the marked tab are checked apart, since one could move without the other.
        EXPECT_EQ(View()->tabs()->bar()->currentIndex(), step.page);
    }
    // A page that refuses keeps its tab: the Parameter page with a bad value.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame.get(),
                    Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(View()->currentIndex(), 1);
    auto* cold = View()->currentPage()->findChild<QLineEdit*>("ColdTemp");
    cold->setFocus();
    // With the old value selected, typing replaces it, so the field holds exactly 500, which is
    // above the limit of 100.
    cold->selectAll();
    QTest::keyClicks(cold, "500");
    QTest::keyClick(cold, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(View()->currentIndex(), 1);
    EXPECT_EQ(View()->tabs()->bar()->currentIndex(), 1);
    // Comparing the whole list shows two things: the refusal asked once, and none of the switches
    // before it raised a message.
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Please enter an integer between 0 and 100."});
}

}  // namespace

namespace {

// Every numbered control carries a name of its own on its page, and the name says what it is:
// a newcomer or a test finds the "Store on SD card" button of the Device page as "StoreOnCard".
TEST_F(Keyboard, EveryControlIsFoundByItsName) {
    QTabBar* bar = View()->tabs()->bar();
    for (int index = 0; index < 4; ++index) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        // A new set for each page: a name has to be unique on its page but may come back on
        // another.
        std::set<QString> names;
        for (QWidget* w : View()->currentPage()->findChildren<QWidget*>()) {
            // Widgets without a control id, such as the inner parts of a control, are not held to
            // the naming rule.
            if (!w->property(kControlIdProperty).isValid()) continue;
            bool numeric = false;
            w->objectName().toInt(&numeric);
            // A name that parses as a number would be a bare id, which tells a reader nothing.
            EXPECT_FALSE(numeric || w->objectName().isEmpty()) << w->objectName().toStdString();
            // insert reports false in `second` when the name is already there, so a duplicate
            // fails here.
            EXPECT_TRUE(names.insert(w->objectName()).second) << w->objectName().toStdString();
        }
        // Keeps the loop from passing on a page where it found hardly any numbered controls.
        EXPECT_GT(names.size(), 3u) << "page " << index;
    }
    struct Named {
        int page;
        const char* name;
        const char* caption;
    } named[] = {
        {0, "StoreOnCard", "Store on SD card"},
        {0, "CheckForUpdates", "Check for updates"},
        {1, "LoadFromCard", "Load from SD card"},
        {2, "SaveToCard", "Save slideshow to SD card"},
        {3, "SaveToPc", "Save to PC"},
    };
    // Finding the button by name and then comparing its text ties the name to the right button,
    // not just to any button.
    for (const Named& n : named) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(n.page).center());
        auto* button = View()->currentPage()->findChild<QPushButton*>(n.name);
        ASSERT_NE(button, nullptr) << n.name;
        EXPECT_EQ(button->text(), n.caption);
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_NE(View()->currentPage()->findChild<QLineEdit*>("SundayEnd"), nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_NE(View()->currentPage()->findChild<QLineEdit*>("Label15"), nullptr);
}

}  // namespace

namespace {

// The caption that labels a control for a screen reader, "" for none.
QString LabelOf(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    // The decltype operand is not evaluated, so a null face is not touched; it only gives the
    // empty list the same type as the other branch.
    auto labels = face ? face->relations(QAccessible::Label) : decltype(face->relations())();
    return labels.isEmpty() ? QString() : labels[0].first->text(QAccessible::Name);
}

// A field is read with the caption before it: a drop-down list is not read by its value alone
// ("Off"), but as "ECO-Mode".
TEST_F(Keyboard, FieldsAreLabelledByTheirCaptions) {
    QTabBar* bar = View()->tabs()->bar();
    const struct {
        int page;
        const char* field;
        const char* caption;
    } fields[] = {
        {0, "DriveList", "SD card drive:"},
        {0, "PackagePath", "New software:"},
        {1, "ExtraHot", "Extra Hot"},
        {1, "EcoMode", "ECO-Mode"},
        {1, "Co2Customizing", "CO2 Customizing"},
        {1, "PortionCustomizing", "Portion Customizing"},
        {1, "TouchTones", "Touch tones"},
        {1, "Language", "Language"},
        {1, "MondayStart", "Monday"},
        {1, "AmbientTotal", "Ambient"},
        {4, "FirmwarePath", "Firmware package:"},
        {4, "LabelsPath", "Labels file:"},
    };
    for (const auto& f : fields) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(f.page).center());
        auto* field = View()->currentPage()->findChild<QWidget*>(f.field);
        ASSERT_NE(field, nullptr) << f.field;
        EXPECT_EQ(LabelOf(field), f.caption) << f.field;
    }
    // And so every drop-down list of every page.
    for (int index = 0; index < bar->count(); ++index) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        for (QComboBox* list : View()->currentPage()->findChildren<QComboBox*>())
            EXPECT_FALSE(LabelOf(list).isEmpty()) << list->objectName().toStdString();
    }
}

// After a page change, by a click on its tab or by Ctrl+Tab, the new page's first control has
// the focus, and shows it.
TEST_F(Keyboard, ThePagesFirstControlHasTheFocusAfterAPageChange) {
    QTabBar* bar = View()->tabs()->bar();
    const struct {
        int page;
        bool byKey;
        const char* first;
    } changes[] = {
        {1, false, "ColdTemp"}, {2, false, "SlideList"},    {3, true, "Label1"},
        {4, true, "FirmwarePath"}, {0, true, "DriveList"}, {4, false, "FirmwarePath"},
    };
    // The order of the entries matters: each change starts from the page the one before it left
    // open, so the three made by key need one Ctrl+Tab each, the one from 4 to 0 going round the
    // end.
    for (const auto& change : changes) {
        if (change.byKey) {
            // Ends only on reaching the wanted page, so the page being left must not refuse the
            // switch.
            while (View()->currentIndex() != change.page)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                            : frame.get(),
                                Qt::Key_Tab, Qt::ControlModifier);
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(change.page).center());
        }
        ASSERT_EQ(View()->currentIndex(), change.page);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << change.page;
        EXPECT_EQ(focused->objectName(), change.first) << change.page;
        EXPECT_TRUE(View()->currentPage()->isAncestorOf(focused));
        // Drawn with its focus: the control looks different once the focus has gone on.
        QImage withFocus = focused->grab().toImage();
        QTest::keyClick(focused, Qt::Key_Tab);
        // If Tab left the focus where it was, the two pictures would say nothing about how focus
        // is drawn.
        ASSERT_NE(QApplication::focusWidget(), focused);
        EXPECT_NE(focused->grab().toImage(), withFocus) << change.first;
    }
}

}  // namespace
