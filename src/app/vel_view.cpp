#include "app/vel_view.h"

#include <FreeImage.h>

#include <QFileInfo>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgRenderer>

#include <algorithm>

#include "app/device_picture.h"
#include "app/standard_pages.h"
#include "platform/services.h"
#include "ui/dialog_builder.h"
#include "ui/qt_bitmap.h"
#include "workbench/workbench.h"

namespace {
constexpr int kBandHeight = 85;
}

CVelView::CVelView(QWidget* parent, Workbench& bench, PageFactory factory)
    : QWidget(parent),
      bench_(bench),
      factory_(std::move(factory)),
      tabs_(new CPageTabCtrl(this)),
      scroller_(new QScrollArea(tabs_)) {
    // The page fills the area when the area is larger and keeps its own size (its minimum)
    // when it is smaller, so that it scrolls; Tab scrolls the focused control into sight.
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->setFocusPolicy(Qt::NoFocus);
    QPalette white = scroller_->palette();
    white.setColor(QPalette::Window, Qt::white);
    scroller_->setPalette(white);
    scroller_->viewport()->setAutoFillBackground(true);
    if (!factory_) {
        factory_ = [this](int index, QWidget* parent) {
            return StandardPages()[static_cast<size_t>(index)].make(parent, bench_);
        };
    }
    FreeImage_Initialise(FALSE);
    // A picture supplied beside the executable wins; else the shipped drawing, drawn at the
    // screen's pixel density; then the same in the installed data folder.
    for (const std::string& dir : ProgramFileDirs()) {
        if (picture_ || drawing_) break;
        picture_ = LoadDevicePicture(dir);
        QString svg = QString::fromStdString(dir + "/device.svg");
        if (!picture_ && QFileInfo::exists(svg)) {
            drawing_ = std::make_unique<QSvgRenderer>(svg);
            if (!drawing_->isValid()) drawing_.reset();
        }
    }
    pictureImage_ = ToQImage(picture_);
    connect(tabs_->bar(), &QTabBar::currentChanged, this, &CVelView::OnTabChanged);
    // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous
    // one, through the same switch as a click: a page that refuses keeps its tab.
    for (auto [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                              std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                              std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                              std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                              std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { StepPage(step); });
    }
}

void CVelView::ShowTabSelected(int index) {
    changingTabItself_ = true;
    tabs_->bar()->setCurrentIndex(index);
    changingTabItself_ = false;
}

void CVelView::StepPage(int step) {
    int count = tabs_->bar()->count();
    if (count > 0) tabs_->bar()->setCurrentIndex((current_ + step + count) % count);
}

CVelView::~CVelView() {
    delete page_;
    page_ = nullptr;
    if (picture_) FreeImage_Unload(picture_);
    FreeImage_DeInitialise();
}

QSize CVelView::SizeShowingEveryPage() {
    int width = 0, height = 0;
    for (const PageKind& page : StandardPages()) {
        width = std::max(width, DluX(page.dialog().width));
        height = std::max(height, DluY(page.dialog().height));
    }
    // The page's margins in the tab control, and the band and tab row above it (see Layout).
    return {width + 10, height + kBandHeight + 18 + 10};
}

void CVelView::InitialUpdate() {
    initialised_ = true;
    changingTabItself_ = true;  // inserting tabs is no user's choice
    for (const PageKind& page : StandardPages()) tabs_->bar()->addTab(page.caption);
    changingTabItself_ = false;
    CreatePage(0);
    Layout(width(), height());
    page_->InitialUpdate();
    FocusFirstControl();
}

void CVelView::CreatePage(int index) {
    current_ = index;
    page_ = factory_(index, scroller_->viewport());
    scroller_->setWidget(page_);  // the scroll area forgets the page when it is deleted
    page_->show();
}

void CVelView::FocusFirstControl() {
    if (tabs_->bar()->hasFocus()) return;
    for (QWidget* w = page_->nextInFocusChain(); w != page_ && page_->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page_) && w->isEnabled()) {
            // As Tab gives it: the focus frame shows, a field's text is selected.
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CVelView::OnTabChanged(int index) {
    if (changingTabItself_ || !initialised_ || index == current_) return;
    // The tab of the page shown stays marked while the page checks its fields (and shows why it
    // refuses); it moves when the page has been left. During long work the page stays.
    ShowTabSelected(current_);
    if (bench_.work.Running() || !page_->SaveAndValidate()) return;
    ShowTabSelected(index);
    delete page_;
    page_ = nullptr;
    CreatePage(index);
    page_->InitialUpdate();
    Layout(width(), height());
    FocusFirstControl();
}

void CVelView::Layout(int cx, int cy) {
    if (!initialised_) return;
    tabs_->setGeometry(0, kBandHeight, cx, cy);
    int rows = tabs_->RowCount();
    scroller_->setGeometry(5, rows * 18 + 7, cx - 10, cy - rows * 18 - 95);
}

void CVelView::resizeEvent(QResizeEvent*) { Layout(width(), height()); }

void CVelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!pictureImage_.isNull()) painter.drawImage(0, 0, pictureImage_);
    if (drawing_) drawing_->render(&painter, QRectF(QPointF(0, 0), drawing_->defaultSize()));
}
