/*
 * Reads a card's device code and stores a prepared set on one card. The set's store begins a
 * session first, then measures room through it, then runs the parts one after another through a
 * shared lambda. One report gathers the outcomes, and one flag, once set, turns the remaining
 * parts into no-ops.
 */
#include "batch/card_job.h"

#include "batch/card_set.h"
#include "batch/set_room.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "slideshow/slideshow_files.h"
#include "stores/begin_store.h"

const char* const kNoDeviceData = "no device data";

std::string DeviceCodeOn(const std::string& card) {
    DeviceBlock block;
    if (DeviceBlockRead(block, card + "\\device.dat") != DB_OK) return kNoDeviceData;
    DeviceSummary summary;
    RebuildDeviceSummary(summary, block);
    std::string code = summary.Slot(0);
    // An unreadable block and an empty first slot give the same text, so callers get no separate
    // error.
    return code.empty() ? kNoDeviceData : code;
}

StoreResult WriteSetOnCard(const PreparedSet& prepared, const std::string& card, Prompt& prompt,
                           const SetWritingEvents& events) {
    StoreReport report(prompt);
    // The card is held for the whole set: no other store comes between its parts.
    auto session = BeginStore(card + "\\", report);
    if (!session) return report.Result();
    // A card without room for the whole set gets none of it: no part is written only for a
    // later one to fail for room.
    StoreRoom room = SetRoomOn(*session, prepared, card);
    if (!room.FitsInPlace()) {
        report.Failed(SetNoRoomText(room));
        return report.Result();
    }
    const CardSet& set = prepared.set;
    bool failed = false;
    // Takes the store as a callable, so a skipped part does no work at all.
    auto part = [&](bool given, const char* name, const auto& store) {
        if (!given || failed) return;
        // Asked only between parts: a stop during "parameters" lets that store end, then
        // "slideshow" is neither begun nor told, and "labels" is skipped by the flag.
        if (events.stopped()) {
            report.Mark(STORE_STOPPED);
            failed = true;
            return;
        }
        events.partBegins(name);
        StoreResult result = store();
        events.partEnded(name, result);
        report.Include(result);
        failed = !result.Stored();
    };
    part(!set.firmware.empty(), "firmware",
         [&] { return StoreFirmwarePackage(prepared.firmware->Path(), card, prompt); });
    part(!set.parameters.empty(), "parameters", [&] {
        // A copy for this call, since the batch's jobs share one const set across their threads.
        DeviceBlock block = prepared.block;
        return StoreParametersOnCard(block, prepared.parameters, card, prompt);
    });
    part(!set.slideshow.empty(), "slideshow",
         [&] { return SaveSlideshowOnCard(prepared.slides, card, prompt); });
    part(!set.labels.empty(), "labels", [&] {
        return SaveLabels(card + "\\labels.dat", prepared.labels, "Could not write to SD card!",
                          prompt);
    });
    return report.Result();
}
