#include "pages/images_page.h"

#include <algorithm>

#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <memory>

#include "platform/file_dialogs.h"
#include "platform/long_work.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "resources/dialog_tables.h"
#include "resources/strings.h"
#include "slideshow/ordered_import.h"
#include "slideshow/picture_import.h"
#include "slideshow/slideshow_files.h"
#include "ui/dialog_builder.h"
#include "ui/file_drop.h"
#include "ui/job_runner.h"
#include "ui/qt_bitmap.h"
#include "ui/safe_focus.h"
#include "workbench/workbench.h"

namespace {
const char* kSlideshowFilter = "Slide show files|*.txt|All files|*.*||";

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

}  // namespace

// The selected slide, one picture pixel per screen pixel, over the "Preview" box.
class CSlidePreview : public QWidget {
public:
    explicit CSlidePreview(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(SLIDE_WIDTH, SLIDE_HEIGHT);
    }
    void SetPicture(const QImage& picture) {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.isNull()) return;
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

CImagesPage::CImagesPage(QWidget* parent, Workbench& bench) : CPage(parent), bench_(bench) {
    BuildDialog(this, ImagesPageDialog());
    list_ = Control<QListWidget>(this, ImagesIds::SlideList);
    deleteButton_ = Control<QPushButton>(this, ImagesIds::DeleteImage);
    upButton_ = Control<QPushButton>(this, ImagesIds::MoveUp);
    downButton_ = Control<QPushButton>(this, ImagesIds::MoveDown);
    saveToPc_ = Control<QPushButton>(this, ImagesIds::SaveToPc);
    saveToCard_ = Control<QPushButton>(this, ImagesIds::SaveToCard);
    previewWidget_ = new CSlidePreview(this);
    previewWidget_->move(PreviewOrigin());
    previewWidget_->raise();
    // A click changes the current line before it selects it, and a Ctrl+click deselects without
    // moving it: the page follows the selection, however it changes.
    connect(list_, &QListWidget::itemSelectionChanged, this, &CImagesPage::RefreshSelection);
    connect(Control<QPushButton>(this, ImagesIds::LoadImages), &QPushButton::clicked, this,
            &CImagesPage::OnLoadImages);
    connect(deleteButton_, &QPushButton::clicked, this, &CImagesPage::OnDelete);
    connect(upButton_, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(downButton_, &QPushButton::clicked, this, [this] { OnMove(+1); });
    connect(Control<QPushButton>(this, ImagesIds::LoadSlideshow), &QPushButton::clicked, this,
            &CImagesPage::OnLoadSlideshow);
    connect(saveToPc_, &QPushButton::clicked, this, &CImagesPage::OnSaveToPc);
    connect(saveToCard_, &QPushButton::clicked, this, &CImagesPage::OnSaveToCard);
    // Pictures dropped on the list are imported as if chosen in the open dialog.
    TakeFileDrops(
        list_,
        [](const std::vector<std::string>& paths) {
            return std::all_of(paths.begin(), paths.end(), IsPictureCandidate);
        },
        [this](const std::vector<std::string>& paths) { ImportFiles(paths); });
}

void CImagesPage::InitialUpdate() {
    const SlideList& slides = bench_.slides;
    for (size_t i = 0; i < slides.Count(); ++i) list_->addItem(Local(slides.DisplayText(i)));
    if (slides.Count() == 0) {
        for (QPushButton* b : {deleteButton_, upButton_, downButton_, saveToPc_, saveToCard_})
            b->setEnabled(false);
    } else {
        list_->setCurrentRow(0);
        RefreshSelection();
    }
}

void CImagesPage::RefreshSelection() {
    int sel = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
    const SlideList& slides = bench_.slides;
    bool hadPreview = HasPreview();
    preview_ = sel >= 0 && static_cast<size_t>(sel) < slides.Count() ? ToQImage(slides.Picture(sel))
                                                                     : QImage();
    if (hadPreview || HasPreview()) previewWidget_->SetPicture(preview_);
    EnableEditButtons(sel);
}

void CImagesPage::EnableEditButtons(int sel) {
    // A button that turns itself off (Move down at the bottom) leaves the focus on the list:
    // its neighbours open dialogs, and a second Space would open one.
    int last = static_cast<int>(bench_.slides.Count()) - 1;
    EnableKeepingFocusSafe(deleteButton_, sel >= 0, list_);
    EnableKeepingFocusSafe(upButton_, sel > 0, list_);
    EnableKeepingFocusSafe(downButton_, sel >= 0 && sel < last, list_);
}

void CImagesPage::ForgetPreview() {
    preview_ = QImage();
    previewWidget_->SetPicture(preview_);
}

void CImagesPage::EnableSaveButtons() {
    bool any = bench_.slides.Count() > 0;
    EnableKeepingFocusSafe(saveToPc_, any, list_);
    EnableKeepingFocusSafe(saveToCard_, any, list_);
}

QPoint CImagesPage::PreviewOrigin() const {
    // Measured from the frame as the style draws it, below the caption: the box's whole
    // rectangle would put the picture over the frame's top line. Kept inside the frame at the
    // bottom, where the 5 pixels would otherwise push it onto the bottom line.
    auto* box = Control<QGroupBox>(const_cast<CImagesPage*>(this), ImagesIds::Preview);
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    QRect contents = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                  QStyle::SC_GroupBoxContents, box);
    QRect g(box->x(), box->y() + contents.top(), box->width(), box->height() - contents.top());
    int y = std::min(g.top() + (g.height() - 320) / 2 + 5, g.bottom() - 2 - 320);
    return {g.left() + (g.width() - 240) / 2, y};
}

void CImagesPage::OnLoadImages() {
    ImportFiles(services().dialogs->OpenMany({ImageFileFilter(), ".bmp", "", "Pictures"}));
}

void CImagesPage::ShowAddedSlide() {
    const SlideList& slides = bench_.slides;
    list_->addItem(Local(slides.DisplayText(slides.Count() - 1)));
    list_->setCurrentRow(list_->count() - 1);
    RefreshSelection();
    EnableSaveButtons();
}

namespace {

// Moves the slide the job has just added to `incoming` into the workbench, on the window's
// thread: the run's data is written there only.
void TakeSlide(Workbench& bench, SlideList& incoming) {
    OnWindowThread([&] {
        auto slide = incoming.Remove(incoming.Count() - 1);
        bench.slides.Append(std::move(slide.first), std::move(slide.second));
    });
}

}  // namespace

void CImagesPage::ImportFiles(const std::vector<std::string>& paths) {
    // The job imports into a list of its own; each slide joins the workbench on the window's
    // thread, and the page, which the window keeps while the work runs, shows it.
    Workbench& bench = bench_;
    QPointer<CImagesPage> page(this);
    RunJob(
        bench.work,
        [&bench, paths, page](Prompt& prompt) {
            SlideList incoming;
            ImportSlides(incoming, paths, prompt, [&] {
                TakeSlide(bench, incoming);
                OnWindowThread([page] {
                    if (page) page->ShowAddedSlide();
                });
            });
        },
        UserPrompt());
}

void CImagesPage::OnDelete() {
    int sel = list_->currentRow();
    if (sel < 0 || !list_->currentItem()->isSelected()) return;
    std::string question = MessageText(IDS_DELETE_IMAGE, bench_.slides.DisplayText(sel).c_str());
    if (UserPrompt().Ask(question, PromptButtons::OkCancel) != PromptAnswer::Ok) return;
    ForgetPreview();
    bench_.slides.Delete(static_cast<size_t>(sel));
    {
        QSignalBlocker block(list_);
        delete list_->takeItem(sel);
        list_->setCurrentRow(-1);
        list_->clearSelection();
    }
    EnableEditButtons(-1);
    EnableSaveButtons();
}

void CImagesPage::OnMove(int step) {
    int sel = list_->currentRow();
    int target = sel + step;
    SlideList& slides = bench_.slides;
    if (sel < 0 || target < 0 || target >= static_cast<int>(slides.Count())) return;
    QSignalBlocker block(list_);
    auto entry = slides.Remove(static_cast<size_t>(sel));
    QListWidgetItem* item = list_->takeItem(sel);
    slides.Insert(static_cast<size_t>(target), std::move(entry.first), std::move(entry.second));
    list_->insertItem(target, item);
    list_->setCurrentRow(target);
    EnableEditButtons(target);
}

void CImagesPage::OnLoadSlideshow() {
    auto path = services().dialogs->OpenOne({kSlideshowFilter, "txt", "slidshow.txt", "Slideshow"});
    if (!path) return;
    Workbench& bench = bench_;
    QPointer<CImagesPage> page(this);
    auto cleared = [page] {
        if (!page) return;
        QSignalBlocker block(page->list_);
        page->list_->clear();
        page->ForgetPreview();
        page->repaint();
    };
    // Each slide's line appears as it is read, so the list matches the messages on screen.
    auto appended = [page, &bench] {
        if (!page) return;
        page->list_->addItem(Local(bench.slides.DisplayText(bench.slides.Count() - 1)));
        page->EnableSaveButtons();
        page->list_->repaint();
    };
    auto read = std::make_shared<bool>(false);
    std::string playList = *path;
    size_t slidesThere = bench.slides.Count();  // nothing changes them while the job runs
    RunJob(
        bench.work,
        [&bench, playList, read, cleared, appended, slidesThere](Prompt& prompt) {
            SlideList incoming;
            auto clear = [&] {
                OnWindowThread([&] {
                    bench.slides.Clear();
                    cleared();
                });
            };
            *read = ReadSlideshow(
                incoming, playList, prompt,
                [&] { return AskToReplaceSlides(slidesThere, prompt, clear); },
                [&] {
                    TakeSlide(bench, incoming);
                    OnWindowThread(appended);
                });
        },
        UserPrompt(), "Loading slideshow...",
        [page, read] {
            if (*read && page) page->ShowLoadedSlideshow();
        });
}

void CImagesPage::ShowLoadedSlideshow() {
    QSignalBlocker block(list_);
    if (list_->count() > 0) list_->setCurrentRow(0);
    block.unblock();
    RefreshSelection();
    EnableSaveButtons();
}

void CImagesPage::OnSaveToPc() {
    auto path = services().dialogs->Save({kSlideshowFilter, "txt", "slidshow.txt", "Slideshow"});
    if (!path) return;
    Workbench& bench = bench_;
    std::string playList = *path;
    RunJob(
        bench_.work,
        [&bench, playList](Prompt& prompt) {
            WriteSlideshow(bench.slides, playList, SlideshowTarget::Pc, prompt);
        },
        UserPrompt());
}

void CImagesPage::OnSaveToCard() {
    Workbench& bench = bench_;
    const std::string drive = bench_.drive.SelectedDrive();
    if (drive.empty()) {
        SaveSlideshowToCard(bench.slides, bench.drive, UserPrompt());  // says there is no card
        return;
    }
    RunJob(
        bench_.work,
        [&bench, drive](Prompt& prompt) { SaveSlideshowOnCard(bench.slides, drive, prompt); },
        UserPrompt());
}
