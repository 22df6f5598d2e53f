#pragma once
#include <functional>
#include <string>
#include <vector>

#include "card/volume_letters.h"
#include "platform/drives.h"
#include "platform/mount_table_drives.h"

class SettingsStore;

// The PC's drive letters on a system without them: C: is the root file system, and every card
// volume keeps the letter it first got from run to run (the table of known volumes lives in
// the settings). A remembered letter thus means its volume or nothing. The mounted volumes are
// listed afresh at every query, so a card that is mounted or pulled shows at the next one.
class VolumeDrives : public Drives {
public:
    using VolumeLister = std::function<std::vector<MountedVolume>()>;
    explicit VolumeDrives(
        SettingsStore& settings, VolumeLister listVolumes = [] { return ReadMountedVolumes(); });

    uint32_t LogicalDriveMask() override;
    std::string RootOf(char letter) override;
    std::string DescriptionOf(char letter) override;

private:
    struct Drive {
        char letter;
        std::string mountPoint;
        std::string description;
    };
    const std::vector<Drive>& Current();

    SettingsStore& settings_;
    VolumeLister listVolumes_;
    LetterTable table_;
    bool listed_ = false;
    std::vector<std::string> lastPresent_;  // what told the volumes last listed apart
    std::vector<Drive> drives_;
};

// What identifies a volume across runs: its UUID, else its device and label, else its mount point.
std::string VolumeIdentity(const MountedVolume& volume);
