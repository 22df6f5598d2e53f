#pragma once
#include <QMainWindow>
#include <QPointer>
#include <optional>

class CVelView;
struct Workbench;

// The program's only top-level window: the view above a one-pane status bar, no menu bar.
// Its placement is restored from "Main Window" at creation and saved there on close. Each
// entry missing defaults on its own: the corner to 0, 0, the size to one large enough for every
// page; a stored placement that lies off every screen (a monitor since unplugged) is moved onto
// the nearest one, its size kept.
// While long work runs, the window takes no clicks, keys or drops (its dialogs and messages
// do); a close asked for meanwhile stops the work at its next step and closes the window once
// the work has ended.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // `view`, when given, is shown instead of a view of the standard pages.
    explicit CMainFrame(Workbench& bench, CVelView* view = nullptr);
    ~CMainFrame() override;
    CVelView* view() const { return view_; }
    // The show state read at creation: 1 normal, 2 minimized, 3 maximized.
    int initialShowCommand() const { return showCommand_; }
    void ShowAsStored();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void SavePlacement();
    QSize FirstRunSize() const;
    void OnLongWork(bool running);

    Workbench& bench_;
    CVelView* view_;
    QPointer<QWidget> focusBeforeWork_;  // where the focus was when long work began
    bool closeAfterWork_ = false;
    int titleTimer_ = 0;
    int showCommand_ = 1;
    std::optional<QPoint> normalFrameOffset_;  // inner top-left less outer, in the normal state
};
