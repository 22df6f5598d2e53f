#pragma once
#include <string>
#include <utility>
#include <vector>
#include "platform/drives.h"

// Drive letters on Linux: C: is the root file system; every volume mounted under /media,
// /run/media or /mnt takes the lowest free letter from D: on, new volumes in sorted order of
// mount point. A volume keeps its letter for as long as it stays mounted, so pulling one card
// never moves another card's letter; a freed letter goes to the next new volume.
// The mount table is read afresh at every query.
class MountTableDrives : public Drives {
public:
    explicit MountTableDrives(std::string mountsFile = "/proc/self/mounts");
    uint32_t LogicalDriveMask() override;
    std::string RootOf(char letter) override;

private:
    std::vector<std::pair<char, std::string>> Current();

    std::string mountsFile_;
    std::vector<std::pair<char, std::string>> assigned_;
};

using DriveLetters = std::vector<std::pair<char, std::string>>;  // (letter, mount point)

// The letters for the volumes of a mount table, keeping those of `previous` that are still
// mounted. Sorted by letter.
DriveLetters AssignDriveLetters(const std::string& mountTable, const DriveLetters& previous = {});
