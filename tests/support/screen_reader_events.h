#pragma once
#include <QAccessible>
#include <QTest>
#include <algorithm>
#include <vector>

// The name changes a screen reader is told of while the object lives, each with the name it
// tells, read when it came. The toolkit tells them only while a screen reader's bus is there:
// tests/smoke/screen_reader_events.sh runs the tests on one (QT_LINUX_ACCESSIBILITY_ALWAYS_ON);
// without it `Available()` is false and a test skips.
class ScreenReaderEvents {
public:
    ScreenReaderEvents() {
        if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            static_cast<void>(QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000));
        previous_ = QAccessible::installUpdateHandler(&Catch);
        Names().clear();
    }
    ~ScreenReaderEvents() { QAccessible::installUpdateHandler(previous_); }
    bool Available() const { return QAccessible::isActive(); }
    static std::vector<QString>& Names() {
        static std::vector<QString> names;
        return names;
    }
    static bool Heard(const QString& name) {
        return std::find(Names().begin(), Names().end(), name) != Names().end();
    }

private:
    static void Catch(QAccessibleEvent* event) {
        if (event->type() != QAccessible::NameChanged) return;
        QAccessibleInterface* face = event->accessibleInterface();
        Names().push_back(face ? face->text(QAccessible::Name) : QString());
    }
    QAccessible::UpdateHandler previous_;
};

#define SKIP_WITHOUT_SCREEN_READER_BUS(events)                                               \
    if (!(events).Available())                                                               \
    GTEST_SKIP() << "no screen reader's bus: tests/smoke/screen_reader_events.sh runs this " \
                    "on one"
