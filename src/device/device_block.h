#pragma once
#include <cstdint>
#include <string>

// The typed-record container shared by device.dat, velparam.dat and .par files: a plain
// sequence of records of at most 280 bytes, each starting with its type byte 1 to 7.

constexpr int DEVICE_BLOCK_SIZE = 280;
constexpr int DEVICE_RECORD_TYPES = 7;
constexpr int MAX_RECORD_LENGTH = 53;

enum DeviceBlockResult {
    DB_OK = 0,
    DB_ERR_OPEN = -1,
    DB_ERR_WRITE = -3,
    DB_ERR_ABSENT = -4,
    DB_ERR_SIZE = -5,
    DB_ERR_FORMAT = -6,
    DB_ERR_NOT_KEPT = -7,   // written, but the card gave other bytes back: the old file stays
    DB_ERR_READ_ONLY = -8,  // the medium refused the write as read-only
    DB_ERR_UNREAD = -9,     // written, but it could not be read back; errno tells why
};

class CardSession;

struct DeviceBlock {
    uint8_t bytes[DEVICE_BLOCK_SIZE];
    int32_t used = 0;
    int32_t offset[DEVICE_RECORD_TYPES] = {-1, -1, -1, -1, -1, -1, -1};
};

// Total length of a record of the type, type byte included; 0 for a type outside 1 to 7.
int RecordLength(int type);

int DeviceBlockReset(DeviceBlock& block);
int DeviceBlockBuildIndex(DeviceBlock& block);
int DeviceBlockRead(DeviceBlock& block, const std::string& path);
// Writes the block as the whole file at `path`, within a store's session; without one, on its own
// (the PC's files, or a card's outside any store).
int DeviceBlockWrite(const CardSession& session, const DeviceBlock& block, const std::string& path);
int DeviceBlockWrite(const DeviceBlock& block, const std::string& path);
int DeviceBlockListTypes(const DeviceBlock& block, uint8_t* types);
int DeviceBlockGetRecord(const DeviceBlock& block, uint8_t type, uint8_t* out);
int DeviceBlockPutRecord(DeviceBlock& block, const uint8_t* record, int length);
int DeviceBlockReserve(DeviceBlock& block, int type);

// Position of the record of the type, or -1 when absent or the type is outside 1 to 7.
int DeviceBlockOffset(const DeviceBlock& block, int type);
