#include "app/tab_ctrl.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QWheelEvent>

namespace {

// Tabs that change only on a click or the keyboard. A wheel turn over the row would leave the
// page, and with it what was typed there, without the user meaning to.
class CClickTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : QWidget(parent), bar_(new CClickTabBar(this)) {
    bar_->setExpanding(false);
    bar_->setDrawBase(false);
    bar_->setUsesScrollButtons(true);
}

void CPageTabCtrl::resizeEvent(QResizeEvent*) {
    bar_->setGeometry(2, 0, width() - 4, RowCount() * 18 + 5);
}

void CPageTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // White bands behind the tab headers.
    painter.fillRect(0, 0, width(), 10, Qt::white);
    painter.fillRect(150, 10, width() - 150, 10, Qt::white);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, bar_->height() - 1, width(), height() - bar_->height() + 1);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
