#pragma once
#include <QBasicTimer>

#include "app/page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The "Parameter" tab: water totals, the parameter set and the weekly working times, stored on
// the card as velparam.dat or on the PC as .par files.
class CParameterPage : public CPage {
    Q_OBJECT
public:
    explicit CParameterPage(QWidget* parent);
    void InitialUpdate() override { Exchange(false); }
    bool SaveAndValidate() override { return Exchange(true); }

    // Moves the parameter set into the fields (reading == false) or the fields into the set,
    // validating (reading == true). The first failure shows its message and ends it.
    bool Exchange(bool reading);

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ExchangeInt(bool reading, int id, int32_t& value, int low, int high);
    void ExchangeList(bool reading, int id, int32_t& value);
    bool ExchangeWorkingTime(bool reading, int index);
    void ApplyContinuousBox();
    void OnStoreOnCard();
    void OnSaveToPc();
    void OnLoadFromCard();
    void OnLoadFromPc();
    void OnCheckFactorySettings();

    QCheckBox* continuous_;
    QLineEdit* times_[14];
    QBasicTimer pollTimer_;
    bool exchanging_ = false;
};
