/*
 * Follows the chosen card drive by comparing, at each poll, the selection and the volume behind it
 * with what the last poll saw. Poll() drops a drive that is gone and takes up the remembered one
 * when it is back. Choose() sets the selection and writes it to the settings, if there are any.
 */
#include "card/drive_tracking.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>

#include "platform/drives.h"
#include "platform/services.h"
#include "platform/settings_keys.h"
#include "platform/settings_store.h"

namespace {

// A drive text names an existing drive when its first character is a letter whose bit is set.
bool DriveExists(const std::string& drive, uint32_t mask) {
    if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0]))) return false;
    // Bit 0 is A, so "E:" tests bit 4: a mask of 0x14 holds C and E.
    int bit = std::toupper(static_cast<unsigned char>(drive[0])) - 'A';
    return (mask >> bit) & 1u;
}

int pollIntervalMs = 1000;

// The unique mount number that newer kernels give (never reused while the system runs).
constexpr unsigned kMountIdUnique = 0x4000U;

// The mount's own number for the folder a volume is mounted at; "" when the system tells none.
std::string MountOf(const std::string& root) {
    struct statx st {};
    // The flags keep the query from triggering an automount or forcing a sync with a remote file
    // system.
    if (root.empty() || ::statx(AT_FDCWD, root.c_str(), AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                                kMountIdUnique | STATX_MNT_ID, &st) != 0)
        return "";
    std::string device = std::to_string(st.stx_dev_major) + ":" + std::to_string(st.stx_dev_minor);
    // The mask tells which kind of number the kernel filled in. The word keeps the two kinds from
    // comparing equal.
    const char* kind = (st.stx_mask & kMountIdUnique) ? " unique " : " mount ";
    return device + kind + std::to_string(st.stx_mnt_id);
}

}  // namespace

std::string VolumeAtDrive(char letter) {
    Drives* drives = CurrentDrives();
    if (!drives) return "";
    std::string root = drives->RootOf(letter);
    if (root.empty()) return "";
    // Compared only as a whole: a change in any of the three lines means another volume or another
    // mount.
    return drives->VolumeUuidOf(letter) + "\n" + root + "\n" + MountOf(root);
}

std::string RememberedDrive(SettingsStore& settings) {
    return settings.ReadString(kChosenDrive.section, kChosenDrive.entry, kChosenDriveDefault);
}

std::string DriveTracking::Remembered() const {
    // With settings the stored choice outlives a lost drive, because Poll() clears only selected_.
    return settings_ ? RememberedDrive(*settings_) : selected_;
}

// A loaded drive "E:" that disappears gives PollDriveLost | PollDriveChanged, 2 | 4 = 6. When it
// comes back, a later poll gives 1 | 4 = 5.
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
    std::string volume = selected_.empty() ? "" : VolumeAtDrive(selected_[0]);
    // The volume is compared too, so a card swapped under the same letter counts as a change. The
    // new state is stored at once, so each change is reported by one poll only.
    if (selected_ != loaded_ || volume != loadedVolume_ || readAgain_) {
        loaded_ = selected_;
        loadedVolume_ = volume;
        readAgain_ = false;
        result |= PollDriveChanged;
    }
    return result;
}

DriveList DriveTracking::ReloadList() {
    // The remembered drive is taken even if it is absent. No entry then matches, list.selected
    // stays -1, and the next Poll() deselects it.
    selected_ = Remembered();
    DriveList list;
    // This mask holds the drives offered for choice, while Poll() tests against the logical
    // drives.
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
