/*
 * Keeps the device block and its summary in step with the selected card drive, reloading both when
 * a poll reports a change.
 */
#include "device/card_poll.h"

#include "device/device_block.h"
#include "device/device_summary.h"

unsigned PollCardDrive(DriveTracking& drive, DeviceBlock& block, DeviceSummary& summary) {
    unsigned result = drive.Poll();
    if (result & PollDriveChanged) ReloadDeviceData(drive.SelectedDrive(), block, summary);
    return result;
}

void ReloadDeviceData(const std::string& drive, DeviceBlock& block, DeviceSummary& summary) {
    // The rebuild skips absent records, so without this the previous card's texts would stay.
    ClearDeviceSummary(summary);
    if (!drive.empty())
        DeviceBlockRead(block, drive + "\\device.dat");
    else
        DeviceBlockReset(block);
    RebuildDeviceSummary(summary, block);
}
