#include "platform_qt/qt_settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

static QString Key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section + "/" + entry);
}

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, "VELRange", "Ludrin") {}

std::string QtSettingsStore::ReadString(const std::string& section, const std::string& entry,
                                        const std::string& fallback) {
    QVariant v = settings_.value(Key(section, entry));
    return v.isValid() ? v.toString().toStdString() : fallback;
}

int QtSettingsStore::ReadInt(const std::string& section, const std::string& entry, int fallback) {
    bool ok = false;
    int value = settings_.value(Key(section, entry)).toInt(&ok);
    return ok ? value : fallback;
}

// A value written as it stands changes nothing: the file is not written again for it. (At
// start-up the letter table is written whole; writing the settings file, and flushing it to the
// disk, cost the start-up up to 20 ms on a busy disk.)
void QtSettingsStore::WriteString(const std::string& section, const std::string& entry,
                                  const std::string& value) {
    QString key = Key(section, entry), text = QString::fromStdString(value);
    QVariant old = settings_.value(key);
    if (old.isValid() && old.toString() == text) return;
    settings_.setValue(key, text);
}

void QtSettingsStore::WriteInt(const std::string& section, const std::string& entry, int value) {
    QString key = Key(section, entry);
    bool ok = false;
    QVariant old = settings_.value(key);
    if (old.isValid() && old.toInt(&ok) == value && ok) return;
    settings_.setValue(key, value);
}

void QtSettingsStore::Exclusively(const std::function<void()>& work) {
    // A lock file of its own: the toolkit's own lock file beside the settings comes and goes.
    QString file = settings_.fileName();
    QDir().mkpath(QFileInfo(file).absolutePath());
    int lock = ::open((file + ".table-lock").toLocal8Bit().constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    settings_.sync();  // what the others wrote
    work();
    settings_.sync();  // what this one wrote, for the others
    if (lock >= 0) ::close(lock);
}
