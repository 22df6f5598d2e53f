#pragma once
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

// Drags files from a file manager over `target` at `at`, as the window system delivers it:
// enter, move, and (when `drop` and the target took the drag) the drop. Returns whether the
// target took the drag. The work of a drop starts after the drop event; the caller waits for it.
inline bool DragFiles(QWidget* target, QPoint at, const std::vector<std::string>& paths,
                      bool drop = true) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    if (drop) {
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        if (!dropped.isAccepted() || dropped.dropAction() != Qt::CopyAction) return false;
    }
    return true;
}
