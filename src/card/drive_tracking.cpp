#include "card/drive_tracking.h"

#include <cctype>

#include "platform/drives.h"
#include "platform/services.h"
#include "platform/settings_keys.h"
#include "platform/settings_store.h"

namespace {

// A drive text names an existing drive when its first character is a letter whose bit is set.
bool DriveExists(const std::string& drive, uint32_t mask) {
    if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0]))) return false;
    int bit = std::toupper(static_cast<unsigned char>(drive[0])) - 'A';
    return (mask >> bit) & 1u;
}

int pollIntervalMs = 1000;

}  // namespace

std::string RememberedDrive(SettingsStore& settings) {
    return settings.ReadString(kChosenDrive.section, kChosenDrive.entry, kChosenDriveDefault);
}

std::string DriveTracking::Remembered() const {
    return settings_ ? RememberedDrive(*settings_) : selected_;
}

unsigned DriveTracking::Poll() {
    unsigned result = 0;
    uint32_t mask = CurrentDrives()->LogicalDriveMask();
    if (selected_.empty()) {
        std::string remembered = Remembered();
        if (DriveExists(remembered, mask)) {
            selected_ = remembered;
            result = PollDriveRestored;
        }
    } else if (!DriveExists(selected_, mask)) {
        selected_.clear();
        result = PollDriveLost;
    }
    if (selected_ != loaded_) {
        loaded_ = selected_;
        result |= PollDriveChanged;
    }
    return result;
}

DriveList DriveTracking::ReloadList() {
    selected_ = Remembered();
    DriveList list;
    uint32_t mask = CurrentDrives()->ChoosableDriveMask();
    for (int n = 0; n < 26; ++n) {
        if (!((mask >> n) & 1u)) continue;
        std::string entry{static_cast<char>('A' + n), ':'};
        if (list.selected < 0 && entry == selected_)
            list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(entry);
        list.descriptions.push_back(CurrentDrives()->DescriptionOf(entry[0]));
    }
    return list;
}

void DriveTracking::Choose(const std::string& drive) {
    selected_ = drive;
    if (settings_) settings_->WriteString(kChosenDrive.section, kChosenDrive.entry, drive);
}

int CardPollIntervalMs() { return pollIntervalMs; }

void SetCardPollIntervalMs(int milliseconds) { pollIntervalMs = milliseconds; }
