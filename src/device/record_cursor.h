#pragma once
#include <cstdint>
#include <cstring>

#include "device/device_block.h"

// Each record's fields are listed once, as a walk over a fields struct with a cursor (see
// identity_records.cpp): the reading cursor fills the fields from the record's body, the
// writing cursor puts them into it, in the same order, with the same widths.

// Reads the body of one placed record, field by field.
class RecordReader {
public:
    explicit RecordReader(const uint8_t* record) : p_(record + 1) {}
    void Byte(int32_t& v) { v = static_cast<int32_t>(Take(1)); }
    void Word(int32_t& v) { v = static_cast<int32_t>(Take(2)); }
    void Triple(int32_t& v) { v = static_cast<int32_t>(Take(3)); }
    // A text field of n bytes; its terminator is set after them.
    void Text(char* out, int n) {
        std::memcpy(out, p_, static_cast<size_t>(n));
        out[n] = 0;
        p_ += n;
    }

private:
    uint32_t Take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
        p_ += bytes;
        return v;
    }
    const uint8_t* p_;
};

// Writes the body of one placed record, field by field, little-endian.
class RecordWriter {
public:
    explicit RecordWriter(uint8_t* record) : p_(record + 1) {}
    void Byte(int32_t v) { Put(v, 1); }
    void Word(int32_t v) { Put(v, 2); }
    void Triple(int32_t v) { Put(v, 3); }
    void Text(const char* in, int n) {
        std::memcpy(p_, in, static_cast<size_t>(n));
        p_ += n;
    }

private:
    void Put(int32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *p_++ = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    }
    uint8_t* p_;
};

// The record of the type read into the fields by the walk; DB_ERR_ABSENT when it is absent.
template <typename Fields, typename Walk>
int DecodeRecord(DeviceBlock& block, int type, Fields& fields, Walk walk) {
    int position = DeviceBlockOffset(block, type);
    if (position < 0) return DB_ERR_ABSENT;
    RecordReader reader(block.bytes + position);
    walk(fields, reader);
    return DB_OK;
}

// The fields written by the walk into the record of the type (appended when absent);
// DB_ERR_SIZE when it does not fit.
template <typename Fields, typename Walk>
int EncodeRecord(DeviceBlock& block, int type, const Fields& fields, Walk walk) {
    if (DeviceBlockReserve(block, type) != DB_OK) return DB_ERR_SIZE;
    RecordWriter writer(block.bytes + DeviceBlockOffset(block, type));
    walk(fields, writer);
    return DB_OK;
}
