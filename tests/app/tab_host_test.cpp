/*
 * Checks the tabbed view and the main window around it with real Qt widgets, using clicks, keys
 * and wheel events as a user would cause them. The TabHost tests build a CVelView directly, often
 * with a page factory that makes CountingPage objects, so page creation and refusal can be watched
 * through shared static members. The MainWindow tests build the whole frame over a real settings
 * file in a temporary folder and check that placement, show state and typed text survive. In both
 * fixtures InitialUpdate must run before the view is used, and layout or timer effects need the
 * event loop to run before they are checked.
 */
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QApplication>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <QLineEdit>
#include "app/main_frame.h"
#include "app/standard_pages.h"
#include "app/vel_view.h"
#include "pages/device_page.h"
#include "pages/labels_page.h"
#include "pages/parameter_page.h"
#include "platform_qt/qt_settings_store.h"
#include "resources/dialog_tables.h"
#include "support/test_services.h"
#include "ui/dialog_builder.h"
#include "workbench/workbench.h"

namespace {

// A page that counts how often pages are made, refuses to be left while told to, and notes
// which tab is marked while it is asked.
struct CountingPage : CPage {
    explicit CountingPage(QWidget* parent, int index) : CPage(parent), index(index) { ++made; }
    bool SaveAndValidate() override {
        // Reads the tab bar at the moment the view asks to leave, because the mark may have
        // changed again by the time the click returns. It gives -1 when no test has set a bar.
        markedWhenAsked = bar ? bar->currentIndex() : -1;
        return !refuse;
    }
    int index;
    // Static because the view makes and destroys the pages itself, so a test has no lasting object
    // to set or read.
    static inline int made = 0;
    static inline bool refuse = false;
    static inline QTabBar* bar = nullptr;
    static inline int markedWhenAsked = -1;
};

class TabHost : public ::testing::Test {
protected:
    void SetUp() override {
        // These values outlive each test, so a count or refusal left by an earlier one would
        // otherwise carry over.
        CountingPage::made = 0;
        CountingPage::refuse = false;
    }
    std::unique_ptr<CVelView> MakeView(CVelView::PageFactory factory = {}) {
        auto view = std::make_unique<CVelView>(nullptr, bench, factory);
        // The size is set before the first update, and the geometry checks below are worked out
        // from this 640 x 700.
        view->resize(640, 700);
        view->InitialUpdate();
        view->show();
        return view;
    }
    // A plain static function with the factory's signature, so it can be passed to MakeView by
    // name. The view's widget becomes the page's parent and owns it.
    static CPage* Counting(int index, QWidget* parent) { return new CountingPage(parent, index); }
    TestServices s;
    Workbench bench;
};

TEST_F(TabHost, StartsOnTheDevicePage) {
    auto view = MakeView();
    EXPECT_EQ(view->tabs()->bar()->count(), 5);
    EXPECT_EQ(view->tabs()->bar()->tabText(0), "Device");
    EXPECT_EQ(view->tabs()->bar()->tabText(1), "Parameter");
    EXPECT_EQ(view->tabs()->bar()->tabText(2), "Images");
    EXPECT_EQ(view->tabs()->bar()->tabText(3), "Labels");
    EXPECT_EQ(view->tabs()->bar()->tabText(4), "Cards");
    EXPECT_EQ(view->currentIndex(), 0);
    EXPECT_NE(dynamic_cast<CDevicePage*>(view->currentPage()), nullptr);
}

TEST_F(TabHost, EverySwitchMakesANewPageLaidOutBelowTheTabs) {
    auto view = MakeView(Counting);
    // The view starts on tab 0, and each index differs from the one before it, since setting the
    // current tab again would cause no switch. Returning to 0 twice shows that pages are made
    // afresh and not kept.
    for (int index : {1, 0, 3, 0}) {
        int before = CountingPage::made;
        view->tabs()->bar()->setCurrentIndex(index);
        EXPECT_EQ(CountingPage::made, before + 1);
        EXPECT_EQ(static_cast<CountingPage*>(view->currentPage())->index, index);
        EXPECT_EQ(view->tabs()->findChildren<CPage*>().size(), 1);  // exactly one page
    }
    CPage* page = view->currentPage();
    // The width is 640 less 5 on each side, or 630, and the height 700 - 18 - 95 = 587. mapTo
    // gives the position within the tabs, whatever widgets lie between.
    EXPECT_EQ(QRect(page->mapTo(view->tabs(), QPoint(0, 0)), page->size()),
              QRect(5, 25, 630, 700 - 18 - 95));
    EXPECT_EQ(view->tabs()->geometry().top(), 85);
}

// In a window smaller than the page, the page keeps its own size and scrolls: every control can
// still be reached, and Tab brings the focused one into sight.
TEST_F(TabHost, ASmallWindowScrollsThePageInsteadOfCuttingItOff) {
    auto view = MakeView();
    view->tabs()->bar()->setCurrentIndex(4);  // the Cards page, the tallest
    view->resize(300, 260);
    QTest::qWait(20);  // the scroll area lays itself out from the event loop
    CPage* page = view->currentPage();
    // The page's own size comes from its dialog table, converted from dialog units to pixels, so
    // the check follows changes to the table.
    QSize natural(DluX(CardsPageDialog().width), DluY(CardsPageDialog().height));
    EXPECT_EQ(page->size(), natural);
    // The page's parent is the scroll area's viewport, and the scroll area is the parent of that.
    auto* scroller = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    QScrollBar* down = scroller->verticalScrollBar();
    QScrollBar* across = scroller->horizontalScrollBar();
    EXPECT_TRUE(down->isVisible());
    EXPECT_TRUE(across->isVisible());
    // The scroll range is the part of the page that does not fit, so its end brings the bottom
    // edge exactly into view.
    EXPECT_EQ(down->maximum(), natural.height() - scroller->viewport()->height());
    // The wheel turned over the page scrolls it.
    QWheelEvent wheel(QPointF(4, 4), page->mapToGlobal(QPointF(4, 4)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroller->viewport(), &wheel);
    EXPECT_GT(down->value(), 0);
    // Back to the top, so that any scrolling seen after the Tab keys comes from the focus change
    // and not from the wheel.
    down->setValue(0);
    // Tab from the last field of the set to the buttons below scrolls them into sight.
    view->window()->activateWindow();
    // Qt reports a focus widget only while a window of the program is active; without this wait
    // focusWidget() could return null in the loop below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    auto* labels = page->findChild<QLineEdit*>("LabelsPath");
    labels->setFocus(Qt::TabFocusReason);
    // Presses Tab on whichever widget holds the focus until the button is reached. The button must
    // therefore stay in the Tab order after LabelsPath, or the loop never meets its end condition.
    for (QWidget* w = labels; w->objectName() != "WriteEveryCard"; w = QApplication::focusWidget())
        QTest::keyClick(w, Qt::Key_Tab);
    QWidget* write = QApplication::focusWidget();
    QRect shown(write->mapTo(scroller->viewport(), QPoint(0, 0)), write->size());
    EXPECT_TRUE(scroller->viewport()->rect().contains(shown)) << down->value();
    // A view larger than the page gives the page the room.
    view->resize(900, 800);
    QTest::qWait(20);
    // With room to spare the page grows past its natural size: 900 - 10 = 890 wide and 800 - 18 -
    // 95 = 687 high, by the same margins as at 640 x 700.
    EXPECT_EQ(page->size(), QSize(890, 800 - 18 - 95));
    EXPECT_FALSE(down->isVisible());
}

TEST_F(TabHost, RefusingPageKeepsItsPlaceAndTheTabSpringsBack) {
    auto view = MakeView(Counting);
    view->tabs()->bar()->setCurrentIndex(1);
    CPage* page = view->currentPage();
    // Set only after the move to tab 1, since the page on tab 0 would otherwise refuse to be left.
    CountingPage::refuse = true;
    CountingPage::bar = view->tabs()->bar();
    QTest::mouseClick(view->tabs()->bar(), Qt::LeftButton, {},
                      view->tabs()->bar()->tabRect(3).center());
    // The static pointer would otherwise outlive the tab bar, which is destroyed with the view
    // when the test ends.
    CountingPage::bar = nullptr;
    EXPECT_EQ(CountingPage::markedWhenAsked, 1);  // its message shows under its own tab
    EXPECT_EQ(view->tabs()->bar()->currentIndex(), 1);
    // The same page object, not a new one for the same tab; a fresh page would lose what the user
    // had typed.
    EXPECT_EQ(view->currentPage(), page);
    EXPECT_EQ(view->currentIndex(), 1);
}

TEST_F(TabHost, ParameterPageWithBadValueStaysAndShowsItsMessage) {
    auto view = MakeView();
    view->tabs()->bar()->setCurrentIndex(1);
    auto* page = dynamic_cast<CParameterPage*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    // One above the upper limit of 100, so the value is a valid integer and fails on its range
    // alone.
    Control<QLineEdit>(page, ParameterIds::ColdTemp)->setText("101");
    view->tabs()->bar()->setCurrentIndex(0);
    EXPECT_EQ(view->tabs()->bar()->currentIndex(), 1);
    EXPECT_EQ(view->currentPage(), page);
    EXPECT_EQ(Control<QLineEdit>(page, ParameterIds::ColdTemp)->text(), "101");
    // Exactly one message: putting the tab back must not make the page validate and complain a
    // second time.
    EXPECT_EQ(s.prompt.texts,
              std::vector<std::string>{"Please enter an integer between 0 and 100."});
}

// Returns void because ASSERT_TRUE leaves the function with a bare return. A failure here ends
// only the helper, and the calling test goes on.
void WritePicture(const std::string& path, FREE_IMAGE_FORMAT format, int width, int height,
                  int bpp) {
    FIBITMAP* b = FreeImage_Allocate(width, height, bpp);
    ASSERT_TRUE(FreeImage_Save(format, b, path.c_str(), 0));
    FreeImage_Unload(b);
}

TEST_F(TabHost, FirstDevicePictureThatLoadsWins) {
    // Has a picture's name but not its content, so the view has to try loading it and go on to the
    // GIF.
    WriteText(s.dir / "device.bmp", "not a picture");
    WritePicture(s.dir / "device.gif", FIF_GIF, 33, 21, 8);
    auto view = MakeView();
    ASSERT_TRUE(view->hasDevicePicture());
    EXPECT_EQ(view->devicePictureSize(), QSize(33, 21));
    view.reset();
    // The GIF is still there, so getting 44 x 12 shows that the PNG is tried before it. The three
    // pictures' sizes differ so that the size alone tells which one was loaded.
    WritePicture(s.dir / "device.png", FIF_PNG, 44, 12, 24);
    view = MakeView();
    EXPECT_EQ(view->devicePictureSize(), QSize(44, 12));
}

TEST_F(TabHost, ShippedDrawingIsDrawnAtThePixelDensityUnlessAPictureIsSupplied) {
    WriteText(s.dir / "device.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='40'>"
              "<rect x='0' y='0' width='120' height='40' fill='#1b4f8a'/></svg>");
    auto view = MakeView();
    ASSERT_TRUE(view->hasDevicePicture());
    EXPECT_EQ(view->devicePictureSize(), QSize(120, 40));
    // Rendered for a screen of twice the density, the drawing fills every device pixel.
    QImage shot(view->size() * 2, QImage::Format_RGB32);
    shot.setDevicePixelRatio(2);
    view->render(&shot);
    // The 120 x 40 drawing covers 240 x 80 device pixels from the corner, so 239, 79 is its last
    // pixel and 241, 81 lies just outside. A drawing made at single density and enlarged would
    // blur at this edge.
    EXPECT_EQ(shot.pixelColor(239, 79), QColor(0x1b, 0x4f, 0x8a));
    EXPECT_EQ(shot.pixelColor(241, 81), QColor(Qt::white));
    view.reset();
    WritePicture(s.dir / "device.png", FIF_PNG, 44, 12, 24);  // supplied beside the executable
    view = MakeView();
    EXPECT_EQ(view->devicePictureSize(), QSize(44, 12));
}

TEST_F(TabHost, NoDevicePictureLeavesTheBandWhite) {
    auto view = MakeView();
    EXPECT_FALSE(view->hasDevicePicture());
    QImage shot = view->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::white));
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the store is made: setPath affects only QSettings objects created after
        // it. Without it the tests would read and write the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(config.path()));
        settings = std::make_unique<QtSettingsStore>();
        // Replaces only the settings that TestServices installed; the prompt stays a double, so
        // its messages can still be read.
        services().settings = settings.get();
    }
    std::unique_ptr<CMainFrame> Frame() {
        auto frame = std::make_unique<CMainFrame>(bench);
        frame->view()->InitialUpdate();
        return frame;
    }
    TestServices doubles;  // every other seam
    Workbench bench;
    TempDir config;
    // Declared last and so destroyed first, while the temporary folder and the other services
    // still exist.
    std::unique_ptr<QtSettingsStore> settings;  // a real settings file in its own directory
};

// Clicks tab `index` where it is drawn.
void ClickTab(CVelView* view, int index) {
    QTabBar* bar = view->tabs()->bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

TEST_F(MainWindow, FirstRunDefaultsTitleAndStatus) {
    auto frame = Frame();
    frame->ShowAsStored();
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_FALSE(frame->isMaximized());
    // Large enough that every page shows whole: its controls inside the page, the page inside
    // the view.
    CVelView* view = frame->view();
    for (int index = 0; index < 4; ++index) {
        ClickTab(view, index);
        ASSERT_EQ(view->currentIndex(), index);
        CPage* page = view->currentPage();
        EXPECT_TRUE(page->rect().contains(page->childrenRect())) << index;
        QRect inView(page->mapTo(view, QPoint(0, 0)), page->size());
        // The controls' bottom right corner is in page coordinates, so adding the page's position
        // in the view tells whether the lowest, rightmost control is in sight. The page itself may
        // be larger than its controls.
        EXPECT_TRUE(view->rect().contains(inView.topLeft() + page->childrenRect().bottomRight()))
            << index;
    }
    EXPECT_EQ(frame->windowTitle(), "Ludrin");
    // The version joins the title only after a delay, so the plain title is checked first and the
    // event loop then runs for 250 ms.
    QTest::qWait(250);
    EXPECT_EQ(frame->windowTitle(), "Ludrin Version 1.12");
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    EXPECT_TRUE(frame->menuWidget() == nullptr || !frame->menuWidget()->isVisible());
}

// The window can be made smaller than a page; the page then scrolls.
TEST_F(MainWindow, TheWindowCanBeMadeSmallerThanThePage) {
    auto frame = Frame();
    frame->ShowAsStored();
    frame->resize(360, 300);
    QTest::qWait(20);
    EXPECT_EQ(frame->size(), QSize(360, 300));
    CPage* page = frame->view()->currentPage();
    // The page keeps a width above the window's 360, which is what makes the horizontal bar
    // necessary.
    EXPECT_GT(page->width(), 360);
    auto* scroller = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
}

TEST_F(MainWindow, PlacementSavedOnCloseAndRestored) {
    {
        auto frame = Frame();
        frame->ShowAsStored();
        frame->move(30, 40);
        frame->resize(500, 600);
        // Closing stores the placement; the block then destroys this frame before the next one is
        // built.
        frame->close();
    }
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, "VELRange", "Ludrin");
    EXPECT_EQ(file.value("Main Window/x").toInt(), 30);
    EXPECT_EQ(file.value("Main Window/h").toInt(), 600);
    EXPECT_EQ(file.value("Main Window/cmd").toInt(), 1);
    // A second store reads the entries anew, so the restored placement cannot come from values
    // held in the first one. It is declared before the frame and so outlives it.
    QtSettingsStore fresh;
    services().settings = &fresh;
    auto frame = Frame();
    frame->ShowAsStored();
    EXPECT_EQ(frame->pos(), QPoint(30, 40));
    EXPECT_EQ(frame->size(), QSize(500, 600));
}

TEST_F(MainWindow, StoredPlacementOffEveryScreenComesOntoTheNearest) {
    // The test screens: 1920 x 1080 at 0, 0 and 1280 x 1024 right of it.
    struct Case {
        // The right edge of both screens is 1920 + 1280 = 3200, so x = 3500 with width 500 moves
        // to 2700 and y stays 200. Only the coordinate that is out of range changes, and the size
        // is kept.
        QPoint stored, expected;
    } cases[] = {
        {{3500, 200}, {3200 - 500, 200}},  // a third monitor, since unplugged, to the right
        {{-900, 100}, {0, 100}},           // one to the left
        {{500, 2000}, {500, 1080 - 400}},  // one below
        {{2000, 300}, {2000, 300}},        // on the second screen: kept
    };
    for (const Case& c : cases) {
        settings->WriteInt("Main Window", "x", c.stored.x());
        settings->WriteInt("Main Window", "y", c.stored.y());
        settings->WriteInt("Main Window", "w", 500);
        settings->WriteInt("Main Window", "h", 400);
        // The frame takes its placement while it is being set up, so the entries are written first
        // and the position is checked without showing the window.
        auto frame = Frame();
        EXPECT_EQ(frame->pos(), c.expected) << c.stored.x() << "," << c.stored.y();
        EXPECT_EQ(frame->size(), QSize(500, 400));
    }
}

// Each placement entry that is missing takes its own default: the corner 0, 0, the size that
// shows every page; the entries that are there are kept.
TEST_F(MainWindow, EachMissingPlacementEntryDefaultsOnItsOwn) {
    // Measured with no entries stored, before any case writes one, so the expected defaults follow
    // the pages' sizes instead of being fixed here.
    QSize firstRun = [&] {
        auto frame = Frame();
        return frame->size();
    }();
    struct Case {
        std::vector<std::pair<const char*, int>> stored;
        QPoint pos;
        QSize size;
    } cases[] = {
        {{{"x", 30}, {"y", 40}}, {30, 40}, firstRun},
        {{{"x", 30}, {"y", 40}, {"w", 500}}, {30, 40}, {500, firstRun.height()}},
        {{{"w", 500}, {"h", 400}}, {0, 0}, {500, 400}},
        {{{"y", 40}, {"h", 400}}, {0, 40}, {firstRun.width(), 400}},
    };
    for (const Case& c : cases) {
        // Removes the entries of the previous case, which would otherwise fill the gaps this case
        // is about. It comes before the fresh store is made, so that store starts empty.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "VELRange", "Ludrin").clear();
        QtSettingsStore fresh;
        services().settings = &fresh;
        for (auto [entry, value] : c.stored) fresh.WriteInt("Main Window", entry, value);
        auto frame = Frame();
        EXPECT_EQ(frame->pos(), c.pos) << c.stored.size();
        EXPECT_EQ(frame->size(), c.size) << c.stored.size();
    }
    // The last fresh store ended with the loop, so the services must point back to the fixture's
    // store.
    services().settings = settings.get();
}

TEST_F(MainWindow, WheelOverTheTabsKeepsThePage) {
    auto frame = Frame();
    frame->ShowAsStored();
    QTabBar* bar = frame->view()->tabs()->bar();
    QPoint at = bar->tabRect(0).center();
    // A QTabBar normally changes tab on the wheel: two notches down and one up would lead from 0
    // to 2 and back to 1. Ending on 0 therefore shows that the wheel was ignored, not that the
    // moves cancelled out.
    for (int delta : {-120, -120, 120}) {
        QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    }
    EXPECT_EQ(frame->view()->currentIndex(), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(MainWindow, TypedLabelsSurviveATabSwitch) {
    auto frame = Frame();
    frame->ShowAsStored();
    CVelView* view = frame->view();
    ClickTab(view, 3);
    auto* field = Control<QLineEdit>(view->currentPage(), LabelsIds::FirstLabel);
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, "still");
    // Leaving destroys the labels page and returning makes a new one, so the text must have been
    // stored outside the page on the way out. The field is looked up again because the old pointer
    // is no longer valid.
    ClickTab(view, 0);
    ClickTab(view, 3);
    EXPECT_EQ(Control<QLineEdit>(view->currentPage(), LabelsIds::FirstLabel)->text(), "still");
}

TEST_F(MainWindow, ClosingWithAnUnfinishedTimeSaysNothing) {
    auto frame = Frame();
    frame->ShowAsStored();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ClickTab(frame->view(), 1);
    auto* time = Control<QLineEdit>(frame->view()->currentPage(), ParameterIds::FirstWorkingTime);
    QTest::mouseClick(time, Qt::LeftButton);
    // The half-typed time matters only if the field really has the focus, since closing then takes
    // the focus away and could set off its check.
    ASSERT_EQ(QApplication::focusWidget(), time);
    time->selectAll();
    QTest::keyClicks(time, "8:");
    EXPECT_TRUE(frame->close());
    // Runs events still queued by the close, so a message posted late would be caught by the check
    // that follows.
    QApplication::processEvents();
    EXPECT_TRUE(doubles.prompt.texts.empty());
}

TEST_F(MainWindow, StoredShowStateIsUsed) {
    // Written before the frame is built, which reads it during setup. The value 3 is kept as the
    // show command, and ShowAsStored then turns it into a maximized window.
    settings->WriteInt("Main Window", "cmd", 3);
    auto frame = Frame();
    EXPECT_EQ(frame->initialShowCommand(), 3);
    frame->ShowAsStored();
    EXPECT_TRUE(frame->isMaximized());
}

}  // namespace
