#include "ui/dialog_builder.h"

#include "ui/drop_list.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableWidget>

// The screen pictures are compiled into the program's static UI library, whose resources
// must be registered by hand.
void RegisterResources() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(resources);
        done = true;
    }
}

namespace {

QWidget* MakeControl(QWidget* page, const ControlSpec& c) {
    QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
        case ControlKind::GroupBox:
            return new QGroupBox(text, page);
        case ControlKind::Frame: {
            auto* f = new QFrame(page);
            f->setFrameShape(QFrame::Box);
            f->setFrameShadow(QFrame::Sunken);
            return f;
        }
        case ControlKind::Label:
            return new QLabel(text, page);
        case ControlKind::RightLabel: {
            auto* l = new QLabel(text, page);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return l;
        }
        case ControlKind::Edit: {
            auto* e = new QLineEdit(page);
            if (c.style & StyleNoBorder) e->setFrame(false);
            if (c.style & StyleRightAlign) e->setAlignment(Qt::AlignRight);
            return e;
        }
        case ControlKind::DropList: {
            QComboBox* box = new CDropList(page);
            if (!text.isEmpty()) box->addItems(text.split('\n'));
            box->setCurrentIndex(-1);
            return box;
        }
        case ControlKind::ListBox:
            return new QListWidget(page);
        case ControlKind::Button:
            return new QPushButton(text, page);
        case ControlKind::CheckBox:
            return new QCheckBox(text, page);
        case ControlKind::Table: {
            QStringList captions = text.split('\n');
            auto* table = new QTableWidget(0, static_cast<int>(captions.size()), page);
            table->setHorizontalHeaderLabels(captions);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->verticalHeader()->hide();
            table->horizontalHeader()->setStretchLastSection(true);
            return table;
        }
        case ControlKind::Picture: {
            auto* l = new QLabel(page);
            QSvgRenderer svg(text);
            QSize size = svg.defaultSize();
            QPixmap pixmap(size);
            pixmap.fill(Qt::white);
            QPainter painter(&pixmap);
            svg.render(&painter);
            l->setPixmap(pixmap);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return l;
        }
    }
    return nullptr;
}

}  // namespace

QFont DialogFont() {
    QFont f = QApplication::font();
    f.setPointSize(8);
    return f;
}

void BuildDialog(QWidget* page, const DialogSpec& dialog) {
    RegisterResources();
    page->setFont(DialogFont());
    for (const ControlSpec& c : dialog.controls) {
        QWidget* w = MakeControl(page, c);
        int height = c.height;
        if (c.kind == ControlKind::DropList) height = 12;
        int width = DluX(c.width);
        // The toolkit's fonts run wider than the classic dialog font: a caption is never cut.
        if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox)
            width = std::max(width, w->sizeHint().width());
        w->setGeometry(DluX(c.x), DluY(c.y), width, DluY(height));
        if (c.id) {
            w->setObjectName(QString::fromStdString(ControlName(dialog, c.id)));
            w->setProperty(kControlIdProperty, c.id);
        }
        if (!c.name.empty()) w->setAccessibleName(QString::fromStdString(c.name));
        if (c.kind == ControlKind::GroupBox || c.kind == ControlKind::Frame) w->lower();
        if (c.style & StyleHidden) w->hide();
    }
}
