#include "device/card_poll.h"

#include "device/device_block.h"
#include "device/device_summary.h"

unsigned PollCardDrive(DriveTracking& drive, DeviceBlock& block, DeviceSummary& summary) {
    unsigned result = drive.Poll();
    if (result & PollDriveChanged) {
        const std::string& selected = drive.SelectedDrive();
        ClearDeviceSummary(summary);
        if (!selected.empty())
            DeviceBlockRead(block, selected + "\\device.dat");
        else
            DeviceBlockReset(block);
        RebuildDeviceSummary(summary, block);
    }
    return result;
}
