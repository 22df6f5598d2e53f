#include "card/volume_drives.h"

#include <algorithm>
#include <cctype>

#include "card/letter_table_settings.h"
#include "platform/settings_store.h"

namespace {

// The letter of the card drive the user chose, which stays its volume's even when no other
// letter is left for a new one.
char ChosenLetter(SettingsStore& settings) {
    std::string drive = settings.ReadString("Device", "Drive", "");
    return drive.empty() ? 0
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
}

}  // namespace

std::string VolumeIdentity(const MountedVolume& volume) {
    if (!volume.uuid.empty()) return "UUID=" + volume.uuid;
    if (!volume.label.empty()) return "DEVICE=" + volume.device + " LABEL=" + volume.label;
    return "PATH=" + volume.mountPoint;
}

VolumeDrives::VolumeDrives(SettingsStore& settings, VolumeLister listVolumes)
    : settings_(settings), listVolumes_(std::move(listVolumes)) {}

const std::vector<VolumeDrives::Drive>& VolumeDrives::Current() {
    if (!listed_)
        table_ = ReadLetterTable(settings_);  // at first use, once the settings are set up
    std::vector<MountedVolume> volumes = listVolumes_();
    std::vector<Drive> drives;
    std::vector<std::string> identities, present;
    std::vector<const MountedVolume*> cards;
    for (const MountedVolume& v : volumes) {
        if (v.mountPoint == "/") {
            drives.push_back({'C', "/", "/"});
            present.push_back("/");
            continue;
        }
        std::string identity = VolumeIdentity(v);
        // A copied card shares its UUID with the original; the second one present is told apart.
        if (std::find(identities.begin(), identities.end(), identity) != identities.end())
            identity += " AT=" + v.mountPoint;
        identities.push_back(identity);
        present.push_back(identity + "\n" + v.mountPoint + "\n" + v.label);
        cards.push_back(&v);
    }
    if (listed_ && present == lastPresent_) return drives_;
    std::vector<char> letters = AssignVolumeLetters(table_, identities, ChosenLetter(settings_));
    WriteLetterTable(settings_, table_);
    for (size_t i = 0; i < cards.size(); ++i) {
        if (!letters[i]) continue;  // every letter taken by a present volume
        const MountedVolume& v = *cards[i];
        drives.push_back({letters[i], v.mountPoint, v.label.empty() ? v.mountPoint : v.label});
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    listed_ = true;
    lastPresent_ = present;
    drives_ = drives;
    return drives_;
}

uint32_t VolumeDrives::LogicalDriveMask() {
    uint32_t mask = 0;
    for (const Drive& d : Current()) mask |= 1u << (d.letter - 'A');
    return mask;
}

std::string VolumeDrives::RootOf(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const Drive& d : Current())
        if (d.letter == letter) return d.mountPoint;
    return "";
}

std::string VolumeDrives::DescriptionOf(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const Drive& d : Current())
        if (d.letter == letter) return d.description;
    return "";
}
