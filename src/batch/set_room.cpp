/*
 * Adds up, before anything is written, the room a prepared set needs on a card and the room its
 * old files would give back. Each part left out of the set adds nothing.
 */
#include "batch/set_room.h"

#include "batch/card_set.h"
#include "cardstore/card_session.h"
#include "device/device_block.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_file.h"
#include "platform/message_text.h"
#include "slideshow/slideshow_files.h"
#include "stores/store_texts.h"

StoreRoom SetRoomOn(const CardSession& session, const PreparedSet& prepared,
                    const std::string& card) {
    const std::string root = card + "\\";
    long long unit = AllocationUnitIn(session, root);
    StoreRoom room;
    room.free = FreeBytesIn(session, root);
    auto add = [&room](const StoreRoom& part) {
        room.needed += part.needed;
        room.replaced += part.replaced;
    };
    // A single file: its new size against the old file it replaces.
    auto file = [&](const char* name, long long size) {
        StoreRoom part;
        // For the two single files the size is a fixed constant, not the size of the source file.
        part.needed = RoomFor(size, unit);
        part.replaced = RoomTakenBy(session, root + name, unit);
        add(part);
    };
    const CardSet& set = prepared.set;
    // Measured on the snapshot, since that copy is what gets stored.
    if (!set.firmware.empty() && prepared.firmware)
        add(FirmwarePackageRoom(session, prepared.firmware->Path(), card));
    if (!set.parameters.empty()) file("velparam.dat", DEVICE_BLOCK_SIZE);
    if (!set.slideshow.empty()) add(SlideshowRoomOnCard(session, prepared.slides, card));
    if (!set.labels.empty()) file("labels.dat", LABELS_RECORD_SIZE);
    return room;
}

// Room of replaced files counts as available: with 80 MB free and 30 MB replaced, the text names
// 110 MB against the need.
std::string SetNoRoomText(const StoreRoom& room) {
    return MessageText(
        "Not enough room on the SD card: the set needs %s; free and taken by the files it "
        "replaces: %s. Nothing was changed.",
        RoomText(room.needed).c_str(), RoomText(room.free + room.replaced).c_str());
}
