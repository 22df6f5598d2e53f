#pragma once
#include <QBasicTimer>
#include <memory>

#include "batch/card_batch.h"
#include "batch/card_set.h"
#include "ui/page.h"

class CSpeedChart;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct PreparedSet;
struct Workbench;

// The "Cards" tab: one set (firmware package, parameter file, slideshow, labels file, any of
// them left out) onto every card present and every card inserted until Stop, many at once, each
// card on a line of the table with its own progress and result. Messages of the cards go to
// their lines, never into message boxes.
class CCardsPage : public CPage, private CardBatchView {
    Q_OBJECT
public:
    CCardsPage(QWidget* parent, Workbench& bench);
    ~CCardsPage() override;
    void InitialUpdate() override;
    // Refused while cards are being written: the jobs stop first.
    bool SaveAndValidate() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void OnBrowseFirmware();
    void OnBrowseParameters();
    void OnBrowseSlideshow();
    void OnBrowseLabels();
    void OnWriteEveryCard();
    void OnCheckEveryCard();
    // Starts the batch that does `work` on every card present and inserted, when the user says so.
    void StartBatch(const CardWork& work);
    // The set the fields name now; whether it is the set the batch writes.
    CardSet FieldsSet() const;
    bool FieldsNameTheBatchSet() const;
    // After the set was read and checked: asks, then writes it onto the cards.
    void WriteThePreparedSet(const std::shared_ptr<PreparedSet>& prepared);
    void OnRetryFailed();
    void OnStop();
    void OnOpenRecordFolder();
    // Asks whether the work (the set written, the cards checked) is done on the card drives
    // present (named) and those inserted.
    bool DoOnTheCardsPresent(const CardWork& work);
    // The line whose pace the chart shows: the current one, else the first that has a check.
    int ChartedRow() const;
    void ShowChart();
    void Step();
    void EnableButtons();
    // Keeps what the fields hold in the workbench, for the page's next visit.
    void KeepFields();
    void ShowStatus();
    // The lines of a batch kept from an earlier visit, as they stand.
    void ShowKeptBatch();

    void CardAdded(size_t index, const CardLine& line) override;
    void CardChanged(size_t index, const CardLine& line) override;
    void CardMessage(size_t index, const CardLine& line, const std::string& text) override;
    void CardEnded(size_t index, const CardLine& line) override;

    Workbench& bench_;
    QLineEdit *firmware_, *parameters_, *slideshow_, *labels_;
    QPushButton *write_, *check_, *retry_, *stop_;
    QCheckBox* checkFirst_;
    CSpeedChart* chart_;
    QTableWidget* table_;
    QLabel* status_;
    std::shared_ptr<PreparedSet>& prepared_;  // the workbench's, kept between visits
    std::shared_ptr<CardBatch>& batch_;
    QBasicTimer stepTimer_;
    bool stopping_ = false;  // Stop was pressed and jobs are still ending
};
