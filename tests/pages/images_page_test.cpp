/*
 * Drives the slideshow picture page through clicks, keys and drags, and checks that the visible
 * list, the slide list in `bench`, the buttons and the preview stay in step. A test queues the
 * answers the page will ask for in `s.dialogs` and `s.prompt`, opens the page, acts, and then
 * reads back widgets, recorded messages and written files. Answers must be queued before the click
 * that needs them, since the page asks while the click is being handled. Some tests put real Qt
 * message boxes and progress dialogs in place of the recording ones; these need a handler set up
 * beforehand to press their buttons.
 */
#include <gtest/gtest.h>

#include "card/drive_tracking.h"
#include "pages/images_page.h"
#include "platform_widgets/qt_progress.h"
#include "platform_widgets/qt_prompt.h"
#include "resources/dialog_tables.h"
#include "slideshow/picture_batch.h"
#include "slideshow/picture_support.h"
#include "slideshow/slide_list.h"
#include "support/file_drag.h"
#include "support/modal_answer.h"
#include "support/page_fixture.h"

#include <QGroupBox>
#include <QProgressDialog>

namespace {

class ImagesPage : public ::testing::Test, public PageFixture<CImagesPage> {
protected:
    // Writes a BMP into the test's folder and returns its full path. The default 240 x 320 is
    // exactly the smallest size the page accepts, so a test that wants a refusal passes smaller
    // numbers, such as 100 x 100.
    std::string Picture(const std::string& name, unsigned w = 240, unsigned h = 320) {
        std::string path = s.dir / name;
        SaveAs(MarkedPicture(w, h), FIF_BMP, path);
        return path;
    }
    QListWidget* List() { return Get<QListWidget>(ImagesIds::SlideList); }
    // Enabled state of Delete, Move up, Move down, Save to PC, Save to SD card.
    std::vector<bool> Buttons() {
        // Expected vectors depend on this order. For example {true, false, true, true, true} is
        // the first of several lines selected: only Move up is off. The two save buttons follow
        // whether the list holds anything, the first three also need a selected line.
        std::vector<bool> b;
        for (int id : {ImagesIds::DeleteImage, ImagesIds::MoveUp, ImagesIds::MoveDown,
                       ImagesIds::SaveToPc, ImagesIds::SaveToCard})
            b.push_back(Get<QPushButton>(id)->isEnabled());
        return b;
    }
    void Import(const std::vector<std::string>& paths) {
        // The paths go in before the click because the file dialog is asked for them while the
        // click is handled.
        s.dialogs.many.push_back(paths);
        Click(ImagesIds::LoadImages);
    }
    // Clicks line `row` where the list draws it; with Ctrl held, a click on a selected line
    // deselects it.
    void Select(int row, Qt::KeyboardModifiers modifiers = {}) {
        // The rectangle is in the viewport's coordinates, so the click must go to the viewport and
        // not to the list widget, whose frame would shift it.
        QRect line = List()->visualItemRect(List()->item(row));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, line.center());
    }
};

TEST_F(ImagesPage, EmptyListEnablesOnlyTheLoadButtons) {
    Open();
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_TRUE(Get<QPushButton>(ImagesIds::LoadImages)->isEnabled());
    EXPECT_TRUE(Get<QPushButton>(ImagesIds::LoadSlideshow)->isEnabled());
    EXPECT_FALSE(page->HasPreview());
    QImage shot = page->grab().toImage();
    QPoint p = page->PreviewOrigin() + QPoint(120, 160);
    // The point is the middle of the 240 x 320 area where a picture would be drawn, so a leftover
    // or placeholder picture would darken it.
    EXPECT_GE(shot.pixelColor(p).lightness(), 245);  // nothing drawn: the light ground shows
}

// A refused picture costs one message and no line, and the import goes on. The four good ones
// close up, so c.bmp, fourth in the choice, lands at index 2, and the last one imported ends up
// selected at row 3.
TEST_F(ImagesPage, FiveFilesWithTheThirdTooSmall) {
    Open();
    Import({Picture("a.bmp"), Picture("b.bmp"), Picture("small.bmp", 100, 100),
            Picture("c.bmp", 300, 400), Picture("d.bmp")});
    EXPECT_EQ(List()->count(), 4);
    EXPECT_EQ(s.prompt.texts.size(), 1u);
    EXPECT_EQ(List()->item(2)->text().toStdString(), "c.bmp (" + (s.dir / "c.bmp") + ")");
    EXPECT_EQ(List()->currentRow(), 3);
    EXPECT_TRUE(page->HasPreview());
    // Every format the picture library reads, the usual ones among them.
    const std::string& filter = s.dialogs.requests[0].filter;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(filter.rfind("Images|*.bmp;", 0), 0u) << filter;
    // The closing semicolon keeps the patterns apart: without it, "*.tif" would also be found
    // inside "*.tiff".
    for (const char* pattern :
         {"*.png;", "*.jpg;", "*.jpeg;", "*.gif;", "*.tif;", "*.tiff;", "*.webp;", "*.tga;"})
        EXPECT_NE(filter.find(pattern), std::string::npos) << pattern;
    // The expected tail is 22 characters long, so this compares the very end of the filter,
    // including the double bar that closes it.
    EXPECT_EQ(filter.substr(filter.size() - 22), "|All Files (*.*)|*.*||");
    EXPECT_EQ(bench.slides.Count(), 4u);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false, true, true}));
}

TEST_F(ImagesPage, PreviewDrawnUnscaledInTheMiddleOfThePreviewBox) {
    Open();
    Import({Picture("a.bmp", 240, 320)});
    // The picture is checked on a grab of the whole page, so the origin, the box and the sampled
    // pixels share the page's coordinates.
    QImage shot = page->grab().toImage();
    QPoint origin = page->PreviewOrigin();
    QRect box = Get<QGroupBox>(ImagesIds::Preview)->geometry();
    EXPECT_EQ(origin.x(), box.left() + (box.width() - 240) / 2);
    EXPECT_TRUE(box.contains(QRect(origin, QSize(240, 320))));
    // Bottom-left pixel of the picture is its place (0, 0): blue 0, green 0; top-right (239, 319).
    EXPECT_EQ(shot.pixelColor(origin + QPoint(0, 319)), QColor(0, 0, 0));
    // Green holds the row in eight bits, so 319 becomes 63. Exact colours at two opposite corners
    // would not survive a scaled, shifted or upside-down drawing.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(239, 0)), QColor(16, 319 % 256, 239));
}

TEST_F(ImagesPage, EnablingFollowsTheSelectionAndMoves) {
    Open();
    Import({Picture("a.bmp")});
    // A single line is both first and last, so neither move is possible.
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, false, true, true}));
    Import({Picture("b.bmp"), Picture("c.bmp")});
    Select(0);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true, true, true}));
    // The selection travels with the moved slide. From a, b, c the first Move down gives b, a, c
    // with row 1 selected, the second b, c, a with row 2, and Move up returns to b, a, c. The list
    // text and the slide list are both checked, as each has to be reordered.
    Click(ImagesIds::MoveDown);
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_EQ(List()->item(1)->text().left(5), "a.bmp");
    EXPECT_EQ(bench.slides.DisplayText(1).substr(0, 5), "a.bmp");
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true, true}));
    Click(ImagesIds::MoveDown);
    EXPECT_EQ(List()->currentRow(), 2);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false, true, true}));
    Click(ImagesIds::MoveUp);
    EXPECT_EQ(bench.slides.DisplayText(1).substr(0, 5), "a.bmp");
}

TEST_F(ImagesPage, ClicksAndKeysSelectAndCtrlClickDeselects) {
    Open();
    Import({Picture("a.bmp"), Picture("b.bmp", 480, 640), Picture("c.bmp")});
    Select(1);
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_TRUE(page->HasPreview());
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true, true}));
    // With nothing selected the preview goes and Delete and both moves turn off, but saving stays
    // possible because it concerns the whole list.
    Select(1, Qt::ControlModifier);
    EXPECT_FALSE(page->HasPreview());
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, true, true}));
    Select(0);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true, true, true}));
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(List()->currentRow(), 2);
    EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false, true, true}));
}

TEST_F(ImagesPage, DeleteAnsweredInTheRealMessageBox) {
    QtPrompt real;
    real.SetOwner(page.get());
    services().prompt = &real;
    Open();
    Import({Picture("a.bmp"), Picture("b.bmp")});
    // The import leaves b.bmp selected, so a.bmp has to be picked for the question to name it.
    Select(0);
    QString asked;
    // Set up before the click: the message box is modal, so the click does not return until
    // something has pressed a button in it.
    PressWhenShown(QMessageBox::Cancel, &asked);
    Click(ImagesIds::DeleteImage);
    EXPECT_EQ(asked.toStdString(), "Delete image 'a.bmp (" + (s.dir / "a.bmp") + ")'?");
    EXPECT_EQ(List()->count(), 2);
    PressWhenShown(QMessageBox::Ok);
    Click(ImagesIds::DeleteImage);
    EXPECT_EQ(List()->count(), 1);
    EXPECT_EQ(bench.slides.Count(), 1u);
    EXPECT_EQ(List()->item(0)->text().left(5), "b.bmp");
}

// The play list names three pictures but pict0001.bmp does not exist, so its message interrupts
// the loading halfway. One line at that moment proves that pict0000.bmp was shown as soon as it
// was read, not together with the rest at the end.
TEST_F(ImagesPage, SlideshowLinesAppearAsTheyAreRead) {
    QtPrompt real;
    services().prompt = &real;
    Open();
    SaveAs(MarkedPicture(240, 320), FIF_BMP, s.dir / "pict0000.bmp");
    SaveAs(MarkedPicture(240, 320), FIF_BMP, s.dir / "pict0002.bmp");
    WriteText(s.dir / "slidshow.txt",
              "Time=5\r\npict0000.bmp[one]\r\npict0001.bmp[two]\r\npict0002.bmp[three]\r\n");
    s.dialogs.answers = {s.dir / "slidshow.txt"};
    // Starts at -1 so that a message box that never appears is not mistaken for one shown over an
    // empty list.
    int linesWhenAsked = -1;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        linesWhenAsked = List()->count();  // the message about the second picture is on screen
        QTest::mouseClick(static_cast<QWidget*>(box->button(QMessageBox::Ok)), Qt::LeftButton);
    });
    Click(ImagesIds::LoadSlideshow);
    EXPECT_EQ(linesWhenAsked, 1);
    EXPECT_EQ(List()->count(), 2);
    // Loading a slideshow selects the first line, whereas importing pictures selects the last.
    EXPECT_EQ(List()->currentRow(), 0);
}

TEST_F(ImagesPage, PreviewSitsInsideThePreviewFrame) {
    Open();
    QGroupBox* box = Get<QGroupBox>(ImagesIds::Preview);
    // The frame's top line as drawn: the first dark pixel going down the box's middle column.
    QImage empty = page->grab().toImage();
    // The group box's title sits near the left, so the middle column is used to meet the frame
    // line itself.
    int middle = box->geometry().center().x();
    int frameTop = -1;
    for (int y = box->geometry().top(); y < box->geometry().bottom() && frameTop < 0; ++y)
        if (empty.pixelColor(middle, y).lightness() < 230) frameTop = y;
    // Still -1 if no dark pixel was found; the comparisons below would then mean nothing.
    ASSERT_GE(frameTop, 0);
    Import({Picture("a.bmp")});
    QPoint origin = page->PreviewOrigin();
    EXPECT_GT(origin.y(), frameTop + 1);
    EXPECT_LT(origin.y() + 320, box->geometry().bottom());
    QImage shot = page->grab().toImage();
    // The same pixel is compared before and after the import, so a picture painted over the frame
    // line is noticed.
    EXPECT_EQ(shot.pixelColor(middle, frameTop),
              empty.pixelColor(middle, frameTop));  // the line shows
}

TEST_F(ImagesPage, DeleteAsksThenLeavesNoSelection) {
    Open();
    Import({Picture("a.bmp"), Picture("b.bmp")});
    s.prompt.answers = {PromptAnswer::Cancel};
    // Acts on b.bmp, which the import left selected. Cancel must leave the list untouched, so the
    // same question can be asked again below.
    Click(ImagesIds::DeleteImage);
    EXPECT_EQ(s.prompt.texts.back(), "Delete image 'b.bmp (" + (s.dir / "b.bmp") + ")'?");
    EXPECT_EQ(s.prompt.buttons.back(), PromptButtons::OkCancel);
    EXPECT_EQ(List()->count(), 2);
    s.prompt.answers = {PromptAnswer::Ok};
    Click(ImagesIds::DeleteImage);
    EXPECT_EQ(List()->count(), 1);
    EXPECT_EQ(bench.slides.Count(), 1u);
    EXPECT_FALSE(page->HasPreview());
    // One slide remains, so saving stays on, but no neighbour is selected in place of the deleted
    // line. A further Delete therefore needs a new selection, and removing the last slide turns
    // the save buttons off too.
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, true, true}));
    Select(0);
    s.prompt.answers = {PromptAnswer::Ok};
    Click(ImagesIds::DeleteImage);
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, false}));
}

TEST_F(ImagesPage, SlidesSurviveANewPageWithTheFirstSelected) {
    Open();
    Import({Picture("a.bmp"), Picture("b.bmp")});
    // The second Open builds a new page over the same slides in `bench`. It selects the first
    // line, not the last one that the import had left selected.
    Open();
    EXPECT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_TRUE(page->HasPreview());
}

TEST_F(ImagesPage, YesForAPlayListWithMissingPicturesLeavesAnEmptyPage) {
    Open();
    Import({Picture("a.bmp")});
    WriteText(s.dir / "list.txt", "Time=5\r\npict0000.bmp[x]\r\n");
    s.dialogs.answers = {s.dir / "list.txt"};
    s.prompt.answers = {PromptAnswer::Yes};
    // The play list's only picture is missing, yet after Yes the earlier a.bmp is gone as well:
    // the old slides are not brought back when the new list yields nothing.
    Click(ImagesIds::LoadSlideshow);
    EXPECT_EQ(List()->count(), 0);
    EXPECT_FALSE(page->HasPreview());
    EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, false}));
}

TEST_F(ImagesPage, SaveButtonsWriteToThePcAndTheCard) {
    std::string card = s.AddCard('E');
    Open();
    Import({Picture("a.bmp")});
    s.dialogs.answers = {s.dir / "out.txt"};
    Click(ImagesIds::SaveToPc);
    EXPECT_EQ(s.dialogs.requests.back().initialName, "slidshow.txt");
    // Only the text file's name was chosen; the picture is written beside it under a numbered
    // name.
    EXPECT_TRUE(Exists(s.dir / "pict0000.bmp"));
    // A card is present at E: but no drive has been chosen yet, so the save is refused with a
    // message. Choosing the drive is what makes the second click succeed.
    Click(ImagesIds::SaveToCard);
    EXPECT_EQ(s.prompt.texts.back(), "SD card not inserted or no drive selected");
    bench.drive.Choose("E:");
    Click(ImagesIds::SaveToCard);
    EXPECT_EQ(s.prompt.texts.back(), "Saved slideshow to 'E:\\pictures\\'");
    EXPECT_TRUE(Exists(card + "/pictures/pict0000.bmp"));
}

}  // namespace

namespace {

TEST_F(ImagesPage, DroppedPicturesAreImportedInTheDropsOrder) {
    Open();
    Import({Picture("first.bmp")});
    std::vector<std::string> dropped = {Picture("c.bmp"), Picture("small.bmp", 100, 100),
                                        s.dir / "notes.txt", Picture("a.bmp", 640, 480)};
    QPoint onList = List()->viewport()->rect().center();
    ASSERT_TRUE(DragFiles(List()->viewport(), onList, dropped));
    // The import may run after the drop has returned, so this waits up to five seconds (500 times
    // 10 ms). The last dropped picture is a good one, so a third line also means both refusals
    // have been reported.
    for (int wait = 0; wait < 500 && List()->count() < 3; ++wait) QTest::qWait(10);
    ASSERT_EQ(List()->count(), 3);
    EXPECT_EQ(List()->item(1)->text().toStdString(), "c.bmp (" + dropped[0] + ")");
    EXPECT_EQ(List()->item(2)->text().toStdString(), "a.bmp (" + dropped[3] + ")");
    EXPECT_EQ(
        s.prompt.texts,
        (std::vector<std::string>{
            "'" + dropped[1] + "' is too small.\nWidth is 100 (min. 240), height is 100 (min. 320)",
            "'" + dropped[2] + "' is no image!"}));
    EXPECT_EQ(List()->currentRow(), 2);
    EXPECT_TRUE(page->HasPreview());
    EXPECT_EQ(bench.slides.Count(), 3u);
}

TEST_F(ImagesPage, AFolderOrAWebAddressIsNotTakenAsAPicture) {
    Open();
    QPoint onList = List()->viewport()->rect().center();
    EXPECT_FALSE(DragFiles(List()->viewport(), onList, {s.dir.path()}));
    QMimeData web;
    web.setUrls({QUrl("https://example.com/photo.jpg")});
    // The drag is built by hand because it carries a web address instead of a local path.
    QDragEnterEvent enter(onList, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Gives an import that was wrongly queued the time to run, so that the empty list below proves
    // something.
    QTest::qWait(50);
    EXPECT_EQ(List()->count(), 0);
}

// The real progress dialog, its Cancel pressed with the mouse once two pictures are in: the
// import stops after the current picture and keeps the two.
TEST_F(ImagesPage, CancelInTheProgressDialogKeepsWhatIsImported) {
    QtProgress progress;
    progress.SetOwner(host.get());
    // No delay, so the dialog is up while the first pictures are read. The setting is static and
    // outlives this test, which is why it is put back to 500 after the import.
    QtProgress::SetShowDelayMs(0);
    services().progress = &progress;
    SetPictureWorkerProgram(LUDRIN_FAULTY_PICTURE_WORKER);
    Open();
    std::vector<std::string> files = {Picture("a.bmp"), Picture("b.bmp")};
    for (int i = 0; i < 4; ++i) files.push_back(Picture("slow" + std::to_string(i) + ".bmp"));
    bool sawDialog = false;
    // Import returns only when the import has ended, so Cancel has to be pressed from a timer
    // running in the event loop meanwhile. It looks every 10 ms until the dialog is visible and
    // two lines are in.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = host->findChild<QProgressDialog*>();
        if (!dialog || !dialog->isVisible() || List()->count() < 2) return;
        // Stopped before the click, so that a later tick cannot press again.
        timer->stop();
        timer->deleteLater();
        sawDialog = dialog->labelText() == "Importing pictures...";
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    timer->start();
    Import(files);
    QtProgress::SetShowDelayMs(500);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(List()->count(), 2);
    EXPECT_EQ(bench.slides.Count(), 2u);
    EXPECT_EQ(host->findChild<QProgressDialog*>(), nullptr);
    // Six files were chosen, the two quick ones and four slow ones; the one being read when Cancel
    // was pressed is not kept.
    EXPECT_EQ(s.prompt.texts, std::vector<std::string>{"Cancelled: 2 of 6 pictures were imported"});
}

}  // namespace

namespace {

// A message about one picture stays on top: the progress dialog never appears over an open
// message box, and a message during the progress belongs to the progress dialog.
TEST_F(ImagesPage, MessagesDuringAnImportStayAboveTheProgress) {
    QtPrompt prompt;
    prompt.SetOwner(host.get());
    QtProgress progress;
    progress.SetOwner(host.get());
    QtProgress::SetShowDelayMs(200);
    services().prompt = &prompt;
    services().progress = &progress;
    SetPictureWorkerProgram(LUDRIN_FAULTY_PICTURE_WORKER);
    Open();
    // The two bad names are never written to disk, so each brings up a message: one before the
    // progress dialog is due, one after the slow pictures have let it appear.
    std::vector<std::string> files = {s.dir / "first-bad.bmp", Picture("slow-a.bmp"),
                                      Picture("slow-b.bmp"), s.dir / "later-bad.bmp"};
    // Starts as true so that the test fails if the first message never comes.
    bool progressOverFirstMessage = true;
    QString laterParent;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        QTest::qWait(400);  // the person reads the message, past the progress dialog's delay
        auto* dialog = host->findChild<QProgressDialog*>();
        progressOverFirstMessage = dialog && dialog->isVisible();
        QTest::mouseClick(static_cast<QWidget*>(box->button(QMessageBox::Ok)), Qt::LeftButton);
        // Registered only from inside the first handler, after that box was answered, so it
        // catches the second message and not the first again.
        WhenShown<QMessageBox>([&](QMessageBox* later) {
            laterParent =
                later->parentWidget() ? later->parentWidget()->metaObject()->className() : "";
            QTest::mouseClick(static_cast<QWidget*>(later->button(QMessageBox::Ok)),
                              Qt::LeftButton);
        });
    });
    Import(files);
    QtProgress::SetShowDelayMs(500);
    EXPECT_FALSE(progressOverFirstMessage);
    EXPECT_EQ(laterParent, "QProgressDialog");
    EXPECT_EQ(List()->count(), 2);
}

}  // namespace

namespace {

// A button that turns itself off when pressed by key (Move up at the top, Move down at the
// bottom, Delete image) leaves the focus on the list, never on a neighbour that opens a dialog:
// a second Space changes nothing and opens nothing.
TEST_F(ImagesPage, AButtonThatTurnsItselfOffLeavesTheFocusOnTheList) {
    const struct {
        // Each case starts from the slides 0, 1, 2 with the middle one selected, so a single press
        // takes it to an end or removes it. Move down gives 0, 2, 1, after which the button has
        // nothing left to do.
        int button;
        int selected;                 // the line selected before the press
        std::vector<int> orderAfter;  // the slides (by their first name) after both presses
    } cases[] = {
        {ImagesIds::MoveDown, 1, {0, 2, 1}},
        {ImagesIds::MoveUp, 1, {1, 0, 2}},
        {ImagesIds::DeleteImage, 1, {0, 2}},
    };
    for (const auto& c : cases) {
        // The slides outlive the page, so without this each case would start with those of the one
        // before.
        bench.slides.Clear();
        Open();
        host->activateWindow();
        // Keyboard focus is only given within an active window, so the focus checks need this
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        Import({Picture("0.bmp"), Picture("1.bmp"), Picture("2.bmp")});
        Select(c.selected);
        auto* button = Get<QPushButton>(c.button);
        button->setFocus(Qt::TabFocusReason);
        // The import itself asked for files, and that request would spoil the check that the
        // second Space opens no dialog.
        s.dialogs.requests.clear();
        s.prompt.texts.clear();
        QTest::keyClick(button, Qt::Key_Space);
        FinishJobs();
        EXPECT_FALSE(button->isEnabled()) << c.button;
        EXPECT_EQ(QApplication::focusWidget(), List()) << c.button;
        // Sent to whatever holds the focus, as a real key press would be, so a neighbouring button
        // that wrongly got it would act and be found out.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        FinishJobs();
        EXPECT_TRUE(s.dialogs.requests.empty()) << c.button;
        std::vector<int> order;
        for (int i = 0; i < List()->count(); ++i)
            order.push_back(List()->item(i)->text().left(1).toInt());
        EXPECT_EQ(order, c.orderAfter) << c.button;
        size_t questions = c.button == ImagesIds::DeleteImage ? 1 : 0;  // "Delete ...?" once
        EXPECT_EQ(s.prompt.texts.size(), questions) << c.button;
    }
}

}  // namespace
