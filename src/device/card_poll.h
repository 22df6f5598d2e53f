#pragma once
#include "card/drive_tracking.h"

struct DeviceBlock;
struct DeviceSummary;

// One poll of the card drive (the pages' one-second timer): follows the selected drive and,
// when it changed, reads its \device.dat into the device block (or empties the block when no
// drive is selected) and rebuilds the summary. Returns the flags of DriveTracking::Poll.
unsigned PollCardDrive(DriveTracking& drive, DeviceBlock& block, DeviceSummary& summary);

// Reads \device.dat of the card drive `drive` ("E:") into the block, or empties the block for
// no drive (""), and rebuilds the summary: the card access of a poll.
void ReloadDeviceData(const std::string& drive, DeviceBlock& block, DeviceSummary& summary);
