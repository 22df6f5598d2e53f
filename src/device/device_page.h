#pragma once
#include <QBasicTimer>

#include "ui/page.h"

class CDropList;
class QLabel;
class QLineEdit;
struct Workbench;

// The "Device" tab: the card's drive, what its device.dat says, and the firmware package.
class CDevicePage : public CPage {
    Q_OBJECT
public:
    CDevicePage(QWidget* parent, Workbench& bench);
    void InitialUpdate() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void FillDriveList();
    void FillInformation();
    void OnSelectionChanged(int index);
    void OnBrowse();
    void OnStoreOnCard();

    Workbench& bench_;
    CDropList* driveList_;
    QLineEdit* packagePath_;
    QLabel* info_[6];
    QBasicTimer pollTimer_;
    bool filling_ = false;
};
