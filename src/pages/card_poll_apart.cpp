#include "pages/card_poll_apart.h"

#include <memory>
#include <string>

#include "device/card_poll.h"
#include "ui/job_runner.h"
#include "workbench/workbench.h"

unsigned PollCardApart(Workbench& bench, const std::function<void()>& applied) {
    unsigned flags = bench.drive.Poll();
    if (!(flags & PollDriveChanged)) return flags;
    unsigned number = ++bench.latestDeviceRead;
    const std::string drive = bench.drive.SelectedDrive();
    if (drive.empty()) {
        // No card: nothing to read, the information goes at once.
        ReloadDeviceData(drive, bench.deviceBlock, bench.summary);
        if (applied) applied();
        return flags;
    }
    struct Read {
        DeviceBlock block;
        DeviceSummary summary;
    };
    auto read = std::make_shared<Read>();
    Workbench* b = &bench;
    unsigned begun = bench.work.Begun();
    RunQuietJob([read, drive] { ReloadDeviceData(drive, read->block, read->summary); },
                [b, read, number, begun, applied] {
                    // A newer read is under way, or the person's own work (a load or store of
                    // the parameters) has had the block since: what this read found no longer
                    // counts.
                    if (number != b->latestDeviceRead || b->work.Begun() != begun) return;
                    b->deviceBlock = read->block;
                    b->summary = read->summary;
                    if (applied) applied();
                });
    return flags;
}
