/*
 * Keeps string and integer settings in QSettings, each under a key made of section and entry.
 * Reads fall back to the caller's value, and writes may reach the disk later, as QSettings buffers
 * them.
 */
#include "platform/qt_settings_store.h"

static QString Key(const std::string& section, const std::string& entry) {
    return QString::fromStdString(section + "/" + entry);
}

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, "VELRange", "Ludrin") {}

std::string QtSettingsStore::ReadString(const std::string& section, const std::string& entry,
                                        const std::string& fallback) {
    QVariant v = settings_.value(Key(section, entry));
    // A stored empty string is valid and is returned as such; the fallback is for a missing key.
    return v.isValid() ? v.toString().toStdString() : fallback;
}

int QtSettingsStore::ReadInt(const std::string& section, const std::string& entry, int fallback) {
    bool ok = false;
    int value = settings_.value(Key(section, entry)).toInt(&ok);
    // toInt fails for a missing key as well as for text that is no number, so both give the
    // fallback.
    return ok ? value : fallback;
}

void QtSettingsStore::WriteString(const std::string& section, const std::string& entry,
                                  const std::string& value) {
    settings_.setValue(Key(section, entry), QString::fromStdString(value));
}

void QtSettingsStore::WriteInt(const std::string& section, const std::string& entry, int value) {
    settings_.setValue(Key(section, entry), value);
}
