#include "device/card_poll.h"

#include "device/device_block.h"
#include "device/device_summary.h"

unsigned PollCardDrive() {
    unsigned result = PollSelectedDrive();
    if (result & PollDriveChanged) {
        const std::string& selected = SelectedDrive();
        ClearDeviceSummary();
        if (!selected.empty())
            DeviceBlockRead(SharedDeviceBlock(), selected + "\\device.dat");
        else
            DeviceBlockReset(SharedDeviceBlock());
        RebuildDeviceSummary();
    }
    return result;
}
