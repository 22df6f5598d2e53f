#pragma once
#include <QSettings>

#include "platform/settings_store.h"

// The settings in the per-user store of organisation "VELRange", application "Ludrin"
// (on Linux ~/.config/VELRange/Ludrin.conf).
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    std::string ReadString(const std::string& section, const std::string& entry,
                           const std::string& fallback) override;
    int ReadInt(const std::string& section, const std::string& entry, int fallback) override;
    void WriteString(const std::string& section, const std::string& entry,
                     const std::string& value) override;
    void WriteInt(const std::string& section, const std::string& entry, int value) override;

private:
    QSettings settings_;
};
