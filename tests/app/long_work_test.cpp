#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_frame.h"
#include "app/vel_view.h"
#include "batch/card_batch.h"
#include "labels/labels_file.h"
#include "pages/images_page.h"
#include "platform_qt/qt_settings_store.h"
#include "platform_widgets/qt_progress.h"
#include "slideshow/picture_batch.h"
#include "slideshow/picture_import.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"
#include "support/finish_jobs.h"
#include "support/temp_dir.h"
#include "support/test_services.h"
#include "workbench/workbench.h"

namespace {

// The program's window with the real progress dialog, whose steps keep the window painting and
// taking events, as a person meets it during an import or a slideshow load.
class LongWorkInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(config.path()));
        settings = std::make_unique<QtSettingsStore>();
        services().settings = settings.get();
        services().progress = &progress;
        // Every "slow" picture takes the worker half a second.
        SetPictureWorkerProgram(LUDRIN_FAULTY_PICTURE_WORKER);
        frame = std::make_unique<CMainFrame>(bench);
        progress.SetOwner(frame.get());
        frame->view()->InitialUpdate();
        frame->ShowAsStored();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override {
        FinishJobs();
        frame.reset();
    }

    CVelView* View() { return frame->view(); }
    QTabBar* Bar() { return View()->tabs()->bar(); }
    void ClickTab(int index) {
        QTest::mouseClick(Bar(), Qt::LeftButton, {}, Bar()->tabRect(index).center());
    }
    // Clicks the button where the window shows it, as the display server delivers a click: to
    // the window, which hands it to the control under the pointer.
    void ClickButton(const char* name) {
        QPushButton* button = View()->currentPage()->findChild<QPushButton*>(name);
        QPoint at = button->mapTo(frame.get(), button->rect().center());
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, at);
        FinishJobs();  // as a person waits for the work the click started
    }
    QListWidget* SlideLines() {
        return View()->currentPage()->findChild<QListWidget*>("SlideList");
    }
    // Pictures that take the workers a while: the import runs for well over a second.
    std::vector<std::string> SlowPictures(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            std::string path = s.dir / ("slow" + std::to_string(i) + ".bmp");
            SaveAs(MarkedPicture(240 + 8 * unsigned(i), 320), FIF_BMP, path);
            paths.push_back(path);
        }
        return paths;
    }
    // Runs `act` once, `ms` milliseconds from now, while the work pumps the event loop.
    void At(int ms, std::function<void()> act) { QTimer::singleShot(ms, frame.get(), act); }
    void PressCtrlTab() {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : frame.get(), Qt::Key_Tab, Qt::ControlModifier);
    }

    TestServices s;
    TempDir config;
    std::unique_ptr<QtSettingsStore> settings;
    QtProgress progress;
    Workbench bench;
    std::unique_ptr<CMainFrame> frame;
};

// A tab switch by key or click at any moment of an import is refused while it runs; the page
// that fills its list stays, and every picture becomes a slide in the order chosen.
TEST_F(LongWorkInTheWindow, TabSwitchDuringAnImportWaitsAndEverySlideArrivesInOrder) {
    std::vector<std::string> paths = SlowPictures(5);
    struct Input {
        const char* what;
        std::function<void()> act;
    } inputs[] = {
        {"Ctrl+Tab", [this] { PressCtrlTab(); }},
        {"click on Labels", [this] { ClickTab(3); }},
    };
    for (const Input& input : inputs) {
        for (int ms : {50, 200, 500}) {
            bench.slides.Clear();
            ClickTab(0);
            ClickTab(2);
            ASSERT_EQ(View()->currentIndex(), 2);
            int pageDuringWork = -1;
            At(ms, [&, input] {
                input.act();
                pageDuringWork = View()->currentIndex();
            });
            s.dialogs.many.push_back(paths);
            ClickButton("LoadImages");
            EXPECT_EQ(pageDuringWork, 2) << input.what << " at " << ms << " ms";
            // The list the page shows, and the list kept for the run, hold every slide in order.
            ASSERT_EQ(SlideLines()->count(), 5) << input.what << " at " << ms << " ms";
            ClickTab(3);  // switching works again once the import has ended
            ASSERT_EQ(View()->currentIndex(), 3);
            ClickTab(2);
            ASSERT_EQ(SlideLines()->count(), 5);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(SlideLines()->item(i)->text().left(6), QString("slow%1.").arg(i));
        }
    }
    EXPECT_TRUE(s.prompt.texts.empty());
}

// The same for "Load slideshow from PC": a Ctrl+Tab while its pictures load is refused.
TEST_F(LongWorkInTheWindow, TabSwitchDuringASlideshowLoadWaits) {
    std::vector<std::string> paths = SlowPictures(4);
    // A slideshow whose pictures are named like slow ones, so that they load slowly too.
    std::filesystem::create_directories(s.dir / "show");
    {
        SlideList slides;
        for (const std::string& path : paths)
            slides.Append(MakeDisplayText(path), ImportPicture(path, s.prompt));
        ASSERT_TRUE(
            WriteSlideshow(slides, s.dir / "show/slidshow.txt", SlideshowTarget::Pc, s.prompt));
    }
    for (int i = 0; i < 4; ++i) {
        std::string name = "pict000" + std::to_string(i) + ".bmp";
        std::filesystem::rename(s.dir / ("show/" + name), s.dir / ("show/slow-" + name));
    }
    {
        std::ofstream list(s.dir / "show/slidshow.txt", std::ios::binary);
        list << "Time=5\r\n";
        for (int i = 0; i < 4; ++i)
            list << "slow-pict000" << i << ".bmp[" << paths[size_t(i)] << "]\r\n";
    }
    s.prompt.texts.clear();
    ClickTab(2);
    int pageDuringWork = -1;
    At(200, [&] {
        PressCtrlTab();
        pageDuringWork = View()->currentIndex();
    });
    s.dialogs.answers.push_back(s.dir / "show/slidshow.txt");
    ClickButton("LoadSlideshow");
    EXPECT_EQ(pageDuringWork, 2);
    ASSERT_EQ(SlideLines()->count(), 4);
    EXPECT_EQ(bench.slides.Count(), 4u);
    EXPECT_EQ(bench.slides.DisplayText(3).substr(0, 17), "slow-pict0003.bmp");
    EXPECT_TRUE(s.prompt.texts.empty());
}

// A click on "Delete image" while the list still grows is refused: no question, no slide lost.
TEST_F(LongWorkInTheWindow, PageButtonsTakeNoClickDuringAnImport) {
    std::vector<std::string> paths = SlowPictures(8);
    ClickTab(2);
    At(700, [&] {
        SlideLines()->setCurrentRow(0);
        ClickButton("DeleteImage");
        ClickButton("MoveDown");
    });
    s.dialogs.many.push_back(paths);
    ClickButton("LoadImages");
    EXPECT_TRUE(s.prompt.texts.empty());
    // A refused click does not even take the focus: Space afterwards presses what it pressed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "LoadImages");
    ASSERT_EQ(bench.slides.Count(), 8u);
    EXPECT_EQ(bench.slides.DisplayText(0).substr(0, 6), "slow0.");
    // Once the import has ended, the buttons answer again.
    SlideLines()->setCurrentRow(0);
    s.prompt.answers.push_back(PromptAnswer::Ok);
    ClickButton("DeleteImage");
    EXPECT_EQ(bench.slides.Count(), 7u);
}

// A screen reader presses a button through its accessibility action, past any filter of mouse
// and keys: while the import runs, the page's buttons are disabled, so the press does nothing.
TEST_F(LongWorkInTheWindow, AScreenReadersPressDuringAnImportDoesNothing) {
    std::vector<std::string> paths = SlowPictures(8);
    ClickTab(2);
    bool pressAnswered = true, wasEnabled = true;
    At(700, [&] {
        SlideLines()->setCurrentRow(0);
        QPushButton* remove = View()->currentPage()->findChild<QPushButton*>("DeleteImage");
        wasEnabled = remove->isEnabled();
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(remove);
        pressAnswered = button && button->actionInterface() && button->state().disabled == false;
        if (button && button->actionInterface())
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    s.dialogs.many.push_back(paths);
    ClickButton("LoadImages");
    EXPECT_FALSE(wasEnabled);
    EXPECT_FALSE(pressAnswered);          // the screen reader is told the button is unavailable
    EXPECT_TRUE(s.prompt.texts.empty());  // no "Delete image?" question
    ASSERT_EQ(bench.slides.Count(), 8u);
    // The buttons answer again once the import has ended, and the focus is where it was.
    EXPECT_TRUE(View()->currentPage()->findChild<QPushButton*>("DeleteImage")->isEnabled());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "LoadImages");
}

// A close asked for during an import stops it at the next picture, as Cancel does, and then
// closes the window as a normal close does: the placement is stored.
TEST_F(LongWorkInTheWindow, CloseDuringAnImportStopsItAndThenCloses) {
    std::vector<std::string> paths = SlowPictures(8);
    ClickTab(2);
    bool closedAtOnce = true;
    At(300, [&] { closedAtOnce = frame->close(); });
    s.dialogs.many.push_back(paths);
    ClickButton("LoadImages");
    EXPECT_FALSE(closedAtOnce);  // held back while the work ran
    EXPECT_LT(bench.slides.Count(), paths.size());
    for (int i = 0; i < 20 && frame->isVisible(); ++i) QTest::qWait(20);
    EXPECT_FALSE(frame->isVisible());
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, "VELRange", "Ludrin");
    EXPECT_TRUE(file.contains("Main Window/w"));
    EXPECT_TRUE(s.prompt.texts.empty());
}

// A close while the Cards page still takes every card inserted: the window does not wait on its
// own thread; each card's job stops, the card keeps its record line, and the window closes then.
TEST_F(LongWorkInTheWindow, CloseWhileTheCardsAreWrittenStopsThemAndThenCloses) {
    TempDir data;
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    std::string card = s.AddCard('E');
    LabelSet labels = DefaultLabels();
    ASSERT_EQ(WriteLabelsFile(s.dir / "set.lab", EncodeLabels(labels)), 0);
    ClickTab(4);
    auto* field = View()->currentPage()->findChild<QLineEdit*>("LabelsPath");
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, QString::fromStdString(s.dir / "set.lab"));
    ClickButton("WriteEveryCard");
    for (int i = 0; i < 200 && !std::filesystem::exists(card + "/labels.dat"); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(bench.cardBatch && bench.cardBatch->Taking());
    EXPECT_FALSE(frame->close());  // held back: the batch still takes cards
    EXPECT_TRUE(frame->isVisible());
    for (int i = 0; i < 100 && frame->isVisible(); ++i) QTest::qWait(20);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(bench.cardBatch->Taking());
    EXPECT_FALSE(bench.cardBatch->Recording());
    std::ifstream record(data.path() + "/ludrin/cards.csv");
    std::string header, line;
    std::getline(record, header);
    std::getline(record, line);
    EXPECT_NE(line.find("written and read back"), std::string::npos) << line;
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
