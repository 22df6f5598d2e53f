#include "card/volume_drives.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "card/drive_tracking.h"
#include "card/letter_table_settings.h"
#include "platform/settings_store.h"

namespace {

// The letter of the card drive the user chose, which stays its volume's even when no other
// letter is left for a new one.
char ChosenLetter(SettingsStore& settings) {
    std::string drive = RememberedDrive(settings);
    return drive.empty() ? 0
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
}

// True when the mount table has the mount point mounted read-only.
bool MountedReadOnly(const std::vector<MountedVolume>& mounted, const std::string& mountPoint) {
    if (mountPoint.empty()) return false;
    for (const MountedVolume& v : mounted)
        if (v.mountPoint == mountPoint) return v.readOnly;
    return false;
}

}  // namespace

std::string VolumeIdentity(const MountedVolume& volume) {
    if (!volume.uuid.empty()) return "UUID=" + volume.uuid;
    if (!volume.label.empty()) return "DEVICE=" + volume.device + " LABEL=" + volume.label;
    if (volume.mountPoint.empty()) return "DEVICE=" + volume.device;
    return "PATH=" + volume.mountPoint;
}

std::vector<MountedVolume> ServiceVolumes(DiskService& service,
                                          const std::vector<MountedVolume>& mounted) {
    std::vector<MountedVolume> volumes;
    for (const MountedVolume& v : mounted)
        if (v.mountPoint == "/") volumes.push_back(v);
    std::vector<MountedVolume> cards;
    for (const ServiceVolume& s : service.Volumes()) {
        if (s.mountPoint == "/") continue;
        MountedVolume v;
        v.device = s.device;
        v.mountPoint = s.mountPoint;
        v.uuid = s.uuid;
        v.label = s.label;
        v.serviceObject = s.object;
        v.drive = s.drive;
        v.reader = s.reader;
        v.canPowerOff = s.canPowerOff;
        v.readOnly = s.readOnly || MountedReadOnly(mounted, s.mountPoint);
        // The service offers no system disk; one mounted where the mount table tells otherwise
        // (the machine's own table, /mnt) is no card for many at once either.
        v.removableMedia = true;
        for (const MountedVolume& m : mounted)
            if (!s.mountPoint.empty() && m.mountPoint == s.mountPoint)
                v.removableMedia = m.removableMedia;
        cards.push_back(v);
    }
    std::sort(cards.begin(), cards.end(), [](const MountedVolume& a, const MountedVolume& b) {
        return std::make_tuple(a.mountPoint.empty(), a.mountPoint, a.device) <
               std::make_tuple(b.mountPoint.empty(), b.mountPoint, b.device);
    });
    volumes.insert(volumes.end(), cards.begin(), cards.end());
    return volumes;
}

VolumeDrives::VolumeDrives(SettingsStore& settings, VolumeLister listVolumes, DiskService* service)
    : settings_(settings), listVolumes_(std::move(listVolumes)), service_(service) {}

VolumeDrives::VolumeDrives(SettingsStore& settings, DiskService& service, VolumeLister listMounted)
    : VolumeDrives(
          settings,
          [&service, listMounted] {
              std::vector<MountedVolume> mounted = listMounted();
              return service.Serving() ? ServiceVolumes(service, mounted) : mounted;
          },
          &service) {}

const std::vector<VolumeDrives::Drive>& VolumeDrives::Current() {
    if (!listed_)
        table_ = ReadLetterTable(settings_);  // at first use, once the settings are set up
    std::vector<MountedVolume> volumes = listVolumes_();
    std::vector<Drive> drives;
    std::vector<std::string> identities, present, formerly;
    std::vector<const MountedVolume*> cards;
    for (const MountedVolume& v : volumes) {
        if (v.mountPoint == "/") {
            drives.push_back({'C', "/", "/", "", "", false, v.readOnly, v.uuid, v.device, false});
            present.push_back(v.readOnly ? "/ ro" : "/");
            continue;
        }
        std::string identity = VolumeIdentity(v);
        // A copied card shares its UUID with the original; the second one present is told apart.
        if (std::find(identities.begin(), identities.end(), identity) != identities.end())
            identity += " AT=" + v.mountPoint;
        identities.push_back(identity);
        formerly.push_back(v.mountPoint.empty() || identity.rfind("PATH=", 0) == 0
                               ? std::string()
                               : "PATH=" + v.mountPoint);
        present.push_back(identity + "\n" + v.mountPoint + "\n" + v.label + "\n" + v.serviceObject +
                          (v.readOnly ? "\nro" : "") + (v.removableMedia ? "" : "\nfixed"));
        cards.push_back(&v);
    }
    // While the disk service's first answer is still to come, the mount table stands in: its
    // volumes are lettered from the table as it stands, which learns nothing from them, so that
    // a card only the service sees (nobody mounted it) does not count as gone for a moment.
    bool standIn = service_ && service_->Settling();
    if (listed_ && present == lastPresent_ && (recorded_ || standIn)) return drives_;
    std::vector<char> letters;
    if (standIn) {
        LetterTable untouched = table_;
        letters = AssignVolumeLetters(untouched, identities, ChosenLetter(settings_), formerly);
    } else {
        // Another running copy (the window and the command line at once) may have lettered a
        // volume meanwhile: the table is read again and written back under one lock, so that
        // a card gets one letter in all of them.
        settings_.Exclusively([&] {
            table_ = ReadLetterTable(settings_);
            letters = AssignVolumeLetters(table_, identities, ChosenLetter(settings_), formerly);
            WriteLetterTable(settings_, table_);
        });
    }
    recorded_ = !standIn;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (!letters[i]) continue;  // every letter taken by a present volume
        const MountedVolume& v = *cards[i];
        std::string what = v.label.empty() ? v.mountPoint : v.label;
        if (v.mountPoint.empty()) what = (v.label.empty() ? v.device : v.label) + ", not mounted";
        drives.push_back({letters[i], v.mountPoint, what, v.serviceObject, v.drive, v.canPowerOff,
                          v.readOnly, v.uuid, v.reader.empty() ? v.device : v.reader,
                          v.removableMedia});
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    listed_ = true;
    lastPresent_ = present;
    drives_ = drives;
    return drives_;
}

const VolumeDrives::Drive* VolumeDrives::Find(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const Drive& d : Current())
        if (d.letter == letter) return &d;
    return nullptr;
}

std::string VolumeDrives::VolumeUuidOf(char letter) {
    const Drive* d = Find(letter);
    return d ? d->uuid : "";
}

std::string VolumeDrives::ReaderOf(char letter) {
    const Drive* d = Find(letter);
    return d ? d->reader : "";
}

uint32_t VolumeDrives::LogicalDriveMask() {
    uint32_t mask = 0;
    for (const Drive& d : Current())
        if (!d.mountPoint.empty()) mask |= 1u << (d.letter - 'A');
    return mask;
}

uint32_t VolumeDrives::ChoosableDriveMask() {
    uint32_t mask = 0;
    for (const Drive& d : Current()) mask |= 1u << (d.letter - 'A');
    return mask;
}

std::string VolumeDrives::RootOf(char letter) {
    const Drive* d = Find(letter);
    return d ? d->mountPoint : "";
}

std::string VolumeDrives::DescriptionOf(char letter) {
    const Drive* d = Find(letter);
    return d ? d->description : "";
}

bool VolumeDrives::MakeReady(char letter, std::string& error) {
    const Drive* d = Find(letter);
    if (!d) {
        error = "the drive is not there";
        return false;
    }
    if (!d->mountPoint.empty()) return true;
    std::string object = d->serviceObject, mountPoint;
    return service_ && service_->Mount(object, mountPoint, error);
}

bool VolumeDrives::IsRemovableMedia(char letter) {
    const Drive* d = Find(letter);
    return d && d->removableMedia;
}

bool VolumeDrives::IsWriteProtected(char letter) {
    const Drive* d = Find(letter);
    return d && d->readOnly;
}

bool VolumeDrives::CanEject(char letter) {
    const Drive* d = Find(letter);
    return service_ && d && !d->mountPoint.empty() && !d->serviceObject.empty();
}

bool VolumeDrives::Eject(char letter, std::string& error) {
    Ejecting eject = EjectingOf(letter);
    if (!eject) {
        error = "the drive is not one the disk service knows";
        return false;
    }
    return eject(error);
}

Drives::Mounting VolumeDrives::MountingOf(char letter) {
    const Drive* d = Find(letter);
    if (!d) {
        return [](std::string&, std::string& error) {
            error = "the drive is not there";
            return false;
        };
    }
    DiskService* service = service_;
    std::string object = d->serviceObject, root = d->mountPoint;
    return [service, object, root](std::string& to, std::string& error) {
        to = root;
        return !root.empty() || (service && service->Mount(object, to, error));
    };
}

Drives::Ejecting VolumeDrives::EjectingOf(char letter) {
    const Drive* d = Find(letter);
    if (!service_ || !d || d->serviceObject.empty()) return nullptr;
    DiskService* service = service_;
    std::string object = d->serviceObject, drive = d->serviceDrive;
    bool powerOff = d->canPowerOff && !drive.empty();
    return [service, object, drive, powerOff](std::string& error) {
        if (!service->Unmount(object, error)) return false;
        // Unmounted, the card can be taken out; powering its drive off as well is a courtesy
        // the drive may refuse without harm.
        std::string ignored;
        if (powerOff) service->PowerOff(drive, ignored);
        return true;
    };
}
