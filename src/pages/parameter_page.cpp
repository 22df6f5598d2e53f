/*
 * Moves settings between the parameter set in the workbench and the controls of a tab, and from
 * there to and from card or PC files. Show fills the controls from the set and Take reads them
 * back, so storing and saving run Take first, while a successful load ends in Show. PC files are
 * handled directly on the window's thread. Card transfers and the defaults download run as jobs on
 * copies, which reach the workbench only back on the window's thread. Leaving a working-time field
 * also runs Take, and taking_ keeps that from nesting.
 */
#include "pages/parameter_page.h"

#include <QPointer>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

#include "pages/card_poll_apart.h"
#include "params/factory_defaults.h"
#include "params/parameter_files.h"
#include "platform/file_dialogs.h"
#include "platform/long_work.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "resources/dialog_tables.h"
#include "ui/dialog_builder.h"
#include "ui/job_runner.h"
#include "ui/page_exchange.h"
#include "workbench/workbench.h"

namespace {

constexpr int kFirstTimeField = ParameterIds::FirstWorkingTime;
const char* kFilter = "Parameter files|*.par|All files|*.*||";
// Values in orange; a disabled field (the times under "24h") greyed on grey, so it looks disabled.
const char* kValueStyle =
    "QLineEdit { color: rgb(231, 124, 39); }"
    "QLineEdit:disabled { color: rgb(150, 150, 150); background: rgb(235, 235, 235); }";

QFont& SmallLabelFont() {
    static QFont font = [] {
        QFont f("Arial");
        f.setPixelSize(12);
        return f;
    }();
    return font;
}

}  // namespace

CParameterPage::CParameterPage(QWidget* parent, Workbench& bench) : CPage(parent), bench_(bench) {
    BuildDialog(this, ParameterPageDialog());
    continuous_ = Control<QCheckBox>(this, ParameterIds::Continuous);
    for (int i = 0; i < 14; ++i) {
        times_[i] = Control<QLineEdit>(this, kFirstTimeField + i);
        times_[i]->installEventFilter(this);
    }
    for (int id : {ParameterIds::ColdTemp, ParameterIds::PreheatTemp, ParameterIds::HotTemp,
                   ParameterIds::MaxOutput, ParameterIds::ExtraHotTemp, ParameterIds::EcoModeDelay})
        Control<QLineEdit>(this, id)->setStyleSheet(kValueStyle);
    for (QLineEdit* t : times_) t->setStyleSheet(kValueStyle);
    for (int id : {ParameterIds::AmbientTotal, ParameterIds::ChilledTotal,
                   ParameterIds::SparklingTotal, ParameterIds::HotTotal, ParameterIds::SumTotal})
        Control<QLabel>(this, id)->setStyleSheet("color: rgb(112, 48, 160);");
    for (int id : {ParameterIds::SmallCold, ParameterIds::SmallHot, ParameterIds::SmallPreheat,
                   ParameterIds::SmallExtraHot})
        Control<QLabel>(this, id)->setFont(SmallLabelFont());

    // clicked is not emitted by setChecked, so Show has to call ApplyContinuousBox itself.
    connect(continuous_, &QCheckBox::clicked, this, &CParameterPage::ApplyContinuousBox);
    connect(Control<QPushButton>(this, ParameterIds::StoreOnCard), &QPushButton::clicked, this,
            &CParameterPage::OnStoreOnCard);
    connect(Control<QPushButton>(this, ParameterIds::SaveToPc), &QPushButton::clicked, this,
            &CParameterPage::OnSaveToPc);
    connect(Control<QPushButton>(this, ParameterIds::LoadFromPc), &QPushButton::clicked, this,
            &CParameterPage::OnLoadFromPc);
    connect(Control<QPushButton>(this, ParameterIds::LoadFromCard), &QPushButton::clicked, this,
            &CParameterPage::OnLoadFromCard);
    connect(Control<QPushButton>(this, ParameterIds::CheckFactorySettings), &QPushButton::clicked,
            this, &CParameterPage::OnCheckFactorySettings);

    // The flag lives in the workbench, not in the page, so a page built later in the same run
    // keeps the parameters already edited or loaded.
    if (!bench_.parameterDefaultsSet) {
        SetInternalDefaults(bench_.parameters);
        bench_.parameterDefaultsSet = true;
    }
}

void CParameterPage::InitialUpdate() {
    // The card poll runs for the life of the page, whatever the first filling finds.
    if (!pollTimer_.isActive()) pollTimer_.start(CardPollIntervalMs(), this);
    Show();
}

// The integer fields in the order they are read, with their ranges (from the set's own).
struct IntField {
    int id;
    // Refers into the parameter set itself, so a list of these must not outlive the set; Show and
    // Take each build a fresh one.
    int32_t& value;
    int low, high;
};

// Pairs the control ids with RangedValues by position, so the two orders must agree, and
// RangedValues may return at most as many values as there are ids, since the loop counts the
// values. Take validates in this order too, so it decides which error is reported first.
static std::vector<IntField> IntFields(ParameterSet& p) {
    const int ids[] = {ParameterIds::ColdTemp,     ParameterIds::HotTemp,
                       ParameterIds::PreheatTemp,  ParameterIds::MaxOutput,
                       ParameterIds::ExtraHotTemp, ParameterIds::EcoModeDelay};
    std::vector<IntField> fields;
    std::vector<RangedValue> values = RangedValues(p);
    for (size_t i = 0; i < values.size(); ++i)
        fields.push_back({ids[i], *values[i].value, values[i].low, values[i].high});
    return fields;
}

// The stored number is the position of the chosen entry in its list, so reordering a combo box's
// entries changes the meaning of stored values.
static std::vector<std::pair<int, int32_t*>> ListFields(ParameterFields& f) {
    return {{ParameterIds::ExtraHot, &f.ExtraHot},
            {ParameterIds::EcoMode, &f.EcoMode},
            {ParameterIds::Co2Customizing, &f.Co2Cust},
            {ParameterIds::PortionCustomizing, &f.PortionCust},
            {ParameterIds::TouchTones, &f.TouchTones},
            {ParameterIds::Language, &f.Language}};
}

bool CParameterPage::Show() {
    ParameterSet& p = bench_.parameters;
    for (const IntField& field : IntFields(p)) ShowInt(field.id, field.value);
    for (auto [id, value] : ListFields(p.fields)) ShowList(id, *value);
    // WorkingTimer 0 means continuous operation, which ticks the box. Another value, say 5, is
    // brought to 1 in the set, the value Take writes for an unticked box.
    continuous_->setChecked(p.fields.WorkingTimer == 0);
    if (p.fields.WorkingTimer != 0) p.fields.WorkingTimer = 1;
    int firstBad = -1, firstError = 0;
    for (int i = 0; i < WORKING_TIME_COUNT; ++i) {
        int error = ShowWorkingTime(i);
        if (error && firstBad < 0) {
            firstBad = i;
            firstError = error;
        }
    }
    const std::pair<int, int> totals[] = {
        {ParameterIds::AmbientTotal, 6},   {ParameterIds::ChilledTotal, 7},
        {ParameterIds::SparklingTotal, 8}, {ParameterIds::HotTotal, 9},
        {ParameterIds::SumTotal, 5},       {ParameterIds::OperatingTime, 10}};
    for (auto [id, slot] : totals)
        Control<QLabel>(this, id)->setText(QString::fromLatin1(bench_.summary.Slot(slot).c_str()));
    // Comes before the error report, so the fields are enabled or greyed by the box before the
    // focus is set on one of them.
    ApplyContinuousBox();
    if (firstBad < 0) return true;
    ReportWorkingTimeError(firstBad, firstError);
    return false;
}

bool CParameterPage::Take() {
    // Guards against a nested run, as the messages and focus changes made below can raise further
    // events while the set is half read. The inner call returns false, so its caller stops too.
    if (taking_) return false;
    taking_ = true;
    ParameterSet& p = bench_.parameters;
    bool ok = true;
    // After the first failure the remaining fields are passed over. Values taken before it stay in
    // the set, while the refused number keeps its old value.
    for (const IntField& field : IntFields(p))
        if (ok) ok = TakeInt(field.id, field.value, field.low, field.high);
    if (ok) {
        for (auto [id, value] : ListFields(p.fields)) *value = TakeList(id);
        p.fields.WorkingTimer = continuous_->isChecked() ? 0 : 1;
        for (int i = 0; ok && i < WORKING_TIME_COUNT; ++i) ok = TakeWorkingTime(i);
    }
    taking_ = false;
    return ok;
}

void CParameterPage::ShowInt(int id, int32_t value) {
    Control<QLineEdit>(this, id)->setText(QString::number(value));
}

void CParameterPage::ShowList(int id, int32_t value) {
    QComboBox* list = Control<QComboBox>(this, id);
    // A value that names no entry clears the selection: in a list of three, 0 to 2 select an
    // entry, 3 or -1 none.
    list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}

// Puts the working time's text into its field, normalised when it parses; returns the parse
// error, 0 when it parsed.
int CParameterPage::ShowWorkingTime(int index) {
    ParameterSet& p = bench_.parameters;
    std::string& text = p.workingTimeTexts[index];
    std::string normalised;
    // A reference to the set's own pair, so the numbers ParseWorkingTime puts out land in the set
    // directly, and ReportWorkingTimeError can read them there.
    int32_t(&pair)[2] = p.fields.workingTimes[index];
    int error = ParseWorkingTime(text, pair[0], pair[1], normalised);
    if (!error) text = normalised;
    times_[index]->setText(QString::fromLocal8Bit(text.c_str()));
    return error;
}

bool CParameterPage::TakeInt(int id, int32_t& value, int low, int high) {
    QLineEdit* field = Control<QLineEdit>(this, id);
    long long read = 0;
    // The range is checked only once a number was read. Both checks come before the assignment, so
    // a refused entry leaves value alone, and the cast cannot cut anything because low and high
    // are ints.
    if (!ExchangeIntFromField(field, read) || !CheckIntRange(field, read, low, high)) return false;
    value = static_cast<int32_t>(read);
    return true;
}

int32_t CParameterPage::TakeList(int id) { return Control<QComboBox>(this, id)->currentIndex(); }

bool CParameterPage::TakeWorkingTime(int index) {
    ParameterSet& p = bench_.parameters;
    std::string& text = p.workingTimeTexts[index];
    // The typed text goes into the set before it is parsed, so a refused one stays there as typed.
    // Local 8-bit is also the encoding in which ShowWorkingTime reads it back.
    text = times_[index]->text().toLocal8Bit().toStdString();
    std::string normalised;
    int32_t(&pair)[2] = p.fields.workingTimes[index];
    int error = ParseWorkingTime(text, pair[0], pair[1], normalised);
    if (error) {
        ReportWorkingTimeError(index, error);
        return false;
    }
    if (normalised != text) {
        text = normalised;
        times_[index]->setText(QString::fromStdString(text));
    }
    return true;
}

// Expects the pair as the failed parse left it, since the message is made from it. The focus is
// set after the message has been shown, so it ends up on the faulty field.
void CParameterPage::ReportWorkingTimeError(int index, int error) {
    const int32_t(&pair)[2] = bench_.parameters.fields.workingTimes[index];
    UserPrompt().Show(WorkingTimeErrorText(pair[0], pair[1], error));
    times_[index]->setFocus();
}

// Only greys the fields: their texts stay, and Take still parses them when the box is ticked.
void CParameterPage::ApplyContinuousBox() {
    for (QLineEdit* t : times_) t->setEnabled(!continuous_->isChecked());
}

bool CParameterPage::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a working-time field for another control reads the fields. Its context menu, or
    // the window losing the focus (another program, the window closing), is no leaving.
    if (event->type() == QEvent::FocusOut && !taking_ && isVisible()) {
        Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        bool left = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        for (QLineEdit* t : times_)
            if (watched == t && left) Take();
    }
    return CPage::eventFilter(watched, event);
}

void CParameterPage::timerEvent(QTimerEvent* event) {
    // A job may be working on the block meanwhile; the poll waits for the next second.
    if (event->timerId() == pollTimer_.timerId() && !bench_.work.Running()) PollCardApart(bench_);
}

bool CParameterPage::NoDriveSelected() {
    if (!bench_.drive.SelectedDrive().empty()) return false;
    UserPrompt().Show("SD card not inserted or no drive selected");
    return true;
}

void CParameterPage::OnStoreOnCard() {
    if (NoDriveSelected() || !Take()) return;
    // Read here, so the job does not touch the drive selection while the user may change it.
    std::string card = bench_.drive.SelectedDrive();
    // The job stores a copy of the parameters; the block it wrote (with the card's own identity
    // and counter records) becomes the workbench's on the window's thread.
    auto block = std::make_shared<DeviceBlock>(bench_.deviceBlock);
    auto stored = std::make_shared<bool>(false);
    ParameterSet parameters = bench_.parameters;
    Workbench& bench = bench_;
    RunJob(
        bench_.work,
        [block, stored, parameters, card](Prompt& prompt) {
            *stored = StoreParametersOnCard(*block, parameters, card, prompt).Stored();
        },
        UserPrompt(), "Storing parameters on the SD card...",
        [&bench, block, stored] {
            if (*stored) bench.deviceBlock = *block;
        });
}

void CParameterPage::OnSaveToPc() {
    if (!Take()) return;
    auto path = services().dialogs->Save({kFilter, "par", "", "Parameters"});
    if (path && StoreParameters(bench_.deviceBlock, bench_.parameters, *path) != 0)
        UserPrompt().Show("Could not write to file!");
}

void CParameterPage::OnLoadFromCard() {
    if (NoDriveSelected()) return;
    std::string path = bench_.drive.SelectedDrive() + "\\velparam.dat";
    // The job reads into a load of its own; the workbench takes it on the window's thread.
    struct Load {
        bool loaded = false;
        DeviceBlock block;
        ParameterSet parameters;
        DeviceSummary summary;
    };
    auto load = std::make_shared<Load>();
    // Starts from the workbench's values: the whole load is taken back below, so whatever
    // LoadParameters does not set keeps its present value.
    load->block = bench_.deviceBlock;
    load->parameters = bench_.parameters;
    load->summary = bench_.summary;
    Workbench& bench = bench_;
    // Becomes null if the page is destroyed while the job runs; the workbench is held by plain
    // reference and must outlive the job.
    QPointer<CParameterPage> page(this);
    RunJob(
        bench_.work,
        [load, path](Prompt& prompt) {
            load->loaded =
                LoadParameters(load->block, load->parameters, load->summary, path, prompt);
        },
        UserPrompt(), "Loading parameters from the SD card...",
        [&bench, page, load] {
            // Taken whatever the load said, as a load in place would leave them: a block without
            // parameters is still the card's block (its other records go with the next store).
            bench.deviceBlock = load->block;
            bench.parameters = load->parameters;
            bench.summary = load->summary;
            if (load->loaded && page) page->Show();
        });
}

void CParameterPage::OnLoadFromPc() {
    auto path = services().dialogs->OpenOne({kFilter, "par", "", "Parameters"});
    if (path &&
        LoadParameters(bench_.deviceBlock, bench_.parameters, bench_.summary, *path, UserPrompt()))
        Show();
}

void CParameterPage::OnCheckFactorySettings() {
    // The download runs apart from the window; the fields are filled on the window's thread.
    // The job fills a copy; the workbench takes it on the window's thread when the fields are
    // filled.
    QPointer<CParameterPage> page(this);
    Workbench& bench = bench_;
    // Copied on the window's thread, so the job never reads the workbench's set while the user
    // edits it.
    ParameterSet start = bench_.parameters;
    RunJob(
        bench_.work,
        [&bench, start, page, now = services().nowSeconds](Prompt& prompt) {
            ParameterSet parameters = start;
            CheckFactorySettings(
                parameters, prompt,
                [&] {
                    // The inner function refers to the job's local parameters, so OnWindowThread
                    // has to finish it before returning. The workbench is updated even when the
                    // page is gone.
                    OnWindowThread([&] {
                        bench.parameters = parameters;
                        if (page) page->Show();
                    });
                },
                now);
        },
        UserPrompt(), "Downloading defaults...");
}
