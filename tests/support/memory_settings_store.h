/*
 * Lets a test check both the values and the traffic: the public counters rise by one with each
 * read or write call, whichever type it handles.
 */
#pragma once
#include <map>
#include <string>
#include "platform/settings_store.h"

// Settings kept in memory only; stands in for the real store in tests.
class MemorySettingsStore : public SettingsStore {
public:
    std::string ReadString(const std::string& section, const std::string& entry,
                           const std::string& fallback) override;
    int ReadInt(const std::string& section, const std::string& entry, int fallback) override;
    void WriteString(const std::string& section, const std::string& entry,
                     const std::string& value) override;
    void WriteInt(const std::string& section, const std::string& entry, int value) override;

    // Counts reads that end in the fallback too.
    int reads = 0;
    // Counts calls, not changes: writing the same value twice adds two.
    int writes = 0;

private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, int> ints_;
};
