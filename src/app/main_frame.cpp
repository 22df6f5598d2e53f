#include "app/main_frame.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include "app/program_icon.h"
#include "app/screen_placement.h"
#include "app/vel_view.h"
#include "app/version_text.h"
#include "batch/card_batch.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "platform/settings_keys.h"
#include "platform/settings_store.h"
#include "resources/strings.h"
#include "ui/dialog_builder.h"
#include "workbench/workbench.h"

namespace {

// Input by which a person acts on a window: refused by the window while long work runs.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

std::vector<QRect> ScreenAreas() {
    std::vector<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
    return areas;
}
}  // namespace

CMainFrame::CMainFrame(Workbench& bench, CVelView* view)
    : bench_(bench), view_(view ? view : new CVelView(nullptr, bench)) {
    bench_.work.SetOnChange([this](bool running) { OnLongWork(running); });
    SettingsStore& s = *services().settings;
    showCommand_ = s.ReadInt(kPlacementShow.section, kPlacementShow.entry, 1);
    // The tabs and the status line speak in the pages' own font: one font for the whole
    // window, which also spares the start-up the loading of a second one.
    setFont(DialogFont());
    setWindowTitle(IDS_APP_NAME);  // the base title until the timer sets the version
    setWindowIcon(ProgramIcon());
    setCentralWidget(view_);
    statusBar()->showMessage("Ready");
    setMenuBar(nullptr);
    // The window's outer top-left corner and its inner size, as they are saved. A size that
    // is missing (the first run) or empty is one that shows every page whole.
    QSize firstRun = FirstRunSize();
    int w = s.ReadInt(kPlacementWidth.section, kPlacementWidth.entry, 0);
    int h = s.ReadInt(kPlacementHeight.section, kPlacementHeight.entry, 0);
    QRect placement(s.ReadInt(kPlacementX.section, kPlacementX.entry, 0),
                    s.ReadInt(kPlacementY.section, kPlacementY.entry, 0),
                    w > 0 ? w : firstRun.width(), h > 0 ? h : firstRun.height());
    placement.moveTopLeft(OntoNearestScreen(placement, ScreenAreas()));
    move(placement.topLeft());
    resize(placement.size());
    titleTimer_ = startTimer(100);
}

QSize CMainFrame::FirstRunSize() const {
    QSize view = CVelView::SizeShowingEveryPage();
    QSize size(std::max(350, view.width()),
               std::max(550, view.height() + statusBar()->sizeHint().height()));
    // No larger than the screen's free area, less room for the window's frame.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(10, 40));
    return size;
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    // The frame's border can differ between states (none when maximized): its size is taken
    // while the window is in the normal state, where the saved corner is measured.
    if (isVisible() && windowState() == Qt::WindowNoState)
        normalFrameOffset_ = geometry().topLeft() - pos();
    QMainWindow::moveEvent(event);
}

void CMainFrame::ShowAsStored() {
    switch (showCommand_) {
        case 2:
            showMinimized();
            break;
        case 3:
            showMaximized();
            break;
        default:
            show();
            break;
    }
}

void CMainFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() != titleTimer_) return;
    setWindowTitle(QString(IDS_APP_NAME) + " Version " +
                   QString::fromStdString(FormatVersionText(kFileVersion)));
    killTimer(titleTimer_);
    titleTimer_ = 0;
}

void CMainFrame::SavePlacement() {
    SettingsStore& s = *services().settings;
    int command = isMinimized() ? 2 : isMaximized() ? 3 : 1;
    QRect normal = command == 1 ? geometry() : normalGeometry();
    if (!normal.isValid()) normal = geometry();
    // Saved as the outer top-left corner (frame included) and the inner size, as restored.
    QPoint frameOffset = normalFrameOffset_.value_or(geometry().topLeft() - pos());
    normal.moveTopLeft(normal.topLeft() - frameOffset);
    s.WriteInt(kPlacementShow.section, kPlacementShow.entry, command);
    s.WriteInt(kPlacementX.section, kPlacementX.entry, normal.x());
    s.WriteInt(kPlacementY.section, kPlacementY.entry, normal.y());
    s.WriteInt(kPlacementWidth.section, kPlacementWidth.entry, normal.width());
    s.WriteInt(kPlacementHeight.section, kPlacementHeight.entry, normal.height());
}

CMainFrame::~CMainFrame() {
    bench_.work.SetOnChange({});
    qApp->removeEventFilter(this);
}

void CMainFrame::OnLongWork(bool running) {
    // The window's controls are disabled while the work runs, so that no route reaches them (a
    // screen reader's press goes past any event filter); the filter keeps a click on them from
    // moving the focus. The focus comes back where it was.
    if (running) {
        qApp->installEventFilter(this);
        focusBeforeWork_ = focusWidget();
        if (centralWidget()) centralWidget()->setEnabled(false);
        return;
    }
    qApp->removeEventFilter(this);
    if (centralWidget()) centralWidget()->setEnabled(true);
    if (focusBeforeWork_) focusBeforeWork_->setFocus(Qt::OtherFocusReason);
    // Carried out from the event loop, once the handler that ran the work has returned.
    if (closeAfterWork_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!IsUserInput(event->type())) return QMainWindow::eventFilter(watched, event);
    // Taken at the window, before a click could move the focus to the control under it.
    if (watched == windowHandle()) return true;
    // A shortcut's event goes to the shortcut, which belongs to a widget of the window.
    QObject* target = event->type() == QEvent::Shortcut ? watched->parent() : watched;
    if (target && target->isWidgetType() && static_cast<QWidget*>(target)->window() == this)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

namespace {
// How often a close waiting for the cards' jobs looks whether they have stopped.
constexpr int kCardsClosingStepMs = 50;
}  // namespace

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (bench_.work.Running()) {
        // Stopped as Cancel stops it; the window closes when the work has ended.
        closeAfterWork_ = true;
        if (services().progress) services().progress->RequestStop();
        event->ignore();
        return;
    }
    CardBatch* cards = bench_.cardBatch.get();
    if (cards && (cards->Busy() || cards->Taking() || cards->Recording())) {
        // Every card's job stops at its next step and gets its record line; the window goes on
        // painting meanwhile and closes once they have.
        cards->Stop();
        event->ignore();
        QTimer::singleShot(kCardsClosingStepMs, this, [this] {
            if (bench_.cardBatch) bench_.cardBatch->Step();
            close();
        });
        return;
    }
    SavePlacement();
    event->accept();
}
