/*
 * Runs a batch that writes a chosen set to the cards or only checks them, and shows a table row
 * for each card. Writing first prepares the set in a job; both ways then ask the user and reach
 * StartBatch, which makes the CardBatch. A timer calls Step while the batch runs, and the batch
 * reports through CardAdded, CardChanged, CardMessage and CardEnded. Row i of the table stands for
 * line i of the batch. A batch at rest outlives the page, so a new page attaches to it and shows
 * its lines again.
 */
#include "pages/cards_page.h"

#include <QPointer>

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimerEvent>
#include <filesystem>

#include "batch/batch_texts.h"
#include "batch/card_record.h"
#include "batch/card_set.h"
#include "platform/drives.h"
#include "platform/file_dialogs.h"
#include "platform/long_work.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "resources/dialog_tables.h"
#include "slideshow/picture_import.h"
#include "ui/dialog_builder.h"
#include "ui/job_runner.h"
#include "ui/safe_focus.h"
#include "ui/speed_chart.h"
#include "ui/table_cells.h"
#include "workbench/workbench.h"

namespace {

constexpr int kStepMs = 100;
const char* const kPathSeparator = "; ";

// A path for the file system: blanks around it are dropped and it is in the local 8-bit encoding.
// Kept below leaves the text as typed, in UTF-8, because it goes back into a field.
std::string Native(const QLineEdit* field) {
    return field->text().trimmed().toLocal8Bit().toStdString();
}

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// A field's text as the workbench keeps it, and back.
std::string Kept(const QLineEdit* field) { return field->text().toStdString(); }
QString Shown(const std::string& kept) { return QString::fromStdString(kept); }

// Blank parts are skipped, so "a.bmp; ;b.bmp;" gives the two paths a.bmp and b.bmp.
std::vector<std::string> SlideshowPaths(const QLineEdit* field) {
    std::vector<std::string> paths;
    for (const QString& part : field->text().split(';', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) paths.push_back(part.trimmed().toLocal8Bit().toStdString());
    return paths;
}

void Browse(QLineEdit* field, const char* filter, const char* extension, const char* folder) {
    auto chosen = services().dialogs->OpenOne({filter, extension, Native(field), folder});
    if (chosen) field->setText(Local(*chosen));
}

}  // namespace

CCardsPage::CCardsPage(QWidget* parent, Workbench& bench)
    : CPage(parent), bench_(bench), prepared_(bench.cardBatchSet), batch_(bench.cardBatch) {
    // Must come first: it makes the controls that the Control calls below look up by id.
    BuildDialog(this, CardsPageDialog());
    firmware_ = Control<QLineEdit>(this, CardsIds::FirmwarePath);
    parameters_ = Control<QLineEdit>(this, CardsIds::ParametersPath);
    slideshow_ = Control<QLineEdit>(this, CardsIds::SlideshowPaths);
    labels_ = Control<QLineEdit>(this, CardsIds::LabelsPath);
    write_ = Control<QPushButton>(this, CardsIds::WriteEveryCard);
    check_ = Control<QPushButton>(this, CardsIds::CheckEveryCard);
    checkFirst_ = Control<QCheckBox>(this, CardsIds::CheckBeforeWriting);
    chart_ = Control<CSpeedChart>(this, CardsIds::PaceChart);
    retry_ = Control<QPushButton>(this, CardsIds::RetryFailed);
    stop_ = Control<QPushButton>(this, CardsIds::Stop);
    table_ = Control<QTableWidget>(this, CardsIds::CardTable);
    status_ = Control<QLabel>(this, CardsIds::Status);
    auto on = [this](int id, void (CCardsPage::*handler)()) {
        connect(Control<QPushButton>(this, id), &QPushButton::clicked, this, handler);
    };
    on(CardsIds::BrowseFirmware, &CCardsPage::OnBrowseFirmware);
    on(CardsIds::BrowseParameters, &CCardsPage::OnBrowseParameters);
    on(CardsIds::BrowseSlideshow, &CCardsPage::OnBrowseSlideshow);
    on(CardsIds::BrowseLabels, &CCardsPage::OnBrowseLabels);
    on(CardsIds::WriteEveryCard, &CCardsPage::OnWriteEveryCard);
    on(CardsIds::CheckEveryCard, &CCardsPage::OnCheckEveryCard);
    on(CardsIds::RetryFailed, &CCardsPage::OnRetryFailed);
    on(CardsIds::Stop, &CCardsPage::OnStop);
    on(CardsIds::OpenRecordFolder, &CCardsPage::OnOpenRecordFolder);
    // "Retry failed" writes the set the cards were written with: once the fields name another
    // set, only "Write every card" writes it. What the fields hold outlives the page.
    for (QLineEdit* field : {firmware_, parameters_, slideshow_, labels_})
        connect(field, &QLineEdit::textChanged, this, [this] {
            KeepFields();
            if (batch_) EnableButtons();
        });
    connect(checkFirst_, &QCheckBox::toggled, this, [this] { KeepFields(); });
    // The chart follows the line the user is on.
    connect(table_, &QTableWidget::currentCellChanged, this, [this] { ShowChart(); });
    table_->setColumnWidth(CardsIds::Reader, 150);
    table_->setColumnWidth(CardsIds::Label, 110);
    table_->setColumnWidth(CardsIds::DeviceCode, 100);
    table_->setColumnWidth(CardsIds::Progress, 110);
}

CCardsPage::~CCardsPage() {
    if (!batch_) return;
    // The window closes while cards are written: every job stops at its next step, and every
    // card gets its record line. A batch at rest stays for the next visit.
    if (batch_->Busy() || batch_->Taking()) batch_->StopAndWait();
    // The batch may live on without this page, and detaching keeps it from reporting to a view
    // that is gone.
    batch_->Attach(nullptr);
}

void CCardsPage::InitialUpdate() {
    // The copy is needed because setText on firmware_ runs KeepFields while the other fields are
    // still empty; reading bench_.cardSet directly would lose their texts.
    const CardSetFields kept = bench_.cardSet;  // each setText below keeps the fields anew
    firmware_->setText(Shown(kept.firmware));
    parameters_->setText(Shown(kept.parameters));
    slideshow_->setText(Shown(kept.slideshow));
    labels_->setText(Shown(kept.labels));
    checkFirst_->setChecked(kept.checkFirst);
    status_->setText(
        "Choose the set, insert the cards, then \"Write every card\"; or \"Check every card\" "
        "to find counterfeit and failing cards.");
    if (batch_) ShowKeptBatch();
    EnableButtons();
}

// Shows the lines of an earlier page's batch through the same calls the batch uses for its live
// reports. CardAdded comes first for each line, since it makes the row the other two fill.
void CCardsPage::ShowKeptBatch() {
    batch_->Attach(this);
    const std::vector<CardLine>& lines = batch_->Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        CardAdded(i, lines[i]);
        if (lines[i].result == CardResult::Writing)
            CardChanged(i, lines[i]);
        else
            CardEnded(i, lines[i]);
    }
    ShowStatus();
    ShowChart();
}

void CCardsPage::KeepFields() {
    // The texts are kept untrimmed, so the fields come back just as they were typed.
    bench_.cardSet = {Kept(firmware_), Kept(parameters_), Kept(slideshow_), Kept(labels_),
                      checkFirst_->isChecked()};
}

// Answers false, after showing why, while the batch is busy or still taking cards; a batch at rest
// holds nothing up.
bool CCardsPage::SaveAndValidate() {
    if (!batch_ || (!batch_->Busy() && !batch_->Taking())) return true;
    UserPrompt().Show(BatchBusyText(batch_->work()));
    return false;
}

void CCardsPage::OnBrowseFirmware() {
    Browse(firmware_, "Firmware files (*.zip)|*.zip||", "zip", "Firmware");
}

void CCardsPage::OnBrowseParameters() {
    Browse(parameters_, "Parameter files|*.par|All files|*.*||", "par", "Parameters");
}

void CCardsPage::OnBrowseLabels() {
    Browse(labels_, "Label files|*.dat|All files|*.*||", "labels", "Labels");
}

void CCardsPage::OnBrowseSlideshow() {
    // A saved slideshow is chosen by its play list, pictures for themselves.
    std::string filter =
        "Slideshow or pictures|*.txt;*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.tiff|" +
        ImageFileFilter();
    std::vector<std::string> chosen =
        services().dialogs->OpenMany({filter, "txt", "slidshow.txt", "Slideshow"});
    if (chosen.empty()) return;
    QStringList paths;
    for (const std::string& path : chosen) paths << Local(path);
    paths.removeDuplicates();
    // SlideshowPaths later splits this text at each ';' and trims the blank that the separator
    // adds.
    slideshow_->setText(paths.join(kPathSeparator));
}

CardSet CCardsPage::FieldsSet() const {
    return {Native(firmware_), Native(parameters_), SlideshowPaths(slideshow_), Native(labels_)};
}

// Compares the paths as text and the slideshow in its order, so the same pictures listed in
// another order count as another set.
bool CCardsPage::FieldsNameTheBatchSet() const {
    if (!prepared_) return false;
    CardSet shown = FieldsSet();
    const CardSet& written = prepared_->set;
    return shown.firmware == written.firmware && shown.parameters == written.parameters &&
           shown.slideshow == written.slideshow && shown.labels == written.labels;
}

void CCardsPage::OnWriteEveryCard() {
    CardSet set = FieldsSet();
    if (set.Empty()) {
        UserPrompt().Show(
            "Choose at least one part of the set: a firmware package, a parameter "
            "file, a slideshow or a labels file.");
        return;
    }
    // The job fills objects of its own that the closures share, so prepared_ and the batch stay
    // untouched while it runs. If preparing fails, `ready` stays false and nothing further
    // happens.
    auto prepared = std::make_shared<PreparedSet>();
    auto ready = std::make_shared<bool>(false);
    // Turns null when the page is destroyed while the job runs; the prepared set is then dropped
    // without a question.
    QPointer<CCardsPage> page(this);
    RunJob(
        bench_.work,
        [set, prepared, ready](Prompt& prompt) { *ready = PrepareSet(set, *prepared, prompt); },
        UserPrompt(), "Please wait...",
        [page, prepared, ready] {
            // The question comes once the window takes input again.
            if (*ready && page)
                QMetaObject::invokeMethod(
                    page, [page, prepared] { page->WriteThePreparedSet(prepared); },
                    Qt::QueuedConnection);
        });
}

void CCardsPage::WriteThePreparedSet(const std::shared_ptr<PreparedSet>& prepared) {
    CardWork work{prepared.get(), checkFirst_->isChecked()};
    // Any answer but Yes leaves the previous batch, its rows and its set as they were.
    if (!DoOnTheCardsPresent(work)) return;
    // The work holds a plain pointer to its set, so the old batch goes before the set it may point
    // to is replaced. prepared_ then keeps the new set alive for the batch and for a later retry.
    batch_.reset();
    prepared_ = prepared;
    StartBatch(work);
}

void CCardsPage::OnCheckEveryCard() {
    // A work without a set only checks the cards, so there is nothing to prepare and the question
    // comes at once.
    CardWork work{nullptr, true};
    if (!DoOnTheCardsPresent(work)) return;
    batch_.reset();
    StartBatch(work);
}

void CCardsPage::StartBatch(const CardWork& work) {
    stopping_ = false;
    table_->setRowCount(0);
    chart_->SetStretches({});
    CardBatchView& view = *this;
    batch_ = std::make_shared<CardBatch>(work, *services().drives, view);
    // The first step is made at once; it also starts the timer if there is more to do.
    Step();
}

void CCardsPage::OnRetryFailed() {
    // A check has no set and can be retried whatever the fields hold; a write only while they
    // still name its set. EnableButtons applies the same rule to the button.
    if (!batch_ || (batch_->work().set && !FieldsNameTheBatchSet())) return;
    stopping_ = false;
    batch_->RetryFailed();
    Step();
}

void CCardsPage::OnStop() {
    if (!batch_) return;
    batch_->Stop();
    // Acknowledged at once; each card ends at its next step (a card's flush is one step).
    stopping_ = batch_->Busy();
    // CardChanged and CardMessage respect stopping_, so a step or message that still arrives does
    // not replace this text.
    for (size_t i = 0; i < batch_->Lines().size(); ++i)
        if (batch_->Lines()[i].result == CardResult::Writing)
            SetCellText(table_, static_cast<int>(i), CardsIds::Result, "Stopping...");
    Step();
}

bool CCardsPage::DoOnTheCardsPresent(const CardWork& work) {
    return UserPrompt().Ask(BatchQuestion(*services().drives, work), PromptButtons::YesNo) ==
           PromptAnswer::Yes;
}

// The current row wins when it stands for a card, even one without stretches. Otherwise the first
// line that has stretches is taken, so the chart can show something before the user picks a row.
// The result is -1 when there is nothing to chart.
int CCardsPage::ChartedRow() const {
    if (!batch_) return -1;
    int current = table_->currentRow();
    if (current >= 0 && current < static_cast<int>(batch_->Lines().size())) return current;
    const std::vector<CardLine>& lines = batch_->Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].stretches.empty()) return static_cast<int>(i);
    return -1;
}

void CCardsPage::ShowChart() {
    int row = ChartedRow();
    std::vector<ChartStretch> points;
    QString title;
    if (row >= 0) {
        const CardLine& line = batch_->Lines()[static_cast<size_t>(row)];
        // The last value marks a stretch where something was lost or overwritten: lost 0 and
        // overwritten 3 give true.
        for (const CheckStretch& s : line.stretches)
            points.push_back({s.WritePace(), s.ReadPace(), s.lost + s.overwritten > 0});
        if (!points.empty()) title = Local(line.card + "  " + line.label);
    }
    // Also reached with no points and an empty title, so a card without stretches does not leave
    // another card's curve standing.
    chart_->SetStretches(points, title);
}

void CCardsPage::OnOpenRecordFolder() {
    std::string folder = std::filesystem::path(CardRecordPath()).parent_path().string();
    // With an error code the call does not throw. A folder that could not be made shows itself
    // when opening it fails below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!services().openUrl("file://" + folder))
        UserPrompt().Show("The folder could not be opened:\n" + folder);
}

void CCardsPage::timerEvent(QTimerEvent* event) {
    if (event->timerId() == stepTimer_.timerId()) Step();
}

// Moves the batch on and keeps the timer in line with it: started while the batch is busy or
// taking cards, stopped by the step after which it is neither. Buttons and status come last, so
// they show the state this step has left.
void CCardsPage::Step() {
    if (!batch_) return;
    batch_->Step();
    if (batch_->Busy() || batch_->Taking()) {
        if (!stepTimer_.isActive()) stepTimer_.start(kStepMs, this);
    } else {
        stepTimer_.stop();
    }
    EnableButtons();
    ShowStatus();
}

void CCardsPage::EnableButtons() {
    // A batch that takes cards counts as running even when it is not busy, so Stop stays available
    // and the fields stay locked.
    bool running = batch_ && (batch_->Busy() || batch_->Taking());
    bool anyFailed =
        batch_ && std::any_of(batch_->Lines().begin(), batch_->Lines().end(), IsRetryable);
    // Cleared as soon as the batch is no longer busy, so "Stopping..." does not carry over to
    // cards that come later.
    if (!batch_ || !batch_->Busy()) stopping_ = false;
    // A control that turns off under the focus ("Write every card" once pressed, Stop once the
    // cards have ended) leaves it on the table of the cards, never on a neighbour that opens a
    // dialog or a folder.
    auto enable = [this](QWidget* control, bool on) {
        EnableKeepingFocusSafe(control, on, table_);
    };
    enable(stop_, running && !stopping_);
    enable(write_, !running);
    enable(check_, !running);
    enable(checkFirst_, !running);
    // Asks only that the batch is not busy, so failed cards can be retried while it is still
    // taking others.
    enable(retry_, batch_ && !batch_->Busy() && anyFailed &&
                       (!batch_->work().set || FieldsNameTheBatchSet()));
    for (QWidget* w : {static_cast<QWidget*>(firmware_), static_cast<QWidget*>(parameters_),
                       static_cast<QWidget*>(slideshow_), static_cast<QWidget*>(labels_)})
        enable(w, !running);
    for (int id : {CardsIds::BrowseFirmware, CardsIds::BrowseParameters, CardsIds::BrowseSlideshow,
                   CardsIds::BrowseLabels})
        enable(Control<QPushButton>(this, id), !running);
}

void CCardsPage::ShowStatus() {
    // A card pulled and inserted again has a line for each time: its latest tells.
    std::string text =
        BatchStatus(CountResults(batch_->LatestLines()), batch_->work(), batch_->Taking());
    status_->setText(Local(text));
}

// Must run once for each line, in index order, before any other report on it. The later calls use
// the device code item, the progress widget and the result item without checking that they exist.
void CCardsPage::CardAdded(size_t index, const CardLine& line) {
    int row = static_cast<int>(index);
    table_->insertRow(row);
    std::string reader = line.reader.empty() ? line.card : line.card + "  " + line.reader;
    table_->setItem(row, CardsIds::Reader, new QTableWidgetItem(Local(reader)));
    table_->setItem(row, CardsIds::Label, new QTableWidgetItem(Local(line.label)));
    table_->setItem(row, CardsIds::DeviceCode, new QTableWidgetItem(""));
    QProgressBar* bar = PutProgressBar(table_, row, CardsIds::Progress);
    // Names the card, so assistive tools can tell the bars of different rows apart.
    bar->setAccessibleName(Local("Progress of " + line.card));
    table_->setItem(row, CardsIds::Result, new QTableWidgetItem(Local(ResultText(line))));
}

void CCardsPage::CardChanged(size_t index, const CardLine& line) {
    int row = static_cast<int>(index);
    table_->item(row, CardsIds::DeviceCode)->setText(Local(line.deviceCode));
    ShowCellProgress(table_, row, CardsIds::Progress, static_cast<int>(line.done),
                     static_cast<int>(line.total));
    table_->cellWidget(row, CardsIds::Progress)->setToolTip(Local(line.step));
    // Once the line has ended this leaves the result cell alone, and CardEnded writes the final
    // text.
    if (line.result == CardResult::Writing)
        SetCellText(
            table_, row, CardsIds::Result,
            stopping_ ? QString("Stopping...") : Local(line.step.empty() ? "writing" : line.step));
    // The charted row is worked out at each change, since with no row selected the first card to
    // get stretches becomes the charted one.
    if (row == ChartedRow()) ShowChart();
}

// The tooltip gathers the messages, one below the other, while the cell shows only the latest with
// its line breaks turned into blanks. After "first" and "second" the tooltip holds both and the
// cell reads "second". A card that has ended or is being stopped gets the message in its tooltip
// only.
void CCardsPage::CardMessage(size_t index, const CardLine& line, const std::string& text) {
    QTableWidgetItem* result = table_->item(static_cast<int>(index), CardsIds::Result);
    QString all = result->toolTip();
    result->setToolTip(all.isEmpty() ? Local(text) : all + "\n" + Local(text));
    if (line.result == CardResult::Writing && !stopping_)
        SetCellText(table_, static_cast<int>(index), CardsIds::Result,
                    Local(text).replace('\n', ' '));
}

void CCardsPage::CardEnded(size_t index, const CardLine& line) {
    // Comes first to bring over the device code and the progress of the line; the bar is then
    // overruled for the results below, while others keep the progress they ended with.
    CardChanged(index, line);
    int row = static_cast<int>(index);
    // A written or checked card's bar is full; a card pulled before the end has nothing on its
    // bar.
    if (line.result == CardResult::Written || line.result == CardResult::Checked)
        ShowCellProgress(table_, row, CardsIds::Progress, 1, 1);
    else if (line.result == CardResult::Removed)
        ShowCellProgress(table_, row, CardsIds::Progress, 0, 1);
    QString text = Local(ResultText(line)).replace('\n', ' ');
    SetCellText(table_, row, CardsIds::Result, text);
    QTableWidgetItem* result = table_->item(row, CardsIds::Result);
    // Messages already gathered in the tooltip are kept; the result text goes in only where it is
    // empty.
    result->setToolTip(result->toolTip().isEmpty() ? text : result->toolTip());
}
