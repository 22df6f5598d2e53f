// The anchor for start-up: the least a Qt 6 program does to show one window.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(350, 550);
    window.show();
    QTimer::singleShot(0, &app, [&app] { app.quit(); });
    return app.exec();
}
