#include "card/drive_tracking.h"

#include <cctype>

#include "platform/drives.h"
#include "platform/services.h"
#include "platform/settings_store.h"

namespace {

std::string& LoadedDrive() {
    static std::string loaded;
    return loaded;
}

std::string RememberedDrive() { return services().settings->ReadString("Device", "Drive", ""); }

// A drive text names an existing drive when its first character is a letter whose bit is set.
bool DriveExists(const std::string& drive, uint32_t mask) {
    if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0]))) return false;
    int bit = std::toupper(static_cast<unsigned char>(drive[0])) - 'A';
    return (mask >> bit) & 1u;
}

}  // namespace

std::string& SelectedDrive() {
    static std::string selected;
    return selected;
}

unsigned PollSelectedDrive() {
    unsigned result = 0;
    uint32_t mask = services().drives->LogicalDriveMask();
    std::string& selected = SelectedDrive();
    if (selected.empty()) {
        std::string remembered = RememberedDrive();
        if (DriveExists(remembered, mask)) {
            selected = remembered;
            result = PollDriveRestored;
        }
    } else if (!DriveExists(selected, mask)) {
        selected.clear();
        result = PollDriveLost;
    }
    if (selected != LoadedDrive()) {
        LoadedDrive() = selected;
        result |= PollDriveChanged;
    }
    return result;
}

DriveList ReloadDriveList() {
    SelectedDrive() = RememberedDrive();
    DriveList list;
    uint32_t mask = services().drives->LogicalDriveMask();
    for (int n = 0; n < 26; ++n) {
        if (!((mask >> n) & 1u)) continue;
        std::string entry{static_cast<char>('A' + n), ':'};
        if (list.selected < 0 && entry == SelectedDrive())
            list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(entry);
        list.descriptions.push_back(services().drives->DescriptionOf(entry[0]));
    }
    return list;
}

void ChooseDrive(const std::string& drive) {
    SelectedDrive() = drive;
    services().settings->WriteString("Device", "Drive", drive);
}

void ResetDriveTracking() {
    SelectedDrive().clear();
    LoadedDrive().clear();
}

namespace {
int pollIntervalMs = 1000;
}

int CardPollIntervalMs() { return pollIntervalMs; }

void SetCardPollIntervalMs(int milliseconds) { pollIntervalMs = milliseconds; }
