#pragma once
#include <functional>
#include <string>
#include <vector>

#include "card/mount_table_drives.h"
#include "card/volume_letters.h"
#include "platform/disk_service.h"
#include "platform/drives.h"

class SettingsStore;

// The PC's drive letters on a system without them: C: is the root file system, and every card
// volume keeps the letter it first got from run to run (the table of known volumes lives in
// the settings). A remembered letter thus means its volume or nothing. The volumes are listed
// afresh at every query, so a card that is mounted or pulled shows at the next one.
// With the desktop's disk service, the volumes are those it offers, mounted or not: a card that
// nobody mounted is listed too, and choosing it mounts it; a mounted card can be ejected.
class VolumeDrives : public Drives {
public:
    using VolumeLister = std::function<std::vector<MountedVolume>()>;
    explicit VolumeDrives(
        SettingsStore& settings, VolumeLister listVolumes = [] { return ReadMountedVolumes(); },
        DiskService* service = nullptr);
    // The volumes from the disk service, with the root file system as C: from the mount table
    // that `listMounted` reads. While the service does not serve, the mounted volumes are those
    // of the mount table, as without the service.
    VolumeDrives(
        SettingsStore& settings, DiskService& service,
        VolumeLister listMounted = [] { return ReadMountedVolumes(); });

    // The drives of mounted volumes.
    uint32_t LogicalDriveMask() override;
    std::string RootOf(char letter) override;
    std::string DescriptionOf(char letter) override;
    // Also the drives of volumes the disk service knows but nobody mounted.
    uint32_t ChoosableDriveMask() override;
    bool MakeReady(char letter, std::string& error) override;
    // Mounted read-only, or a medium the disk service says takes no writes.
    bool IsWriteProtected(char letter) override;
    // Where the desktop mounts removable media, not a volume of the machine's own table or of
    // the system's or the program's file system (see MountedVolume::removableMedia).
    bool IsRemovableMedia(char letter) override;
    std::string VolumeUuidOf(char letter) override;
    std::string ReaderOf(char letter) override;
    bool CanEject(char letter) override;
    bool Eject(char letter, std::string& error) override;
    Mounting MountingOf(char letter) override;
    Ejecting EjectingOf(char letter) override;

private:
    struct Drive {
        char letter;
        std::string mountPoint;  // "" for a volume nobody mounted
        std::string description;
        std::string serviceObject;
        std::string serviceDrive;
        bool canPowerOff = false;
        bool readOnly = false;
        std::string uuid;
        std::string reader;  // the service's name for the reader, else the device
        bool removableMedia = false;
    };
    const std::vector<Drive>& Current();
    const Drive* Find(char letter);

    SettingsStore& settings_;
    VolumeLister listVolumes_;
    DiskService* service_;
    LetterTable table_;
    bool listed_ = false;
    bool recorded_ = false;                 // the volumes last listed are learnt by the table
    std::vector<std::string> lastPresent_;  // what told the volumes last listed apart
    std::vector<Drive> drives_;
};

// What identifies a volume across runs: its UUID, else its device and label, else its mount point
// (else its device, for a volume nobody mounted).
std::string VolumeIdentity(const MountedVolume& volume);

// The disk service's file systems as volumes: the root file system first (from the mount
// table `mounted`), then the offered ones in sorted order of mount point, those nobody mounted
// last. A volume is read-only when the service says so or the mount table mounted it so.
std::vector<MountedVolume> ServiceVolumes(DiskService& service,
                                          const std::vector<MountedVolume>& mounted);
