// The anchor for start-up: the least a Qt 6 program does to show one window; prints the ms from
// argv[1] (CLOCK_MONOTONIC, ns) to the window shown. Built a second
// time with WITH_FREEIMAGE, it also loads and starts the picture library, as the program must.
#ifdef WITH_FREEIMAGE
#include <FreeImage.h>
#endif
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef WITH_FREEIMAGE
    FreeImage_Initialise(FALSE);
#endif
    QMainWindow window;
    window.resize(350, 550);
    window.show();
    const char* t0 = argc > 1 ? argv[1] : "0";
    QTimer::singleShot(0, &app, [&app, t0] {  // runs once the window is up
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%.3f\n", (now.tv_sec * 1e9 + now.tv_nsec - std::atof(t0)) / 1e6);
        app.quit();
    });
    int result = app.exec();
#ifdef WITH_FREEIMAGE
    FreeImage_DeInitialise();
#endif
    return result;
}
