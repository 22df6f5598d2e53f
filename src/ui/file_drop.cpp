/*
 * Lets a widget take files dragged onto it by putting an event filter on the widget that really
 * receives the drag. The filter reads the paths out of each drag event and asks `accepts` on
 * entering, on every move and once more at the drop. Only an accepted drop leads to `dropped`,
 * which runs later from the event loop.
 */
#include "ui/file_drop.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The dropped local files' paths; empty when anything dropped is not a local file.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

class FileDropFilter : public QObject {
public:
    FileDropFilter(QObject* parent, std::function<bool(const std::vector<std::string>&)> accepts,
                   std::function<void(const std::vector<std::string>&)> dropped)
        : QObject(parent), accepts_(std::move(accepts)), dropped_(std::move(dropped)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                std::vector<std::string> paths = DroppedPaths(drag->mimeData());
                if (!paths.empty() && accepts_(paths)) {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                } else {
                    drag->ignore();
                }
                // Returning true also for a refused drag keeps the receiver's own drag handling
                // from seeing the event.
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                std::vector<std::string> paths = DroppedPaths(drop->mimeData());
                if (paths.empty() || !accepts_(paths)) {
                    drop->ignore();
                    return true;
                }
                // Naming the action a copy tells the source that its files stay, where a move
                // could make it delete them.
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                // The work starts once the drop has ended, so the file manager is not kept
                // waiting through the messages and progress it may bring.
                QMetaObject::invokeMethod(
                    this, [this, paths] { dropped_(paths); }, Qt::QueuedConnection);
                return true;
            }
            default:
                return false;
        }
    }

private:
    std::function<bool(const std::vector<std::string>&)> accepts_;
    std::function<void(const std::vector<std::string>&)> dropped_;
};

}  // namespace

void TakeFileDrops(QWidget* target,
                   std::function<bool(const std::vector<std::string>& paths)> accepts,
                   std::function<void(const std::vector<std::string>& paths)> dropped) {
    QWidget* receiver = target;
    // In a scroll area the viewport lies over the content and gets the drag events, so a filter on
    // the area itself would miss them.
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(target))
        receiver = scrolled->viewport();
    receiver->setAcceptDrops(true);
    // The receiver is the filter's parent and deletes it with itself.
    receiver->installEventFilter(
        new FileDropFilter(receiver, std::move(accepts), std::move(dropped)));
}
