#include <QApplication>

#include "app/vel_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CVelApp ludrin(app);
    return ludrin.Run();
}
