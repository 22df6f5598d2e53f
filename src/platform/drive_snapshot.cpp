/*
 * Copies the root, description and two flags of each existing drive once, in the constructor, and
 * answers from that copy afterwards. Only the constructor calls the live drives, so it must run
 * where they may be used.
 */
#include "platform/drive_snapshot.h"

#include <cctype>

DriveSnapshot::DriveSnapshot(Drives& drives) : mask_(drives.LogicalDriveMask()) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (mask_ & (1u << (letter - 'A')))
            drives_[letter] = {drives.RootOf(letter), drives.DescriptionOf(letter),
                               drives.IsWriteProtected(letter), drives.IsRemovableMedia(letter)};
}

const DriveSnapshot::Drive* DriveSnapshot::Find(char letter) const {
    auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    return it == drives_.end() ? nullptr : &it->second;
}

std::string DriveSnapshot::RootOf(char letter) {
    const Drive* d = Find(letter);
    return d ? d->root : "";
}

std::string DriveSnapshot::DescriptionOf(char letter) {
    const Drive* d = Find(letter);
    return d ? d->description : "";
}

void DriveSnapshot::SetRoot(char letter, const std::string& root) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // A letter not yet in the copy gets an entry here, taken as writable removable media. The mask
    // bit, bit 4 for E, keeps LogicalDriveMask in agreement.
    drives_[upper].root = root;
    mask_ |= 1u << (upper - 'A');
}

bool DriveSnapshot::IsWriteProtected(char letter) {
    const Drive* d = Find(letter);
    return d && d->writeProtected;
}

bool DriveSnapshot::IsRemovableMedia(char letter) {
    const Drive* d = Find(letter);
    return d && d->removableMedia;
}
