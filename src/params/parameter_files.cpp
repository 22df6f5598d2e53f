/*
 * Moves the parameter set to and from a file by way of a device block: storing encodes the set
 * into the block and writes the block whole, loading reads a block and decodes the set out of it.
 * Both directions change the caller's block, and a store does so even when the write then fails.
 */
#include "params/parameter_files.h"

#include <cstdio>

#include "cardstore/card_lock.h"
#include "cardstore/read_back.h"
#include "cardstore/replacing_file.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "params/parameter_set.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "stores/begin_store.h"
#include "stores/store_texts.h"

// The device block's write reports its file's fate in the whole-file codes.
static_assert(int(DB_OK) == int(WHOLE_FILE_OK) &&
              int(DB_ERR_NOT_KEPT) == int(WHOLE_FILE_ERR_NOT_KEPT) &&
              int(DB_ERR_READ_ONLY) == int(WHOLE_FILE_ERR_READ_ONLY) &&
              int(DB_ERR_UNREAD) == int(WHOLE_FILE_ERR_UNREAD));

int StoreParameters(const CardSession& session, DeviceBlock& block, const ParameterSet& p,
                    const std::string& path) {
    // The encoders change only the block in memory, so a record that fails to encode returns its
    // code before the file at `path` is touched.
    int result = EncodeParameterRecord(block, p.fields);
    if (result == DB_OK) result = EncodeExtraParameterRecord(block, p.extra);
    if (result != DB_OK) return result;
    KeepAltParameterRecordInStep(block, p.fields);
    return DeviceBlockWrite(session, block, path);
}

int StoreParameters(DeviceBlock& block, const ParameterSet& p, const std::string& path) {
    return StoreParameters(CardSession(CardPlaceOf(path)), block, p, path);
}

StoreResult StoreParametersOnCard(DeviceBlock& block, const ParameterSet& set,
                                  const std::string& cardRoot, Prompt& prompt) {
    StoreReport report(prompt);
    std::string path = cardRoot + "\\velparam.dat";
    auto session = BeginStore(path, report);
    if (!session) return report.Result();
    // The identity and counter records go with the card written: they are read from its own
    // device.dat now, never taken from a block another card gave (one swapped meanwhile).
    DeviceBlock own;
    // Read into a block of its own, so that a failed read leaves the caller's block as it was.
    // This must come before the encoding, or the copy would overwrite the new parameter records.
    if (DeviceBlockRead(own, cardRoot + "\\device.dat") == DB_OK) block = own;
    TellWholeFileStored(report, StoreParameters(*session, block, set, path), path,
                        DEVICE_BLOCK_SIZE, "Parameters written successfully",
                        "Could not write to SD card!");
    session.reset();  // the card is free before its closing message waits for OK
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
    // The result is not looked at: a block whose record 7 does not decode still loads.
    DecodeExtraParameterRecord(block, p.extra);
    for (int i = 0; i < WORKING_TIME_COUNT; ++i) {
        char text[32];
        // The pair is not range-checked here: 6 and 5 give "06:05", and 30 and 0 give "30:00",
        // which the page refuses when it parses the text.
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned(p.fields.workingTimes[i][0]),
                      unsigned(p.fields.workingTimes[i][1]));
        p.workingTimeTexts[i] = text;
    }
    RebuildDeviceSummary(summary, block);
    return true;
}
