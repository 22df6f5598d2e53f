#include "params/parameter_files.h"

#include <cstdio>

#include "device/device_block.h"
#include "device/device_summary.h"
#include "params/parameter_set.h"
#include "platform/card_lock.h"
#include "platform/card_store_begin.h"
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

StoreResult StoreParametersOnCard(DeviceBlock& block, const ParameterSet& set,
                                  const std::string& cardRoot, Prompt& prompt) {
    StoreReport report(prompt);
    std::string path = cardRoot + "\\velparam.dat";
    auto cardLock = BeginCardStore(path, report);
    if (!cardLock) return report.Result();
    switch (StoreParameters(block, set, path)) {
        case DB_OK:
            report.AddFile(path, DEVICE_BLOCK_SIZE);
            report.Closing(STORE_OK, "Parameters written successfully");
            break;
        case DB_ERR_NOT_KEPT:
            report.Closing(STORE_NOT_KEPT, NotKeptText({path}, true));
            break;
        case DB_ERR_UNREAD:
            TellNotKept(report, {path}, errno, true);
            break;
        case DB_ERR_READ_ONLY:
            report.Closing(STORE_WRITE_PROTECTED, kCardWriteProtected);
            break;
        default:
            report.Closing(STORE_FAILED, "Could not write to SD card!");
            break;
    }
    cardLock.reset();  // the card is free before its closing message waits for OK
    return report.Result();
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
