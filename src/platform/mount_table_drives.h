#pragma once
#include <string>
#include <utility>
#include <vector>
#include "platform/drives.h"

// Drive letters on Linux: C: is the root file system; every volume mounted under /media,
// /run/media or /mnt takes the next letter from D: on, in sorted order of mount point.
// The mount table is read afresh at every query.
class MountTableDrives : public Drives {
public:
    explicit MountTableDrives(std::string mountsFile = "/proc/self/mounts");
    uint32_t LogicalDriveMask() override;
    std::string RootOf(char letter) override;

private:
    std::string mountsFile_;
};

// (letter, mount point) pairs assigned from the text of a mount table.
std::vector<std::pair<char, std::string>> AssignDriveLetters(const std::string& mountTable);
