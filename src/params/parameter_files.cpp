#include "params/parameter_files.h"

#include <cstdio>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "params/parameter_set.h"
#include "platform/message_text.h"
#include "platform/prompt.h"
#include "platform/services.h"

int StoreParameters(const std::string& path) {
    DeviceBlock& block = SharedDeviceBlock();
    ParameterSet& p = SharedParameterSet();
    int result = EncodeParameterRecord(block, p.fields);
    if (result == DB_OK) result = EncodeExtraParameterRecord(block, p.extra);
    if (result != DB_OK) return result;
    KeepAltParameterRecordInStep(block, p.fields);
    return DeviceBlockWrite(block, path);
}

bool LoadParameters(const std::string& path) {
    DeviceBlock& block = SharedDeviceBlock();
    ParameterSet& p = SharedParameterSet();
    if (DeviceBlockRead(block, path) != DB_OK) {
        ShowMessage("Could not read file!");
        return false;
    }
    if (DecodeParameterRecord(block, p.fields) != DB_OK) {
        ShowMessage("No correct parameters in file!");
        return false;
    }
    DecodeExtraParameterRecord(block, p.extra);
    for (int i = 0; i < WORKING_TIME_COUNT; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned(p.fields.workingTimes[i][0]),
                      unsigned(p.fields.workingTimes[i][1]));
        p.workingTimeTexts[i] = text;
    }
    RebuildDeviceSummary();
    return true;
}
