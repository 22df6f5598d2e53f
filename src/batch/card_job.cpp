#include "batch/card_job.h"

#include "batch/card_set.h"
#include "batch/card_sink.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "platform/card_lock.h"
#include "platform/write_protection.h"
#include "slideshow/slideshow_files.h"

const char* const kNoDeviceData = "no device data";

namespace {

std::string DeviceCodeOn(const std::string& card) {
    DeviceBlock block;
    if (DeviceBlockRead(block, card + "\\device.dat") != DB_OK) return kNoDeviceData;
    DeviceSummary summary;
    RebuildDeviceSummary(summary, block);
    std::string code = summary.Slot(0);
    return code.empty() ? kNoDeviceData : code;
}

}  // namespace

void WriteSetOnCard(const PreparedSet& prepared, const std::string& card, CardSink& sink) {
    sink.SetDeviceCode(DeviceCodeOn(card));
    const CardSet& set = prepared.set;
    if (IsWriteProtected(card + "\\")) {
        sink.Show(kCardWriteProtected);
        sink.Finish();
        return;
    }
    CardLock lock(CardRootOf(card + "\\"));
    if (!lock.Held()) {
        sink.Show(kCardLockStopped);
        sink.Finish();
        return;
    }
    // A card that failed a part gets no more of the set: its line tells the first failure.
    auto goOn = [&] { return !sink.StopRequested() && sink.Outcome() == STORE_OK; };
    if (!set.firmware.empty()) StoreFirmwarePackage(set.firmware, card, sink);
    if (!set.parameters.empty() && goOn()) {
        DeviceBlock block = prepared.block;
        StoreParametersOnCard(block, prepared.parameters, card, sink);
    }
    if (!set.slideshow.empty() && goOn()) SaveSlideshowOnCard(prepared.slides, card, sink);
    if (!set.labels.empty() && goOn())
        SaveLabels(card + "\\labels.dat", prepared.labels, "Could not write to SD card!", sink);
    sink.Finish();
}
