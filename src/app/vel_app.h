#pragma once
#include <memory>

class CMainFrame;
class QApplication;
struct Workbench;

// Start-up: fills the platform seams with the real implementations, makes the main window with
// its view and first page, and shows it as it was last closed.
class CVelApp {
public:
    explicit CVelApp(QApplication& app);
    ~CVelApp();
    int Run();
    // The run's data, owned here for the whole run.
    Workbench& workbench();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    QApplication& app_;
};
