#pragma once
#include <cstdint>
#include <cstring>

#include "device/device_block.h"

// Walks the body of one placed record, reading or writing its fields in table order.
class RecordCursor {
public:
    RecordCursor(uint8_t* record) : p_(record + 1) {}

    uint32_t Byte() { return *p_++; }
    uint32_t Word() {
        uint32_t v = p_[0] | (p_[1] << 8);
        p_ += 2;
        return v;
    }
    uint32_t Triple() {
        uint32_t v = p_[0] | (p_[1] << 8) | (p_[2] << 16);
        p_ += 3;
        return v;
    }
    // Copies a text field of n bytes and sets the terminator after them.
    void Text(char* out, int n) {
        std::memcpy(out, p_, n);
        out[n] = 0;
        p_ += n;
    }

    void PutByte(uint32_t v) { *p_++ = static_cast<uint8_t>(v); }
    void PutWord(uint32_t v) {
        PutByte(v);
        PutByte(v >> 8);
    }
    void PutTriple(uint32_t v) {
        PutByte(v);
        PutByte(v >> 8);
        PutByte(v >> 16);
    }
    void PutText(const char* in, int n) {
        std::memcpy(p_, in, n);
        p_ += n;
    }

private:
    uint8_t* p_;
};

// The record of the type for reading, or null when it is absent.
inline uint8_t* FindRecord(DeviceBlock& block, int type) {
    int position = DeviceBlockOffset(block, type);
    return position < 0 ? nullptr : block.bytes + position;
}

// Places the record of the type (appended when absent) for writing, or null when it does not fit.
inline uint8_t* PlaceRecord(DeviceBlock& block, int type) {
    if (DeviceBlockReserve(block, type) != DB_OK) return nullptr;
    return block.bytes + DeviceBlockOffset(block, type);
}
