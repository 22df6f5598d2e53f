#pragma once
#include <QBasicTimer>

#include "ui/page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct Workbench;

// The "Parameter" tab: water totals, the parameter set and the weekly working times, stored on
// the card as velparam.dat or on the PC as .par files.
class CParameterPage : public CPage {
    Q_OBJECT
public:
    CParameterPage(QWidget* parent, Workbench& bench);
    void InitialUpdate() override;
    bool SaveAndValidate() override { return Take(); }

    // Fills every field from the parameter set and the summary; then reports the first working
    // time that does not parse, with the focus on its field. False when one did not.
    bool Show();
    // Reads the fields into the parameter set, validating in the fields' order; the first
    // failure shows its message, puts the focus on its field and ends it.
    bool Take();

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowInt(int id, int32_t value);
    void ShowList(int id, int32_t value);
    int ShowWorkingTime(int index);
    bool TakeInt(int id, int32_t& value, int low, int high);
    int32_t TakeList(int id);
    bool TakeWorkingTime(int index);
    void ReportWorkingTimeError(int index, int error);
    void ApplyContinuousBox();
    void OnStoreOnCard();
    void OnSaveToPc();
    void OnLoadFromCard();
    void OnLoadFromPc();
    void OnCheckFactorySettings();
    bool NoDriveSelected();

    Workbench& bench_;
    QCheckBox* continuous_;
    QLineEdit* times_[14];
    QBasicTimer pollTimer_;
    bool taking_ = false;
};
