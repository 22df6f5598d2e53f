// The honest floor for start-up: what a first page shows, made with plain Qt widgets, with the
// picture library loaded and started as the program must. A tab bar of four captions over a
// page of group boxes, labels, fields, a drop-down list and buttons; prints the ms from argv[1]
// (CLOCK_MONOTONIC, ns) to the window shown.
#include <FreeImage.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    QMainWindow window;
    auto* central = new QWidget;
    auto* tabs = new QTabBar(central);
    for (const char* caption : {"Device", "Parameter", "Images", "Labels"}) tabs->addTab(caption);
    tabs->setGeometry(2, 85, 400, 23);
    auto* page = new QWidget(central);
    page->setGeometry(5, 110, 600, 220);
    auto* drive = new QGroupBox("Drive", page);
    drive->setGeometry(10, 10, 327, 55);
    new QLabel("SD card drive:", drive);
    auto* list = new QComboBox(drive);
    list->addItem("E:  SDCARD");
    list->setGeometry(110, 20, 200, 20);
    auto* software = new QGroupBox("Software", page);
    software->setGeometry(10, 80, 327, 117);
    (new QLabel("New software:", software))->move(10, 20);
    (new QLineEdit(software))->setGeometry(10, 40, 258, 22);
    (new QPushButton("...", software))->setGeometry(275, 40, 35, 22);
    (new QPushButton("Store on SD card", software))->setGeometry(10, 80, 123, 22);
    (new QPushButton("Check for updates", software))->setGeometry(150, 80, 123, 22);
    auto* info = new QGroupBox("Information", page);
    info->setGeometry(355, 10, 237, 187);
    const char* captions[] = {"Device code",   "Software version", "Hardware version",
                              "First use",     "Total runtime",    "Total water output"};
    for (int i = 0; i < 6; ++i) {
        (new QLabel(captions[i], info))->move(10, 20 + 27 * i);
        (new QLabel("0000000", info))->move(150, 20 + 27 * i);
    }
    window.setCentralWidget(central);
    window.statusBar()->showMessage("Ready");
    window.resize(620, 560);
    window.show();
    const char* t0 = argc > 1 ? argv[1] : "0";
    QTimer::singleShot(0, &app, [&app, t0] {  // runs once the window is up
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%.3f\n", (now.tv_sec * 1e9 + now.tv_nsec - std::atof(t0)) / 1e6);
        app.quit();
    });
    int result = app.exec();
    FreeImage_DeInitialise();
    return result;
}
