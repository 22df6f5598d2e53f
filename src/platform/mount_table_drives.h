#pragma once
#include <string>
#include <vector>

// The volumes the machine has mounted, as the mount table and /dev/disk name them: the root
// file system, and the volumes mounted under /media, /run/media or /mnt, where cards and
// sticks appear. Which letter each gets is decided above this layer.

struct MountedVolume {
    std::string device;      // as the mount table gives it ("/dev/sdb1", "tmpfs")
    std::string mountPoint;  // "/" for the root file system
    std::string uuid = {};   // the file system UUID, "" when the system knows none
    std::string label = {};  // the file system label, "" when it has none
    // From the desktop's disk service: its names for the file system and for the drive that
    // holds it ("" when not from there), and whether it can power that drive off.
    std::string serviceObject = {};
    std::string drive = {};
    std::string reader = {};  // the drive's maker, model and serial number
    bool canPowerOff = false;
    // Mounted read-only (the mount table's "ro"), or, from the disk service, a medium that takes
    // no writes, as a card whose lock switch is set.
    bool readOnly = false;
};

// The root file system first (when mounted), then the card volumes in sorted order of mount point.
std::vector<MountedVolume> ParseMountTable(const std::string& mountTable);

// Fills in UUIDs and labels from the links in `diskDir`/by-uuid and `diskDir`/by-label.
void NameVolumes(std::vector<MountedVolume>& volumes, const std::string& diskDir);

// Reads the mount table afresh and names the volumes.
std::vector<MountedVolume> ReadMountedVolumes(const std::string& mountsFile = "/proc/self/mounts",
                                              const std::string& diskDir = "/dev/disk");
