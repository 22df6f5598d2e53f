/*
 * Gives four record types of the device block a plain struct each, with a function to decode it
 * and one to encode it. Encoding appends a record that is absent.
 */
#pragma once
#include <cstdint>

#include "device/device_block.h"

// Records that describe the dispenser itself: types 1, 2, 5 and 6.

struct IdentityFields {
    // Twelve bytes in the record, plus the terminator that the reader adds.
    char deviceCode[13] = {};
    char extraText[13] = {};
};

struct SevenByteFields {
    int32_t values[7] = {};
};

struct CounterFields {
    char softwareVersion[7] = {};
    char hardwareVersion[7] = {};
    int32_t firstUse[3] = {};
    // This and the following counters are stored in three bytes, so higher bits are lost on
    // encoding.
    int32_t totalRuntime = 0;
    int32_t ambient = 0;
    int32_t chilled = 0;
    int32_t sparkling = 0;
    int32_t hot = 0;
    int32_t operatingTime = 0;
};

struct WordTableFields {
    // Stored in one byte each: 300 would come back as 44.
    int32_t bytes[10] = {};
    int32_t words[9] = {};
};

int DecodeIdentityRecord(DeviceBlock& block, IdentityFields& fields);
int EncodeIdentityRecord(DeviceBlock& block, const IdentityFields& fields);
int DecodeSevenByteRecord(DeviceBlock& block, SevenByteFields& fields);
int EncodeSevenByteRecord(DeviceBlock& block, const SevenByteFields& fields);
int DecodeCounterRecord(DeviceBlock& block, CounterFields& fields);
int EncodeCounterRecord(DeviceBlock& block, const CounterFields& fields);
int DecodeWordTableRecord(DeviceBlock& block, WordTableFields& fields);
int EncodeWordTableRecord(DeviceBlock& block, const WordTableFields& fields);
