#pragma once
#include <string>
#include <vector>

// Which drive holds the SD card: chosen by the user, remembered across runs, and watched once
// a second (PollCardDrive in device/card_poll.h reloads the card's device.dat on a change).

enum PollFlags : unsigned {
    PollDriveRestored = 1,  // nothing was selected; the remembered drive exists again
    PollDriveLost = 2,      // the selected drive no longer exists and was deselected
    PollDriveChanged = 4,   // the selection, or the card in its reader, differs from the one
                            // last polled
};

struct DriveList {
    std::vector<std::string> entries;       // "A:" to "Z:", alphabetical
    std::vector<std::string> descriptions;  // what each drive is (label or mount point), or ""
    int selected = -1;                      // the entry equal to the selected drive, or -1
};

class SettingsStore;

// The card drive the user chose last, as remembered for the next run ("E:"), "" for none: the
// one place that reads it.
std::string RememberedDrive(SettingsStore& settings);

// The card drive of the run: the selection and the drive whose device.dat was last loaded.
class DriveTracking {
public:
    // Where the chosen drive is remembered across runs; until this is called it is remembered
    // for the run only.
    void RememberIn(SettingsStore& settings) { settings_ = &settings; }
    // The selected card drive ("E:"), empty when none is selected.
    const std::string& SelectedDrive() const { return selected_; }

    // Follows the drives: restores the remembered drive when it is back, deselects a drive
    // that is gone; returns the flags of what happened.
    unsigned Poll();

    // Every drive the user may choose, the selection taken from the remembered drive.
    DriveList ReloadList();

    // Selects the drive and remembers it for the next run.
    void Choose(const std::string& drive);

    // What was read of the card did not reach the pages (other work had the card's data
    // meanwhile): the next poll reports a change, so that it is read again.
    void ReadAgain() { readAgain_ = true; }

private:
    std::string Remembered() const;
    SettingsStore* settings_ = nullptr;
    std::string selected_;
    std::string loaded_;
    std::string loadedVolume_;  // which volume was at the selected drive when it was loaded
    bool readAgain_ = false;
};

// Which volume is at the drive now, so that a card swapped for another at the same letter (even
// at the same mount point) is told apart: its file system UUID, where it is mounted and that
// mount's own number; "" when the drive does not exist.
std::string VolumeAtDrive(char letter);

// How often the pages that show card data poll the drive: 1000 ms. Tests set it shorter.
int CardPollIntervalMs();
void SetCardPollIntervalMs(int milliseconds);
