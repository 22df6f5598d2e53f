#pragma once
#include <functional>
#include <string>

// Per-user settings: named entries grouped in sections, each a string or an integer.
// Writes take effect at once; a later read in the same run returns the written value.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string ReadString(const std::string& section, const std::string& entry,
                                   const std::string& fallback) = 0;
    virtual int ReadInt(const std::string& section, const std::string& entry, int fallback) = 0;
    virtual void WriteString(const std::string& section, const std::string& entry,
                             const std::string& value) = 0;
    virtual void WriteInt(const std::string& section, const std::string& entry, int value) = 0;
    // Runs `work` while no other running copy of the program changes the settings in the same
    // way: what the others wrote is read first, and what `work` writes is on disk when it
    // returns. For settings that several copies keep together (the letters of the cards).
    virtual void Exclusively(const std::function<void()>& work) { work(); }
};
