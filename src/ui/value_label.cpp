/*
 * Gives value labels their own accessible object, so that a screen reader hears caption and value
 * together. Once the factory is registered, Qt asks it for an interface, and the interface takes
 * its name from ValueLabelName.
 */
#include "ui/value_label.h"

#include <QAccessibleWidget>

namespace {

class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(CValueLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        // The cast holds because the constructor takes nothing but a CValueLabel.
        auto* label = static_cast<CValueLabel*>(widget());
        if (t == QAccessible::Name) return ValueLabelName(*label);
        if (t == QAccessible::Value) return label->text().trimmed();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ValueLabelFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("CValueLabel"))
        if (auto* label = qobject_cast<CValueLabel*>(object))
            return new ValueLabelAccessible(label);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

QString ValueLabelName(const CValueLabel& label) {
    // A name set on the label itself wins over caption and value.
    if (!label.accessibleName().isEmpty()) return label.accessibleName();
    QString value = label.text().trimmed();
    if (label.Caption().isEmpty()) return value;
    return value.isEmpty() ? label.Caption() : label.Caption() + ": " + value;
}

void RegisterValueLabelAccessibility() {
    static bool done = false;
    if (!done) {
        QAccessible::installFactory(ValueLabelFactory);
        done = true;
    }
}
