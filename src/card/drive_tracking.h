#pragma once
#include <string>
#include <vector>

// Which drive holds the SD card: chosen by the user, remembered across runs, and watched once
// a second so that the card's device.dat is reloaded whenever the selected drive changes.

enum PollFlags : unsigned {
    PollDriveRestored = 1,  // nothing was selected; the remembered drive exists again
    PollDriveLost = 2,      // the selected drive no longer exists and was deselected
    PollDriveChanged = 4,   // device data reloaded for a new selection, summary rebuilt
};

// The selected card drive ("E:"), empty when none is selected.
std::string& SelectedDrive();

unsigned PollCardDrive();

// How often the pages that show card data poll the drive: 1000 ms. Tests set it shorter.
int CardPollIntervalMs();
void SetCardPollIntervalMs(int milliseconds);

struct DriveList {
    std::vector<std::string> entries;       // "A:" to "Z:", alphabetical
    std::vector<std::string> descriptions;  // what each drive is (label or mount point), or ""
    int selected = -1;                      // the entry equal to SelectedDrive, or -1
};
DriveList ReloadDriveList();

void ChooseDrive(const std::string& drive);

// Forgets the selection and what was loaded, as at program start (for tests).
void ResetDriveTracking();
