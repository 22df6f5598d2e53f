#pragma once
#include <QMainWindow>

class CVelView;

// The program's only top-level window: the view above a one-pane status bar, no menu bar.
// Its placement is restored from "Main Window" at creation and saved there on close.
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
    void timerEvent(QTimerEvent* event) override;

private:
    void SavePlacement();

    CVelView* view_;
    int titleTimer_ = 0;
    int showCommand_ = 1;
};
