#pragma once
#include <QSettings>

#include "platform/settings_store.h"

// The settings in the per-user store of organisation "VELRange", application "Ludrin"
// (on Linux ~/.config/VELRange/Ludrin.conf). A write is seen at once by every later read; the
// toolkit puts it on disk when the event loop is next idle and when the program ends.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    std::string ReadString(const std::string& section, const std::string& entry,
                           const std::string& fallback) override;
    int ReadInt(const std::string& section, const std::string& entry, int fallback) override;
    void WriteString(const std::string& section, const std::string& entry,
                     const std::string& value) override;
    void WriteInt(const std::string& section, const std::string& entry, int value) override;
    // Under an exclusive lock on "<settings file>.table-lock", between two syncs of the file.
    void Exclusively(const std::function<void()>& work) override;

private:
    QSettings settings_;
};
