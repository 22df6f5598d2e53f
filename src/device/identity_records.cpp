#include "device/identity_records.h"

#include "device/record_cursor.h"

int DecodeIdentityRecord(DeviceBlock& block, IdentityFields& fields) {
    uint8_t* record = FindRecord(block, 1);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    c.Text(fields.deviceCode, 12);
    c.Text(fields.extraText, 12);
    return DB_OK;
}

int EncodeIdentityRecord(DeviceBlock& block, const IdentityFields& fields) {
    uint8_t* record = PlaceRecord(block, 1);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    c.PutText(fields.deviceCode, 12);
    c.PutText(fields.extraText, 12);
    return DB_OK;
}

int DecodeSevenByteRecord(DeviceBlock& block, SevenByteFields& fields) {
    uint8_t* record = FindRecord(block, 2);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    for (int32_t& v : fields.values) v = static_cast<int32_t>(c.Byte());
    return DB_OK;
}

int EncodeSevenByteRecord(DeviceBlock& block, const SevenByteFields& fields) {
    uint8_t* record = PlaceRecord(block, 2);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    for (int32_t v : fields.values) c.PutByte(static_cast<uint32_t>(v));
    return DB_OK;
}

int DecodeCounterRecord(DeviceBlock& block, CounterFields& fields) {
    uint8_t* record = FindRecord(block, 5);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    c.Text(fields.softwareVersion, 6);
    c.Text(fields.hardwareVersion, 6);
    for (int32_t& part : fields.firstUse) part = static_cast<int32_t>(c.Byte());
    for (int32_t* total : {&fields.totalRuntime, &fields.ambient, &fields.chilled,
                           &fields.sparkling, &fields.hot, &fields.operatingTime})
        *total = static_cast<int32_t>(c.Triple());
    return DB_OK;
}

int EncodeCounterRecord(DeviceBlock& block, const CounterFields& fields) {
    uint8_t* record = PlaceRecord(block, 5);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    c.PutText(fields.softwareVersion, 6);
    c.PutText(fields.hardwareVersion, 6);
    for (int32_t part : fields.firstUse) c.PutByte(static_cast<uint32_t>(part));
    for (int32_t total : {fields.totalRuntime, fields.ambient, fields.chilled, fields.sparkling,
                          fields.hot, fields.operatingTime})
        c.PutTriple(static_cast<uint32_t>(total));
    return DB_OK;
}

int DecodeWordTableRecord(DeviceBlock& block, WordTableFields& fields) {
    uint8_t* record = FindRecord(block, 6);
    if (!record) return DB_ERR_ABSENT;
    RecordCursor c(record);
    for (int32_t& v : fields.bytes) v = static_cast<int32_t>(c.Byte());
    for (int32_t& v : fields.words) v = static_cast<int32_t>(c.Word());
    return DB_OK;
}

int EncodeWordTableRecord(DeviceBlock& block, const WordTableFields& fields) {
    uint8_t* record = PlaceRecord(block, 6);
    if (!record) return DB_ERR_SIZE;
    RecordCursor c(record);
    for (int32_t v : fields.bytes) c.PutByte(static_cast<uint32_t>(v));
    for (int32_t v : fields.words) c.PutWord(static_cast<uint32_t>(v));
    return DB_OK;
}
