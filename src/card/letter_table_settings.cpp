/*
 * Turns the letter table into settings text and back; reading, assigning and writing belong under
 * one settings lock, as in VolumeDrives::Current, or another running copy's new letters could be
 * overwritten.
 */
#include "card/letter_table_settings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/settings_keys.h"
#include "platform/settings_store.h"

namespace {
const char* const kSection = kVolumesSection;
}

LetterTable ReadLetterTable(SettingsStore& settings) {
    LetterTable table;
    for (char letter = FIRST_VOLUME_LETTER; letter <= 'Z'; ++letter) {
        std::string entry = settings.ReadString(kSection, std::string(1, letter), "");
        // Only the first blank separates, since an identity may hold blanks itself: "7
        // DEVICE=/dev/sdb1 LABEL=A" gives 7 and all the rest.
        size_t blank = entry.find(' ');
        if (blank == std::string::npos || blank == 0 || blank + 1 == entry.size()) continue;
        char* end = nullptr;
        uint64_t lastSeen = std::strtoull(entry.c_str(), &end, 10);
        if (end != entry.c_str() + blank) continue;  // not written by this program: ignored
        table.volumes.push_back({entry.substr(blank + 1), letter, lastSeen});
        // The generation has no entry of its own: entries last seen at 3 and 7 restore 7, which
        // AssignVolumeLetters compares against.
        table.generation = std::max(table.generation, lastSeen);
    }
    return table;
}

void WriteLetterTable(SettingsStore& settings, const LetterTable& table) {
    for (char letter = FIRST_VOLUME_LETTER; letter <= 'Z'; ++letter) {
        // Stays empty for an unowned letter, so that writing it clears the entry of a forgotten
        // volume.
        std::string value;
        for (const KnownVolume& v : table.volumes)
            if (v.letter == letter) value = std::to_string(v.lastSeen) + " " + v.identity;
        settings.WriteString(kSection, std::string(1, letter), value);
    }
}
