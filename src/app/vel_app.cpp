#include "app/vel_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <ctime>

#include "app/main_frame.h"
#include "app/vel_view.h"
#include "card/volume_drives.h"
#include "platform/services.h"
#include "platform_qt/picture_worker_path.h"
#include "platform_qt/qt_settings_store.h"
#include "platform_qt/udisks_service.h"
#include "platform_widgets/qt_file_dialogs.h"
#include "platform_widgets/qt_progress.h"
#include "platform_widgets/qt_prompt.h"
#include "slideshow/picture_batch.h"
#include "ui/job_runner.h"
#include "workbench/workbench.h"

struct CVelApp::Parts {
    QtSettingsStore settings;
    // The cards as the desktop's disk service knows them, where it runs; else, and until it is
    // reached once the window is up, the mount table.
    std::unique_ptr<UDisksService> disks = UDisksService::Unreached();
    std::unique_ptr<VolumeDrives> drives = std::make_unique<VolumeDrives>(settings, *disks);
    QtPrompt prompt;
    QtProgress progress;
    QtFileDialogs dialogs;
    Workbench bench;  // the run's data, outliving the window and its pages
    std::unique_ptr<CMainFrame> frame;
};

CVelApp::CVelApp(QApplication& app) : parts_(std::make_unique<Parts>()), app_(app) {
    QCoreApplication::setOrganizationName("VELRange");
    QCoreApplication::setApplicationName("Ludrin");
    Services& s = services();
    s.settings = &parts_->settings;
    parts_->bench.drive.RememberIn(parts_->settings);
    s.drives = parts_->drives.get();
    s.prompt = &parts_->prompt;
    s.dialogs = &parts_->dialogs;
    s.progress = &parts_->progress;
    s.openUrl = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    s.nowSeconds = [] { return static_cast<long long>(std::time(nullptr)); };
    s.executableDir = QCoreApplication::applicationDirPath().toStdString();
    s.installedDataDir = QDir(QCoreApplication::applicationDirPath() + "/../share/ludrin")
                             .absolutePath()
                             .toStdString();

    SetPictureWorkerProgram(PictureWorkerPath());

    parts_->frame = std::make_unique<CMainFrame>(parts_->bench);
    parts_->prompt.SetOwner(parts_->frame.get());
    parts_->dialogs.SetOwner(parts_->frame.get());
    parts_->progress.SetOwner(parts_->frame.get());
    parts_->frame->view()->InitialUpdate();
}

CVelApp::~CVelApp() { parts_->frame.reset(); }

Workbench& CVelApp::workbench() { return parts_->bench; }

int CVelApp::Run() {
    parts_->frame->ShowAsStored();
    parts_->frame->repaint();
    // The disk service is looked for once the window is painted: its bus, and the service
    // started by it where it is not running yet, can keep a start waiting.
    QTimer::singleShot(0, parts_->disks.get(), &UDisksService::Reach);
    // Each answer of the service reaches the page at once, not at its next poll: a card the
    // service has just come to know can be ejected as soon as it is known.
    CVelView* view = parts_->frame->view();
    QObject::connect(parts_->disks.get(), &UDisksService::Answered, view,
                     [view] { view->DrivesChanged(); });
    int code = app_.exec();
    WaitForJobs();  // a card poll's read may still be under way
    return code;
}
