#include "params/parameter_files.h"

#include <cstdio>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "params/parameter_set.h"
#include "platform/card_lock.h"
#include "platform/prompt.h"
#include "platform/read_back.h"
#include "platform/write_protection.h"

int StoreParameters(DeviceBlock& block, const ParameterSet& p, const std::string& path) {
    int result = EncodeParameterRecord(block, p.fields);
    if (result == DB_OK) result = EncodeExtraParameterRecord(block, p.extra);
    if (result != DB_OK) return result;
    KeepAltParameterRecordInStep(block, p.fields);
    return DeviceBlockWrite(block, path);
}

bool StoreParametersOnCard(DeviceBlock& block, const ParameterSet& set, const std::string& cardRoot,
                           Prompt& prompt) {
    std::string path = cardRoot + "\\velparam.dat";
    if (IsWriteProtected(path)) {
        prompt.Show(kCardWriteProtected);
        return false;
    }
    // One store at a time onto the card, in this program and in any other.
    CardLock cardLock(CardRootOf(path));
    if (!cardLock.Held()) {
        prompt.Show(kCardLockStopped);
        return false;
    }
    switch (StoreParameters(block, set, path)) {
        case DB_OK:
            prompt.Show("Parameters written successfully");
            return true;
        case DB_ERR_NOT_KEPT:
            prompt.Show(NotKeptText({path}, true));
            return false;
        case DB_ERR_READ_ONLY:
            prompt.Show(kCardWriteProtected);
            return false;
        default:
            prompt.Show("Could not write to SD card!");
            return false;
    }
}

bool LoadParameters(DeviceBlock& block, ParameterSet& p, DeviceSummary& summary,
                    const std::string& path, Prompt& prompt) {
    if (DeviceBlockRead(block, path) != DB_OK) {
        prompt.Show("Could not read file!");
        return false;
    }
    if (DecodeParameterRecord(block, p.fields) != DB_OK) {
        prompt.Show("No correct parameters in file!");
        return false;
    }
    DecodeExtraParameterRecord(block, p.extra);
    for (int i = 0; i < WORKING_TIME_COUNT; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned(p.fields.workingTimes[i][0]),
                      unsigned(p.fields.workingTimes[i][1]));
        p.workingTimeTexts[i] = text;
    }
    RebuildDeviceSummary(summary, block);
    return true;
}
