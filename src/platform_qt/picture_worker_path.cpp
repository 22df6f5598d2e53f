/*
 * Tries the two places in order and returns the first executable one, with any ".." folded out of
 * its path.
 */
#include "platform_qt/picture_worker_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::string PictureWorkerPath() {
    QString dir = QCoreApplication::applicationDirPath();
    for (QString path :
         {dir + "/ludrin-picture-worker", dir + "/../libexec/ludrin/ludrin-picture-worker"}) {
        if (QFileInfo(path).isExecutable()) return QDir::cleanPath(path).toStdString();
    }
    return {};
}
