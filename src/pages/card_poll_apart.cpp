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
    // What was shown belongs to the card that was there: it goes at once, and the new card's
    // data comes when it has been read.
    ReloadDeviceData("", bench.deviceBlock, bench.summary);
    if (applied) applied();
    if (drive.empty()) return flags;
    struct Read {
        DeviceBlock block;
        DeviceSummary summary;
    };
    auto read = std::make_shared<Read>();
    Workbench* b = &bench;
    unsigned begun = bench.work.Begun();
    RunQuietJob([read, drive] { ReloadDeviceData(drive, read->block, read->summary); },
                [b, read, number, begun, applied] {
                    // A newer read is under way: what this read found no longer counts.
                    if (number != b->latestDeviceRead) return;
                    // The person's own work (a load or store of the parameters) has had the
                    // block since: the card is read again once that work has ended.
                    if (b->work.Begun() != begun) {
                        b->drive.ReadAgain();
                        return;
                    }
                    b->deviceBlock = read->block;
                    b->summary = read->summary;
                    if (applied) applied();
                });
    return flags;
}
