/*
 * Keeps the shared parameter set and the page's widgets in step, and hands the set to the file and
 * factory-default functions. Exchange is the centre: handlers that store call it with true first
 * and write only if it succeeds, those that load call it with false afterwards to show the new
 * set. It also runs when a time field loses focus. A successful Exchange starts the timer that
 * polls the card drive.
 */
#include "params/parameter_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

#include "app/dialog_builder.h"
#include "app/drive_tracking.h"
#include "app/page_exchange.h"
#include "device/device_summary.h"
#include "params/factory_defaults.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "resources/dialog_tables.h"

namespace {

constexpr int kFirstTimeField = 1278;
const char* kFilter = "Parameter files|*.par|All files|*.*||";

QFont& SmallLabelFont() {
    // Built on the first call, not at program start, because a QFont needs the application object
    // to exist.
    static QFont font = [] {
        QFont f("Arial");
        f.setPixelSize(12);
        return f;
    }();
    return font;
}

// True means stop: the message has already been shown, so callers only return.
bool NoDriveSelected() {
    if (!SelectedDrive().empty()) return false;
    ShowMessage("SD card not inserted or no drive selected");
    return true;
}

}  // namespace

CParameterPage::CParameterPage(QWidget* parent) : CPage(parent) {
    BuildDialog(this, ParameterPageDialog());
    continuous_ = Control<QCheckBox>(this, 1296);
    for (int i = 0; i < 14; ++i) {
        times_[i] = Control<QLineEdit>(this, kFirstTimeField + i);
        times_[i]->installEventFilter(this);
    }
    for (int id : {1266, 1267, 1268, 1269, 1376, 1377})
        Control<QLineEdit>(this, id)->setStyleSheet("color: rgb(231, 124, 39);");
    for (QLineEdit* t : times_) t->setStyleSheet("color: rgb(231, 124, 39);");
    for (int id : {1328, 1329, 1330, 1331, 1332})
        Control<QLabel>(this, id)->setStyleSheet("color: rgb(112, 48, 160);");
    for (int id : {1301, 1302, 1303, 1321}) Control<QLabel>(this, id)->setFont(SmallLabelFont());

    connect(continuous_, &QCheckBox::clicked, this, &CParameterPage::ApplyContinuousBox);
    connect(Control<QPushButton>(this, 1312), &QPushButton::clicked, this, &CParameterPage::OnStoreOnCard);
    connect(Control<QPushButton>(this, 1313), &QPushButton::clicked, this, &CParameterPage::OnSaveToPc);
    connect(Control<QPushButton>(this, 1314), &QPushButton::clicked, this, &CParameterPage::OnLoadFromPc);
    connect(Control<QPushButton>(this, 1315), &QPushButton::clicked, this, &CParameterPage::OnLoadFromCard);
    connect(Control<QPushButton>(this, 1311), &QPushButton::clicked, this,
            &CParameterPage::OnCheckFactorySettings);

    // A new set has every number 0, so a cold water temperature of 0 is taken as a set not filled
    // yet. Any other value keeps the set as it is.
    if (SharedParameterSet().fields.CwTemp == 0) SetInternalDefaults();
}

bool CParameterPage::ExchangeInt(bool reading, int id, int32_t& value, int low, int high) {
    QLineEdit* field = Control<QLineEdit>(this, id);
    if (!reading) {
        field->setText(QString::number(value));
        return true;
    }
    int read = 0;
    if (!ExchangeIntFromField(field, read)) return false;
    // Stored before the range check: 120 against a limit of 100 is refused, yet stays in the set
    // until something replaces it.
    value = read;
    return CheckIntRange(field, value, low, high);
}

void CParameterPage::ExchangeList(bool reading, int id, int32_t& value) {
    QComboBox* list = Control<QComboBox>(this, id);
    if (reading) {
        value = list->currentIndex();
    } else {
        // A value outside the list, say 7 in a list of 3, shows as no selection; reading the page
        // back then stores -1.
        list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
        if (list->currentIndex() < 0) list->setEditText("");
    }
}

bool CParameterPage::ExchangeWorkingTime(bool reading, int index) {
    ParameterSet& p = SharedParameterSet();
    std::string& text = p.workingTimeTexts[index];
    if (reading)
        text = times_[index]->text().toLocal8Bit().toStdString();
    else
        times_[index]->setText(QString::fromLocal8Bit(text.c_str()));
    std::string normalised;
    int32_t(&pair)[2] = p.fields.workingTimes[index];
    // Parsed in both directions: the built-in defaults set only the texts, so filling the fields
    // is what brings the number pairs in step with them.
    int error = ParseWorkingTime(text, pair[0], pair[1], normalised);
    if (error) {
        ShowMessage(WorkingTimeErrorText(pair[0], pair[1], error));
        times_[index]->setFocus();
        return false;
    }
    // An entry such as "6" becomes "06:00" in both the set and the field.
    if (normalised != text) {
        text = normalised;
        times_[index]->setText(QString::fromStdString(text));
    }
    return true;
}

bool CParameterPage::Exchange(bool reading) {
    // A message box shown during an exchange takes the focus from a time field, which would
    // otherwise start a second exchange inside the first.
    if (exchanging_) return false;
    exchanging_ = true;
    ParameterSet& p = SharedParameterSet();
    ParameterFields& f = p.fields;
    // The chain stops at the first refused field: those before it are already in the set, those
    // after it keep their old values. Filling cannot fail here, only at the working times.
    bool ok = ExchangeInt(reading, 1266, f.CwTemp, 0, 100) &&
              ExchangeInt(reading, 1268, f.HwTemp, 0, 100) &&
              ExchangeInt(reading, 1267, f.HwPreTemp, 0, 100) &&
              ExchangeInt(reading, 1269, f.Portion, 0, 1500) &&
              ExchangeInt(reading, 1376, p.extra.ExtraHotTemp, 0, 95) &&
              ExchangeInt(reading, 1377, p.extra.EcoModeDelay, 0, 250);
    if (ok) {
        ExchangeList(reading, 1370, f.ExtraHot);
        ExchangeList(reading, 1371, f.EcoMode);
        ExchangeList(reading, 1372, f.Co2Cust);
        ExchangeList(reading, 1373, f.PortionCust);
        ExchangeList(reading, 1374, f.TouchTones);
        ExchangeList(reading, 1190, f.Language);
        if (reading) {
            // The flag is the reverse of the box: ticked gives 0. When filling, any nonzero flag
            // is brought to 1.
            f.WorkingTimer = continuous_->isChecked() ? 0 : 1;
        } else {
            continuous_->setChecked(f.WorkingTimer == 0);
            if (f.WorkingTimer != 0) f.WorkingTimer = 1;
        }
        for (int i = 0; ok && i < WORKING_TIME_COUNT; ++i) ok = ExchangeWorkingTime(reading, i);
    }
    if (ok) {
        if (!pollTimer_.isActive()) pollTimer_.start(1000, this);
        if (!reading) {
            const std::pair<int, int> totals[] = {{1328, 6}, {1329, 7}, {1330, 8}, {1331, 9},
                                                  {1332, 5}, {1333, 10}};
            for (auto [id, slot] : totals)
                Control<QLabel>(this, id)->setText(QString::fromLatin1(SummarySlot(slot).c_str()));
            // Setting the box from code emits no clicked signal, so the time fields must be
            // enabled or disabled here.
            ApplyContinuousBox();
        }
    }
    exchanging_ = false;
    return ok;
}

void CParameterPage::ApplyContinuousBox() {
    for (QLineEdit* t : times_) t->setEnabled(!continuous_->isChecked());
}

bool CParameterPage::eventFilter(QObject* watched, QEvent* event) {
    // Leaving one time field validates and takes over the whole page, not just that field.
    if (event->type() == QEvent::FocusOut && !exchanging_ && isVisible()) {
        for (QLineEdit* t : times_)
            if (watched == t) Exchange(true);
    }
    return CPage::eventFilter(watched, event);
}

void CParameterPage::timerEvent(QTimerEvent* event) {
    if (event->timerId() == pollTimer_.timerId()) PollCardDrive();
}

void CParameterPage::OnStoreOnCard() {
    // The drive is checked first, so with none selected no field is validated or taken over.
    if (NoDriveSelected() || !Exchange(true)) return;
    if (StoreParameters(SelectedDrive() + "\\velparam.dat") != 0)
        ShowMessage("Could not write to SD card!");
    else
        ShowMessage("Parameters written successfully");
}

void CParameterPage::OnSaveToPc() {
    if (!Exchange(true)) return;
    auto path = services().dialogs->Save({kFilter, "par", ""});
    if (path && StoreParameters(*path) != 0) ShowMessage("Could not write to file!");
}

void CParameterPage::OnLoadFromCard() {
    if (NoDriveSelected()) return;
    // After a failed load the fields keep what they showed.
    if (LoadParameters(SelectedDrive() + "\\velparam.dat")) Exchange(false);
}

void CParameterPage::OnLoadFromPc() {
    auto path = services().dialogs->OpenOne({kFilter, "par", ""});
    if (path && LoadParameters(*path)) Exchange(false);
}

void CParameterPage::OnCheckFactorySettings() {
    CheckFactorySettings([this] { Exchange(false); });
}
