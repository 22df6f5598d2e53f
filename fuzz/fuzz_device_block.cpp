// The device data block as read from a card: indexing, every record decoder, the summary, and
// encoding the parameter records back into what was read.
#include <cstring>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "device/identity_records.h"
#include "device/parameter_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DeviceBlock block;
    static DeviceSummary summary;
    DeviceBlockReset(block);
    block.used = static_cast<int32_t>(size < DEVICE_BLOCK_SIZE ? size : DEVICE_BLOCK_SIZE);
    std::memcpy(block.bytes, data, static_cast<size_t>(block.used));
    int result = DeviceBlockBuildIndex(block);
    if (result != DB_OK && result != DB_ERR_FORMAT) __builtin_trap();
    uint8_t types[7], record[MAX_RECORD_LENGTH];
    int count = DeviceBlockListTypes(block, types);
    for (int i = 0; i < count; ++i)
        if (DeviceBlockGetRecord(block, types[i], record) != RecordLength(types[i]))
            __builtin_trap();
    for (int t = 0; t <= 8; ++t) DeviceBlockGetRecord(block, static_cast<uint8_t>(t), record);

    IdentityFields identity;
    SevenByteFields seven;
    CounterFields counter;
    WordTableFields words;
    ParameterFields parameters;
    ExtraParameterFields extra;
    AltParameterFields alt;
    DecodeIdentityRecord(block, identity);
    DecodeSevenByteRecord(block, seven);
    DecodeCounterRecord(block, counter);
    DecodeWordTableRecord(block, words);
    DecodeParameterRecord(block, parameters);
    DecodeExtraParameterRecord(block, extra);
    DecodeAltParameterRecord(block, alt);
    ClearDeviceSummary(summary);
    RebuildDeviceSummary(summary, block);
    for (int i = 0; i < SUMMARY_SLOTS; ++i)
        if (std::strlen(summary.texts[i]) > 15) __builtin_trap();

    // Storing puts records 4 and 7 in place (appending them when they fit) and never grows past
    // 280.
    EncodeParameterRecord(block, parameters);
    EncodeExtraParameterRecord(block, extra);
    KeepAltParameterRecordInStep(block, parameters);
    if (block.used > DEVICE_BLOCK_SIZE) __builtin_trap();
    DeviceBlock copy = block;
    if (DeviceBlockBuildIndex(copy) != DB_OK) __builtin_trap();
    return 0;
}
