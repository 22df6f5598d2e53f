/*
 * Serves the program's icon through an engine that renders one drawing into whatever rectangle or
 * pixmap is asked for. Pixmaps go through the same paint call, so the drawing is loaded in one
 * place; mode and state are ignored, so a disabled icon looks like a normal one.
 */
#include "app/program_icon.h"

#include <memory>

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "ui/dialog_builder.h"

namespace {

class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(QString file) : file_(std::move(file)) {}

    // The drawing is read at the first size asked for and kept for the others.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        if (!drawing_) drawing_ = std::make_shared<QSvgRenderer>(file_);
        drawing_->render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's pixels are undefined; without this, garbage would show wherever the
        // drawing leaves gaps.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("ludrin-drawn"); }

private:
    QString file_;
    // Clones made after the first paint share this renderer; one made earlier loads its own.
    std::shared_ptr<QSvgRenderer> drawing_;
};

}  // namespace

QIcon ProgramIcon() {
    RegisterResources();
    // The icon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(QStringLiteral(":/icons/ludrin.svg")));
}
