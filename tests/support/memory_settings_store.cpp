/*
 * Keeps strings and integers in separate maps under one joined key, so a value written as one type
 * is not found when read as the other. A read of a missing entry returns the fallback without
 * storing it.
 */
#include "support/memory_settings_store.h"

// Section "a" with entry "b/c" and section "a/b" with entry "c" share one key.
static std::string Key(const std::string& section, const std::string& entry) {
    return section + "/" + entry;
}

std::string MemorySettingsStore::ReadString(const std::string& section, const std::string& entry,
                                            const std::string& fallback) {
    ++reads;
    auto it = strings_.find(Key(section, entry));
    return it == strings_.end() ? fallback : it->second;
}

int MemorySettingsStore::ReadInt(const std::string& section, const std::string& entry,
                                 int fallback) {
    ++reads;
    auto it = ints_.find(Key(section, entry));
    return it == ints_.end() ? fallback : it->second;
}

void MemorySettingsStore::WriteString(const std::string& section, const std::string& entry,
                                      const std::string& value) {
    ++writes;
    strings_[Key(section, entry)] = value;
}

void MemorySettingsStore::WriteInt(const std::string& section, const std::string& entry,
                                   int value) {
    ++writes;
    ints_[Key(section, entry)] = value;
}
