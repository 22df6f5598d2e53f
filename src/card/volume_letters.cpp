#include "card/volume_letters.h"

#include <algorithm>
#include <set>

namespace {

KnownVolume* Find(LetterTable& table, const std::string& identity) {
    for (KnownVolume& v : table.volumes)
        if (v.identity == identity) return &v;
    return nullptr;
}

bool Owned(const LetterTable& table, char letter) {
    return std::any_of(table.volumes.begin(), table.volumes.end(),
                       [letter](const KnownVolume& v) { return v.letter == letter; });
}

char LowestFreeLetter(const LetterTable& table, const std::set<char>& held) {
    for (char letter = FIRST_VOLUME_LETTER; letter <= 'Z'; ++letter)
        if (!held.count(letter) && !Owned(table, letter)) return letter;
    return 0;
}

// Forgets the absent known volume seen longest ago and gives back its letter, or 0.
char TakeOldestAbsentLetter(LetterTable& table, const std::set<char>& held, char chosen) {
    auto oldest = table.volumes.end();
    for (auto it = table.volumes.begin(); it != table.volumes.end(); ++it) {
        if (held.count(it->letter) || it->letter == chosen) continue;
        if (oldest == table.volumes.end() || it->lastSeen < oldest->lastSeen ||
            (it->lastSeen == oldest->lastSeen && it->letter < oldest->letter))
            oldest = it;
    }
    if (oldest == table.volumes.end()) return 0;
    char letter = oldest->letter;
    table.volumes.erase(oldest);
    return letter;
}

// The letters of the present volumes when they are exactly the volumes present at the table's
// last change, each known by its identity; else empty. Nothing is then to be learnt: a new
// run over the same cards leaves the table, and the settings file, as they are.
std::vector<char> LettersOfTheLastSet(const LetterTable& table,
                                      const std::vector<std::string>& present) {
    size_t lastSet = std::count_if(table.volumes.begin(), table.volumes.end(),
                                   [&](const KnownVolume& v) { return v.lastSeen == table.generation; });
    if (present.empty() || lastSet != present.size()) return {};
    std::vector<char> letters;
    for (const std::string& identity : present) {
        auto known = std::find_if(table.volumes.begin(), table.volumes.end(),
                                  [&](const KnownVolume& v) { return v.identity == identity; });
        if (known == table.volumes.end() || known->lastSeen != table.generation) return {};
        letters.push_back(known->letter);
    }
    return letters;
}

}  // namespace

std::vector<char> AssignVolumeLetters(LetterTable& table, const std::vector<std::string>& present,
                                      char chosen, const std::vector<std::string>& formerly) {
    std::vector<char> same = LettersOfTheLastSet(table, present);
    if (!same.empty()) return same;
    ++table.generation;
    std::vector<char> letters(present.size(), 0);
    std::set<char> held;
    for (size_t i = 0; i < present.size(); ++i) {
        KnownVolume* known = Find(table, present[i]);
        if (!known && i < formerly.size() && !formerly[i].empty() &&
            std::find(present.begin(), present.end(), formerly[i]) == present.end()) {
            known = Find(table, formerly[i]);
            if (known) known->identity = present[i];  // the same volume, now better known
        }
        if (!known || held.count(known->letter)) continue;
        letters[i] = known->letter;
        known->lastSeen = table.generation;
        held.insert(known->letter);
    }
    for (size_t i = 0; i < present.size(); ++i) {
        if (letters[i]) continue;
        char letter = LowestFreeLetter(table, held);
        if (!letter) letter = TakeOldestAbsentLetter(table, held, chosen);
        if (!letter) continue;
        letters[i] = letter;
        held.insert(letter);
        table.volumes.push_back({present[i], letter, table.generation});
    }
    return letters;
}
