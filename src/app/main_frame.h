#pragma once
#include <QMainWindow>
#include <optional>

class CVelView;

// The program's only top-level window: the view above a one-pane status bar, no menu bar.
// Its placement is restored from "Main Window" at creation and saved there on close. Without a
// stored placement it opens at 0, 0, large enough for every page; a stored placement that lies
// off every screen (a monitor since unplugged) is moved onto the nearest one, its size kept.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CVelView* view = nullptr);
    CVelView* view() const { return view_; }
    // The show state read at creation: 1 normal, 2 minimized, 3 maximized.
    int initialShowCommand() const { return showCommand_; }
    void ShowAsStored();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void SavePlacement();
    QSize FirstRunSize() const;

    CVelView* view_;
    int titleTimer_ = 0;
    int showCommand_ = 1;
    std::optional<QPoint> normalFrameOffset_;  // inner top-left less outer, in the normal state
};
