#pragma once
#include <QWidget>
#include <vector>

// One hundredth of a card's room as the chart draws it: how fast it was written and read
// (bytes a second; 0 where it has not been yet) and whether any of it lost its data.
struct ChartStretch {
    double writePace = 0, readPace = 0;
    bool lost = false;
};

// The pace of a card along its room, as its check runs: the writing and the reading as two
// lines over the room from 0 to 100 %, the stretches that lost their data shaded, the scale in
// MB/s. A screen reader reads a summary of it.
class CSpeedChart : public QWidget {
    Q_OBJECT
public:
    explicit CSpeedChart(QWidget* parent);
    // `title` names the card the stretches are of ("D:  SDCARD"); "" with no stretches.
    void SetStretches(const std::vector<ChartStretch>& stretches, const QString& title = {});
    const std::vector<ChartStretch>& stretches() const { return stretches_; }
    // "D:  SDCARD: write 9.8 MB/s, read 21.0 MB/s; lost from 34 % to 100 %", or "No card
    // checked yet".
    QString Summary() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ChartStretch> stretches_;
    QString title_;
};
