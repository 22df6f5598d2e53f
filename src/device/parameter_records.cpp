#include "device/parameter_records.h"

#include "device/record_cursor.h"

namespace {

void ReadTimes(RecordCursor& c, int32_t (&times)[WORKING_TIME_COUNT][2]) {
    for (auto& pair : times) {
        pair[0] = static_cast<int32_t>(c.Byte());
        pair[1] = static_cast<int32_t>(c.Byte());
    }
}

void WriteTimes(RecordCursor& c, const int32_t (&times)[WORKING_TIME_COUNT][2]) {
    for (const auto& pair : times) {
        c.PutByte(static_cast<uint32_t>(pair[0]));
        c.PutByte(static_cast<uint32_t>(pair[1]));
    }
}

}  // namespace

int DecodeAltParameterRecord(DeviceBlock& block, AltParameterFields& f) {
    uint8_t* record = FindRecord(block, 3);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    ReadTimes(c, f.workingTimes);
    f.coldTemp = static_cast<int32_t>(c.Byte());
    f.hotTemp = static_cast<int32_t>(c.Byte());
    f.hotPreTemp = static_cast<int32_t>(c.Byte());
    for (int32_t& v : f.further) v = static_cast<int32_t>(c.Byte());
    for (int32_t& v : f.words) v = static_cast<int32_t>(c.Word());
    return DB_OK;
}

int EncodeAltParameterRecord(DeviceBlock& block, const AltParameterFields& f) {
    uint8_t* record = PlaceRecord(block, 3);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    WriteTimes(c, f.workingTimes);
    c.PutByte(static_cast<uint32_t>(f.coldTemp));
    c.PutByte(static_cast<uint32_t>(f.hotTemp));
    c.PutByte(static_cast<uint32_t>(f.hotPreTemp));
    for (int32_t v : f.further) c.PutByte(static_cast<uint32_t>(v));
    for (int32_t v : f.words) c.PutWord(static_cast<uint32_t>(v));
    return DB_OK;
}

int DecodeParameterRecord(DeviceBlock& block, ParameterFields& f) {
    uint8_t* record = FindRecord(block, 4);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    ReadTimes(c, f.workingTimes);
    f.CwTemp = static_cast<int32_t>(c.Byte());
    f.HwTemp = static_cast<int32_t>(c.Byte());
    f.HwPreTemp = static_cast<int32_t>(c.Byte());
    f.Portion = static_cast<int32_t>(c.Word());
    for (int32_t* option : {&f.ExtraHot, &f.EcoMode, &f.Co2Cust, &f.PortionCust, &f.TouchTones,
                            &f.Language, &f.WorkingTimer})
        *option = static_cast<int32_t>(c.Byte());
    return DB_OK;
}

int EncodeParameterRecord(DeviceBlock& block, const ParameterFields& f) {
    uint8_t* record = PlaceRecord(block, 4);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    WriteTimes(c, f.workingTimes);
    c.PutByte(static_cast<uint32_t>(f.CwTemp));
    c.PutByte(static_cast<uint32_t>(f.HwTemp));
    c.PutByte(static_cast<uint32_t>(f.HwPreTemp));
    c.PutWord(static_cast<uint32_t>(f.Portion));
    for (int32_t option : {f.ExtraHot, f.EcoMode, f.Co2Cust, f.PortionCust, f.TouchTones,
                           f.Language, f.WorkingTimer})
        c.PutByte(static_cast<uint32_t>(option));
    return DB_OK;
}

int DecodeExtraParameterRecord(DeviceBlock& block, ExtraParameterFields& f) {
    uint8_t* record = FindRecord(block, 7);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    f.ExtraHotTemp = static_cast<int32_t>(c.Byte());
    f.EcoModeDelay = static_cast<int32_t>(c.Byte());
    for (int32_t& v : f.extraBytes) v = static_cast<int32_t>(c.Byte());
    return DB_OK;
}

int EncodeExtraParameterRecord(DeviceBlock& block, const ExtraParameterFields& f) {
    uint8_t* record = PlaceRecord(block, 7);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    c.PutByte(static_cast<uint32_t>(f.ExtraHotTemp));
    c.PutByte(static_cast<uint32_t>(f.EcoModeDelay));
    for (int32_t v : f.extraBytes) c.PutByte(static_cast<uint32_t>(v));
    return DB_OK;
}

void KeepAltParameterRecordInStep(DeviceBlock& block, const ParameterFields& fields) {
    AltParameterFields alt;
    if (DecodeAltParameterRecord(block, alt) != DB_OK) return;
    for (int i = 0; i < WORKING_TIME_COUNT; ++i) {
        alt.workingTimes[i][0] = fields.workingTimes[i][0];
        alt.workingTimes[i][1] = fields.workingTimes[i][1];
    }
    alt.coldTemp = fields.CwTemp;
    alt.hotTemp = fields.HwTemp;
    alt.hotPreTemp = fields.HwPreTemp;
    EncodeAltParameterRecord(block, alt);
}
