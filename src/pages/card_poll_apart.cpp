#include "pages/card_poll_apart.h"

#include <memory>
#include <string>

#include "device/card_poll.h"
#include "ui/job_runner.h"
#include "workbench/workbench.h"

namespace {

void ApplyRead(Workbench& bench, const std::function<void()>& applied) {
    bench.deviceBlock = bench.deviceRead.block;
    bench.summary = bench.deviceRead.summary;
    bench.deviceRead.pending = false;
    if (applied) applied();
}

}  // namespace

unsigned PollCardApart(Workbench& bench, const std::function<void()>& applied) {
    if (bench.deviceRead.pending && !bench.work.Running()) ApplyRead(bench, applied);
    unsigned flags = bench.drive.Poll();
    if (!(flags & PollDriveChanged)) return flags;
    unsigned number = ++bench.deviceRead.latest;
    bench.deviceRead.pending = false;  // an older read no longer counts
    struct Read {
        DeviceBlock block;
        DeviceSummary summary;
    };
    auto read = std::make_shared<Read>();
    const std::string drive = bench.drive.SelectedDrive();
    if (drive.empty()) {
        // No card: nothing to read, the information goes at once.
        ReloadDeviceData(drive, bench.deviceRead.block, bench.deviceRead.summary);
        bench.deviceRead.pending = true;
        if (!bench.work.Running()) ApplyRead(bench, applied);
        return flags;
    }
    Workbench* b = &bench;
    RunQuietJob([read, drive] { ReloadDeviceData(drive, read->block, read->summary); },
                [b, read, number, applied] {
                    if (number != b->deviceRead.latest) return;  // a newer read is under way
                    b->deviceRead.block = read->block;
                    b->deviceRead.summary = read->summary;
                    b->deviceRead.pending = true;
                    // Long work (a store of the parameters) may be using the block now.
                    if (!b->work.Running()) ApplyRead(*b, applied);
                });
    return flags;
}
