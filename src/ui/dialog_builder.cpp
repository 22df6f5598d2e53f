#include "ui/dialog_builder.h"

#include "ui/drop_list.h"
#include "ui/speed_chart.h"
#include "ui/value_label.h"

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
            auto* l = new CValueLabel(text, page);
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
        case ControlKind::ListBox: {
            // The style marks only the current line as focused: an empty list shows its focus
            // by its frame.
            auto* list = new QListWidget(page);
            list->setStyleSheet("QListWidget:focus { border: 1px solid palette(highlight); }");
            return list;
        }
        case ControlKind::Button:
            return new QPushButton(text, page);
        case ControlKind::CheckBox:
            return new QCheckBox(text, page);
        case ControlKind::Chart:
            return new CSpeedChart(page);
        case ControlKind::Table: {
            QStringList captions = text.split('\n');
            auto* table = new QTableWidget(0, static_cast<int>(captions.size()), page);
            table->setHorizontalHeaderLabels(captions);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->verticalHeader()->hide();
            // Arrows move between the cells; Tab leaves the table, as it leaves any control.
            table->setTabKeyNavigation(false);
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

// A control a caption stands before: what the caption names.
bool TakesACaption(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::DropList ||
           kind == ControlKind::ListBox || kind == ControlKind::RightLabel;
}

// A caption followed in the table by its field is tied to it, so that a screen reader reads the
// field with its caption (a drop-down list by its caption, not only by its value).
void TieCaption(QLabel* caption, QWidget* field) {
    caption->setBuddy(field);
    QString said = caption->text().trimmed();
    if (said.endsWith(':')) said.chop(1);
    if (auto* value = qobject_cast<CValueLabel*>(field)) value->SetCaption(said);
}

// The page's own size: its table's, or more where the toolkit's fonts made a caption wider. A
// page shown in less room scrolls instead of losing its edges.
void KeepNaturalSize(QWidget* page, const DialogSpec& dialog) {
    QRect children = page->childrenRect();
    page->setMinimumSize(std::max(DluX(dialog.width), children.right() + 1),
                         std::max(DluY(dialog.height), children.bottom() + 1));
}

}  // namespace

QFont DialogFont() {
    QFont f = QApplication::font();
    f.setPointSize(8);
    return f;
}

void BuildDialog(QWidget* page, const DialogSpec& dialog) {
    RegisterResources();
    RegisterValueLabelAccessibility();
    page->setFont(DialogFont());
    QLabel* caption = nullptr;  // the caption just made, waiting for its field
    for (const ControlSpec& c : dialog.controls) {
        QWidget* w = MakeControl(page, c);
        if (caption && TakesACaption(c.kind)) TieCaption(caption, w);
        caption = c.kind == ControlKind::Label && !QString::fromUtf8(c.text).trimmed().isEmpty()
                      ? static_cast<QLabel*>(w)
                      : nullptr;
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
    KeepNaturalSize(page, dialog);
}
