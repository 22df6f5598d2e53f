/*
 * Keeps typed records packed end to end in a fixed buffer and moves them to and from files. The
 * bytes below used hold the records, and the offset table says where the record of each type
 * starts, or -1. Reading a file resets the block, fills the buffer and builds the table;
 * DeviceBlockReserve appends at used, and DeviceBlockPutRecord copies into the place reserved. A
 * placed record does not move, so its offset holds until the next reset, read or index build.
 */
#include "device/device_block.h"

#include <cstdio>
#include <cstring>

#include "cardstore/card_session.h"
#include "cardstore/replacing_file.h"
#include "platform/files.h"

namespace {
// Indexed by type - 1, type byte included. One record of each type takes 239 of the 280 bytes, so
// room runs out only when a file brought duplicates.
constexpr int kRecordLengths[DEVICE_RECORD_TYPES] = {25, 8, 49, 41, 34, 29, 53};

bool ValidType(int type) { return type >= 1 && type <= DEVICE_RECORD_TYPES; }
}  // namespace

int RecordLength(int type) { return ValidType(type) ? kRecordLengths[type - 1] : 0; }

int DeviceBlockReset(DeviceBlock& block) {
    for (int32_t& o : block.offset) o = -1;
    block.used = 0;
    return DB_OK;
}

// Hops from type byte to type byte and cuts the block at the first record that is unknown or
// incomplete, keeping those before it. With 30 bytes, a type 1 record fills 0 to 24; a type 2
// record at 25 would need 33, so used becomes 25.
int DeviceBlockBuildIndex(DeviceBlock& block) {
    for (int32_t& o : block.offset) o = -1;
    int position = 0;
    while (position < block.used) {
        int type = block.bytes[position];
        if (!ValidType(type) || position + RecordLength(type) > block.used) {
            block.used = position;
            return DB_ERR_FORMAT;
        }
        // A later record of the same type takes over the entry; the earlier one stays in the bytes
        // but is no longer found.
        block.offset[type - 1] = position;
        position += RecordLength(type);
    }
    return DB_OK;
}

int DeviceBlockRead(DeviceBlock& block, const std::string& path) {
    DeviceBlockReset(block);
    FILE* f = OpenFile(path, "rb");
    if (!f) return DB_ERR_OPEN;
    // A longer file is read only up to the buffer's size, and the index build drops a record cut
    // off there.
    block.used = static_cast<int32_t>(std::fread(block.bytes, 1, DEVICE_BLOCK_SIZE, f));
    bool readError = std::ferror(f);
    std::fclose(f);
    if (readError) {  // a read error is no short file: nothing of it is taken
        block.used = 0;
        return DB_ERR_OPEN;
    }
    return DeviceBlockBuildIndex(block);
}

int DeviceBlockWrite(const DeviceBlock& block, const std::string& path) {
    return DeviceBlockWrite(CardSession(CardPlaceOf(path)), block, path);
}

int DeviceBlockWrite(const CardSession& session, const DeviceBlock& block,
                     const std::string& path) {
    switch (WriteWholeFile(session, path, block.bytes, static_cast<size_t>(block.used))) {
        case WHOLE_FILE_OK:
            return DB_OK;
        case WHOLE_FILE_ERR_CREATE:
            return DB_ERR_OPEN;
        case WHOLE_FILE_ERR_NOT_KEPT:
            return DB_ERR_NOT_KEPT;
        case WHOLE_FILE_ERR_UNREAD:
            return DB_ERR_UNREAD;
        case WHOLE_FILE_ERR_READ_ONLY:
            return DB_ERR_READ_ONLY;
        default:
            return DB_ERR_WRITE;
    }
}

// Lists the types in ascending order, not in the order of the bytes. With a null array it only
// counts; otherwise the array needs room for DEVICE_RECORD_TYPES entries.
int DeviceBlockListTypes(const DeviceBlock& block, uint8_t* types) {
    int count = 0;
    for (int type = 1; type <= DEVICE_RECORD_TYPES; ++type) {
        if (block.offset[type - 1] < 0) continue;
        if (types) types[count] = static_cast<uint8_t>(type);
        ++count;
    }
    return count;
}

// The buffer must hold the record's full length, at most MAX_RECORD_LENGTH; 0 means nothing was
// copied.
int DeviceBlockGetRecord(const DeviceBlock& block, uint8_t type, uint8_t* out) {
    int position = DeviceBlockOffset(block, type);
    if (position < 0) return 0;
    std::memcpy(out, block.bytes + position, RecordLength(type));
    return RecordLength(type);
}

int DeviceBlockPutRecord(DeviceBlock& block, const uint8_t* record, int length) {
    int type = record[0];
    if (!ValidType(type)) return DB_ERR_ABSENT;
    if (length != RecordLength(type)) return DB_ERR_SIZE;
    int result = DeviceBlockReserve(block, type);
    if (result != DB_OK) return result;
    std::memcpy(block.bytes + block.offset[type - 1], record, length);
    return DB_OK;
}

int DeviceBlockReserve(DeviceBlock& block, int type) {
    if (!ValidType(type)) return DB_ERR_ABSENT;
    if (block.offset[type - 1] >= 0) return DB_OK;
    if (block.used + RecordLength(type) > DEVICE_BLOCK_SIZE) return DB_ERR_SIZE;
    block.offset[type - 1] = block.used;
    // Only the type byte is set. The body keeps whatever the buffer held, so the caller must fill
    // it.
    block.bytes[block.used] = static_cast<uint8_t>(type);
    block.used += RecordLength(type);
    return DB_OK;
}

int DeviceBlockOffset(const DeviceBlock& block, int type) {
    return ValidType(type) ? block.offset[type - 1] : -1;
}
