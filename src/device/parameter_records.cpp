/*
 * Maps the settings records between their packed bytes and plain structs, and copies the settings
 * that types 3 and 4 share into an existing type 3 record. A walk sets the order and width of the
 * fields for reading and writing alike. With the type byte, its widths must add up to the type's
 * RecordLength, since the cursors do not check where a record ends.
 */
#include "device/parameter_records.h"

#include "device/record_cursor.h"

namespace {

// Each walk lists a record's fields once, in their order in the record.

template <typename Times, typename Cursor>
void WalkTimes(Times& times, Cursor& c) {
    // Two bytes a pair, so the 14 pairs take 28 bytes at the start of the body.
    for (auto& pair : times) {
        c.Byte(pair[0]);
        c.Byte(pair[1]);
    }
}

struct AltParameterWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 28 + 3 + 3 + 7 * 2 = 49 bytes.
        WalkTimes(f.workingTimes, c);
        c.Byte(f.coldTemp);
        c.Byte(f.hotTemp);
        c.Byte(f.hotPreTemp);
        for (auto& v : f.further) c.Byte(v);
        for (auto& v : f.words) c.Word(v);
    }
};

struct ParameterWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 28 + 3 + 2 + 7 = 41 bytes; Portion is the only field of two bytes.
        WalkTimes(f.workingTimes, c);
        c.Byte(f.CwTemp);
        c.Byte(f.HwTemp);
        c.Byte(f.HwPreTemp);
        c.Word(f.Portion);
        for (auto* option : {&f.ExtraHot, &f.EcoMode, &f.Co2Cust, &f.PortionCust, &f.TouchTones,
                             &f.Language, &f.WorkingTimer})
            c.Byte(*option);
    }
};

struct ExtraParameterWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 2 + 50 = 53 bytes, the longest record.
        c.Byte(f.ExtraHotTemp);
        c.Byte(f.EcoModeDelay);
        for (auto& v : f.extraBytes) c.Byte(v);
    }
};

}  // namespace

int DecodeAltParameterRecord(DeviceBlock& block, AltParameterFields& f) {
    return DecodeRecord(block, 3, f, AltParameterWalk{});
}

int EncodeAltParameterRecord(DeviceBlock& block, const AltParameterFields& f) {
    return EncodeRecord(block, 3, f, AltParameterWalk{});
}

int DecodeParameterRecord(DeviceBlock& block, ParameterFields& f) {
    return DecodeRecord(block, 4, f, ParameterWalk{});
}

int EncodeParameterRecord(DeviceBlock& block, const ParameterFields& f) {
    return EncodeRecord(block, 4, f, ParameterWalk{});
}

int DecodeExtraParameterRecord(DeviceBlock& block, ExtraParameterFields& f) {
    return DecodeRecord(block, 7, f, ExtraParameterWalk{});
}

int EncodeExtraParameterRecord(DeviceBlock& block, const ExtraParameterFields& f) {
    return EncodeRecord(block, 7, f, ExtraParameterWalk{});
}

void KeepAltParameterRecordInStep(DeviceBlock& block, const ParameterFields& fields) {
    AltParameterFields alt;
    // The whole record is decoded first so that further and words go back unchanged with the
    // encode at the end.
    if (DecodeAltParameterRecord(block, alt) != DB_OK) return;
    for (int i = 0; i < WORKING_TIME_COUNT; ++i) {
        alt.workingTimes[i][0] = fields.workingTimes[i][0];
        alt.workingTimes[i][1] = fields.workingTimes[i][1];
    }
    alt.coldTemp = fields.CwTemp;
    alt.hotTemp = fields.HwTemp;
    alt.hotPreTemp = fields.HwPreTemp;
    // The record is known to be there, so this overwrites it in place and cannot fail for lack of
    // room.
    EncodeAltParameterRecord(block, alt);
}
