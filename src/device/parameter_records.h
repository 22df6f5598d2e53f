#pragma once
#include <cstdint>

#include "device/device_block.h"

// Records that carry the dispenser's settings: types 3, 4 and 7.

constexpr int WORKING_TIME_COUNT = 14;

struct ParameterFields {
    int32_t workingTimes[WORKING_TIME_COUNT][2] = {};  // (hour, minute), Monday start first
    int32_t CwTemp = 0;
    int32_t HwTemp = 0;
    int32_t HwPreTemp = 0;
    int32_t Portion = 0;
    int32_t ExtraHot = 0;
    int32_t EcoMode = 0;
    int32_t Co2Cust = 0;
    int32_t PortionCust = 0;
    int32_t TouchTones = 0;
    int32_t Language = 0;
    int32_t WorkingTimer = 0;
};

struct ExtraParameterFields {
    int32_t ExtraHotTemp = 0;
    int32_t EcoModeDelay = 0;
    int32_t extraBytes[50] = {};
};

struct AltParameterFields {
    int32_t workingTimes[WORKING_TIME_COUNT][2] = {};
    int32_t coldTemp = 0;
    int32_t hotTemp = 0;
    int32_t hotPreTemp = 0;
    int32_t further[3] = {};
    int32_t words[7] = {};
};

int DecodeAltParameterRecord(DeviceBlock& block, AltParameterFields& fields);
int EncodeAltParameterRecord(DeviceBlock& block, const AltParameterFields& fields);
int DecodeParameterRecord(DeviceBlock& block, ParameterFields& fields);
int EncodeParameterRecord(DeviceBlock& block, const ParameterFields& fields);
int DecodeExtraParameterRecord(DeviceBlock& block, ExtraParameterFields& fields);
int EncodeExtraParameterRecord(DeviceBlock& block, const ExtraParameterFields& fields);

// Brings a record 3 that the block already holds in step with the parameters: its working
// times and temperatures follow them, its other values stay. A block without one is left alone.
void KeepAltParameterRecordInStep(DeviceBlock& block, const ParameterFields& fields);
