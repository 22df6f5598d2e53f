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
    // Where the desktop mounts removable media (under /media or /run/media), not a volume the
    // machine mounts by its own table (/etc/fstab), and not the file system of /, /home or the
    // program itself: a volume that many cards at once may be written onto without naming it.
    bool removableMedia = false;
};

// The root file system first (when mounted), then the card volumes in sorted order of mount point.
std::vector<MountedVolume> ParseMountTable(const std::string& mountTable);

// Fills in UUIDs and labels from the links in `diskDir`/by-uuid and `diskDir`/by-label.
void NameVolumes(std::vector<MountedVolume>& volumes, const std::string& diskDir);

// Marks the volumes where removable media are mounted: under /media or /run/media, no mount
// point of `fstab`, and none on the file system of one of `ownPaths`.
void MarkRemovableMedia(std::vector<MountedVolume>& volumes, const std::string& fstab,
                        const std::vector<std::string>& ownPaths);

// The file systems no batch ever writes onto: those of /, /home and the program itself.
std::vector<std::string> SystemPaths();

// Reads the mount table afresh, names the volumes and marks the removable media.
std::vector<MountedVolume> ReadMountedVolumes(const std::string& mountsFile = "/proc/self/mounts",
                                              const std::string& diskDir = "/dev/disk",
                                              const std::string& fstab = "/etc/fstab");
