#include "pages/card_poll_apart.h"

#include "device/card_poll.h"
#include "platform/long_work.h"
#include "ui/job_runner.h"
#include "ui/page.h"
#include "workbench/workbench.h"

unsigned PollCardApart(Workbench& bench) {
    unsigned flags = bench.drive.Poll();
    if (flags & PollDriveChanged) {
        // The block and the summary are the job's until it ends: nothing may store them meanwhile.
        LongWorkScope busy(bench.work);
        const std::string drive = bench.drive.SelectedDrive();
        RunJob([&](Prompt&) { ReloadDeviceData(drive, bench.deviceBlock, bench.summary); },
               UserPrompt(), "Reading the device data from the SD card...");
    }
    return flags;
}
