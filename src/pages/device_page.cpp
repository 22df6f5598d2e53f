#include "pages/device_page.h"

#include <algorithm>

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>

#include "firmware/firmware_deployment.h"
#include "firmware/update_check.h"
#include "pages/card_poll_apart.h"
#include "platform/drives.h"
#include "platform/file_dialogs.h"
#include "platform/long_work.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "platform/settings_keys.h"
#include "platform/settings_store.h"
#include "resources/dialog_tables.h"
#include "ui/dialog_builder.h"
#include "ui/drop_list.h"
#include "ui/file_drop.h"
#include "ui/job_runner.h"
#include "ui/page_exchange.h"
#include "workbench/workbench.h"

namespace {

// The widest text each information field can be given: a 12-character device code, 6-character
// versions, a first-use date of three numbers, and counters of up to ten digits.
const char* const kLongestInformation[6] = {"WWWWWWWWWWWW",    "WWWWWW",     "WWWWWW",
                                            "00.00.000000000", "0000000000", "0000000000"};

// Widens a right-aligned field so that `longest` fits in the page's font: first into the room
// right of it up to its group's frame, then to the left, its right edge kept.
void WidenToFit(QLabel* field, const char* longest) {
    int need = field->fontMetrics().horizontalAdvance(QString::fromLatin1(longest)) + 4;
    QRect r = field->geometry();
    if (need <= r.width()) return;
    const int groupRight = DluX(237 + 158) - 6;  // the "Information" frame, less its margin
    r.setRight(std::max(r.right(), std::min(groupRight, r.left() + need - 1)));
    if (r.width() < need) r.setLeft(r.right() - need + 1);
    field->setGeometry(r);
}

}  // namespace

CDevicePage::CDevicePage(QWidget* parent, Workbench& bench) : CPage(parent), bench_(bench) {
    BuildDialog(this, DevicePageDialog());
    driveList_ = Control<CDropList>(this, DeviceIds::DriveList);
    eject_ = Control<QPushButton>(this, DeviceIds::Eject);
    packagePath_ = Control<QLineEdit>(this, DeviceIds::PackagePath);
    const int infoIds[6] = {DeviceIds::DeviceCode,      DeviceIds::SoftwareVersion,
                            DeviceIds::HardwareVersion, DeviceIds::FirstUse,
                            DeviceIds::TotalRuntime,    DeviceIds::TotalWaterOutput};
    // The device's values in purple, through the palette: a style sheet costs the start-up more.
    QPalette purple = palette();
    purple.setColor(QPalette::WindowText, QColor(112, 48, 160));
    for (int i = 0; i < 6; ++i) {
        info_[i] = Control<QLabel>(this, infoIds[i]);
        info_[i]->setPalette(purple);
        WidenToFit(info_[i], kLongestInformation[i]);
    }
    connect(driveList_, &CDropList::aboutToOpen, this, &CDevicePage::FillDriveList);
    connect(driveList_, &QComboBox::currentIndexChanged, this, &CDevicePage::OnSelectionChanged);
    connect(Control<QPushButton>(this, DeviceIds::Browse), &QPushButton::clicked, this,
            &CDevicePage::OnBrowse);
    connect(Control<QPushButton>(this, DeviceIds::StoreOnCard), &QPushButton::clicked, this,
            &CDevicePage::OnStoreOnCard);
    connect(Control<QPushButton>(this, DeviceIds::CheckForUpdates), &QPushButton::clicked, this,
            [] { OpenUpdatePage(UserPrompt(), services().openUrl); });
    connect(eject_, &QPushButton::clicked, this, &CDevicePage::OnEject);
    // A package dropped from the file manager fills the field, as if chosen with "...".
    TakeFileDrops(
        packagePath_,
        [](const std::vector<std::string>& paths) {
            return paths.size() == 1 && IsFirmwarePackage(paths[0]);
        },
        [this](const std::vector<std::string>& paths) {
            packagePath_->setText(QString::fromStdString(paths[0]));
        });
    DeviceBlockReset(bench_.deviceBlock);
}

void CDevicePage::InitialUpdate() {
    if (!pollTimer_.isActive()) {
        pollTimer_.start(CardPollIntervalMs(), this);
        FillDriveList();
        packagePath_->setText(
            QString::fromLocal8Bit(services()
                                       .settings
                                       ->ReadString(kFirmwarePackage.section,
                                                    kFirmwarePackage.entry, kFirmwarePackageDefault)
                                       .c_str()));
    }
    FillInformation();
}

void CDevicePage::FillInformation() {
    for (int i = 0; i < 6; ++i)
        info_[i]->setText(QString::fromLatin1(bench_.summary.Slot(i).c_str()));
}

void CDevicePage::FillDriveList() {
    filling_ = true;
    driveList_->clear();
    DriveList list = bench_.drive.ReloadList();
    // The letter, and beside it what the drive is and whether it takes no writes; the letter
    // alone is what gets chosen.
    for (size_t i = 0; i < list.entries.size(); ++i) {
        QString letter = QString::fromStdString(list.entries[i]);
        QString what = QString::fromLocal8Bit(list.descriptions[i].c_str());
        if (services().drives->IsWriteProtected(list.entries[i][0]))
            what += what.isEmpty() ? "write-protected" : ", write-protected";
        QString entry = what.isEmpty() ? letter : letter + "  " + what;
        driveList_->addItem(entry, letter);
        driveList_->setItemData(driveList_->count() - 1, entry, Qt::ToolTipRole);
    }
    // The open list is as wide as its longest entry, so that ", write-protected" shows; the
    // closed box tells the whole entry on hovering and to a screen reader.
    driveList_->setCurrentIndex(list.selected);
    driveList_->setToolTip(driveList_->currentText());
    driveList_->setAccessibleDescription(driveList_->currentText());
    filling_ = false;
    EnableEject();
}

void CDevicePage::EnableEject() {
    const std::string& drive = bench_.drive.SelectedDrive();
    eject_->setEnabled(!drive.empty() && services().drives->CanEject(drive[0]));
}

void CDevicePage::OnSelectionChanged(int index) {
    if (filling_ || index < 0) return;
    driveList_->setToolTip(driveList_->currentText());
    driveList_->setAccessibleDescription(driveList_->currentText());
    std::string drive = driveList_->itemData(index).toString().toStdString();
    if (!services().drives->RootOf(drive[0]).empty()) {
        Chosen(drive);
        return;
    }
    // A card the desktop knows but nobody mounted is mounted when it is chosen: by the disk
    // service, which may take its time (or ask for a password), so as a job.
    Drives::Mounting mount = services().drives->MountingOf(drive[0]);
    auto mounted = std::make_shared<bool>(false);
    QPointer<CDevicePage> page(this);
    RunJob(
        bench_.work,
        [mount, mounted](Prompt& prompt) {
            std::string root, error;
            *mounted = mount(root, error);
            if (!*mounted) prompt.Show("The SD card could not be mounted:\n" + error);
        },
        UserPrompt(), "Mounting the SD card...",
        [page, drive, mounted] {
            if (!page) return;
            if (*mounted)
                page->Chosen(drive);
            else
                page->FillDriveList();  // the choice goes back to what was selected
        });
}

void CDevicePage::Chosen(const std::string& drive) {
    bench_.drive.Choose(drive);
    FillDriveList();  // the entry says what the card is, mounted
    EnableEject();
}

void CDevicePage::DrivesChanged() {
    if (bench_.work.Running()) return;  // the job's end brings its own news
    ApplyPoll(PollCardApart(bench_, InformationFiller()));
}

std::function<void()> CDevicePage::InformationFiller() {
    QPointer<CDevicePage> page(this);
    return [page] {
        if (page) page->FillInformation();
    };
}

void CDevicePage::ApplyPoll(unsigned flags) {
    if (flags & PollDriveRestored) FillDriveList();
    if (flags & PollDriveLost) {
        filling_ = true;
        driveList_->setCurrentIndex(-1);
        filling_ = false;
    }
    // Every poll: a card becomes one to eject also when the disk service comes to know it.
    EnableEject();
}

void CDevicePage::timerEvent(QTimerEvent* event) {
    // A job may be working on the card meanwhile; the poll waits for the next second.
    if (event->timerId() != pollTimer_.timerId() || bench_.work.Running()) return;
    ApplyPoll(PollCardApart(bench_, InformationFiller()));
}

void CDevicePage::OnEject() {
    const std::string drive = bench_.drive.SelectedDrive();
    if (drive.empty()) return;
    Drives::Ejecting eject = services().drives->EjectingOf(drive[0]);
    if (!eject) {
        UserPrompt().Show(
            "The SD card could not be ejected:\nthe drive is not one the disk service knows");
        return;
    }
    // Every write of the program is on the card when it says so; the unmount flushes the rest.
    // The disk service may take its time: the eject is a job, and its message comes when the
    // eject has ended.
    auto ejected = std::make_shared<bool>(false);
    QPointer<CDevicePage> page(this);
    RunJob(
        bench_.work,
        [eject, ejected](Prompt& prompt) {
            std::string error;
            *ejected = eject(error);
            if (!*ejected) prompt.Show("The SD card could not be ejected:\n" + error);
        },
        UserPrompt(), "Ejecting the SD card...",
        [page, ejected] {
            if (!page || !*ejected) return;
            // Gone, as if pulled: the poll deselects it and empties the information.
            page->FillDriveList();
            page->ApplyPoll(PollCardApart(page->bench_, page->InformationFiller()));
            UserPrompt().Show("The SD card can now be removed.");
        });
}

void CDevicePage::OnBrowse() {
    std::string text = packagePath_->text().toLocal8Bit().toStdString();
    if (!text.empty() && (text.back() == '\\' || text.back() == '/')) text += "*.zip";
    auto chosen =
        services().dialogs->OpenOne({"Firmware files (*.zip)|*.zip||", "zip", text, "Firmware"});
    if (chosen) packagePath_->setText(QString::fromLocal8Bit(chosen->c_str()));
}

void CDevicePage::OnStoreOnCard() {
    std::string path = packagePath_->text().toLocal8Bit().toStdString();
    services().settings->WriteString(kFirmwarePackage.section, kFirmwarePackage.entry, path);
    std::string root =
        driveList_->currentIndex() < 0 ? "" : driveList_->currentData().toString().toStdString();
    RunJob(
        bench_.work, [path, root](Prompt& prompt) { StoreFirmwarePackage(path, root, prompt); },
        UserPrompt());
}
