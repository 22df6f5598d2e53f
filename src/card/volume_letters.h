#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Drive letters that mean the same volume from run to run, as the PC's own letters do: every
// volume seen is remembered with the letter it got and when it was last present.

struct KnownVolume {
    std::string identity;   // file system UUID, else device and label, else mount point
    char letter = 0;        // 'D' to 'Z'; no two known volumes share one
    uint64_t lastSeen = 0;  // the table's generation when the volume was last present
};

struct LetterTable {
    std::vector<KnownVolume> volumes;
    uint64_t generation = 0;  // counts the changes of the set of present volumes
};

constexpr char FIRST_VOLUME_LETTER = 'D';  // C: is the root file system

// The letters of the present volumes, given by their distinct identities in the order new ones
// are to be lettered (sorted mount points): a known volume gets its letter back; a new one takes
// the lowest letter that no present volume holds and no known volume owns, and only when none
// is left the letter of the absent known volume seen longest ago, which is then forgotten;
// `chosen` (the user's card drive) is never given away so. One letter per present volume, 0
// when no letter is left. The table learns the new volumes and that the present ones were seen;
// the very volumes present at its last change leave it as it is.
// `formerly`, when given, holds for each present volume an identity it may have been known by
// a moment ago ("PATH=<mount point>" for a volume whose UUID the system learnt only after the
// mount): a volume so known keeps that letter, and the table learns its new identity.
std::vector<char> AssignVolumeLetters(LetterTable& table, const std::vector<std::string>& present,
                                      char chosen = 0,
                                      const std::vector<std::string>& formerly = {});
