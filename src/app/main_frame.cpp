#include "app/main_frame.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QTimerEvent>

#include "app/vel_view.h"
#include "app/version_text.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "resources/strings.h"

namespace {
const char* kSection = "Main Window";
}

CMainFrame::CMainFrame(CVelView* view) : view_(view ? view : new CVelView(nullptr)) {
    SettingsStore& s = *services().settings;
    showCommand_ = s.ReadInt(kSection, "cmd", 1);
    int x = s.ReadInt(kSection, "x", 0);
    int y = s.ReadInt(kSection, "y", 0);
    int w = s.ReadInt(kSection, "w", 350);
    int h = s.ReadInt(kSection, "h", 550);
    setWindowTitle(IDS_APP_NAME);  // the base title until the timer sets the version
    setCentralWidget(view_);
    statusBar()->showMessage("Ready");
    setMenuBar(nullptr);
    move(x, y);  // the window's outer top-left corner, as it is saved
    resize(w, h);
    titleTimer_ = startTimer(100);
}

void CMainFrame::ShowAsStored() {
    switch (showCommand_) {
        case 2: showMinimized(); break;
        case 3: showMaximized(); break;
        default: show(); break;
    }
}

void CMainFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() != titleTimer_) return;
    setWindowTitle(QString(IDS_APP_NAME) + " Version " + QString::fromStdString(FormatVersionText(kFileVersion)));
    killTimer(titleTimer_);
    titleTimer_ = 0;
}

void CMainFrame::SavePlacement() {
    SettingsStore& s = *services().settings;
    int command = isMinimized() ? 2 : isMaximized() ? 3 : 1;
    QRect normal = command == 1 ? geometry() : normalGeometry();
    if (!normal.isValid()) normal = geometry();
    // Saved as the outer top-left corner (frame included) and the inner size, as restored.
    normal.moveTopLeft(normal.topLeft() - (geometry().topLeft() - pos()));
    s.WriteInt(kSection, "cmd", command);
    s.WriteInt(kSection, "x", normal.x());
    s.WriteInt(kSection, "y", normal.y());
    s.WriteInt(kSection, "w", normal.width());
    s.WriteInt(kSection, "h", normal.height());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    SavePlacement();
    event->accept();
}
