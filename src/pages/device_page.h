#pragma once
#include <QBasicTimer>

#include "ui/page.h"

class CDropList;
class QLabel;
class QLineEdit;
class QPushButton;
struct Workbench;

// The "Device" tab: the card's drive, what its device.dat says, and the firmware package.
class CDevicePage : public CPage {
    Q_OBJECT
public:
    CDevicePage(QWidget* parent, Workbench& bench);
    void InitialUpdate() override;
    void DrivesChanged() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void FillDriveList();
    void FillInformation();
    void OnSelectionChanged(int index);
    // The drive chosen, once it is ready: the list, the information and Eject follow.
    void Chosen(const std::string& drive);
    // Follows the drive poll: the list and the information as the flags say.
    void ApplyPoll(unsigned flags);
    // Fills the information when the poll's read of the device data has come.
    std::function<void()> InformationFiller();
    void EnableEject();
    void OnEject();
    void OnBrowse();
    void OnStoreOnCard();

    Workbench& bench_;
    CDropList* driveList_;
    QPushButton* eject_;
    QLineEdit* packagePath_;
    QLabel* info_[6];
    QBasicTimer pollTimer_;
    bool filling_ = false;
};
