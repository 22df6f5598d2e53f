/*
 * Maps four record types between their packed bytes and plain structs. Each walk serves both
 * directions: DecodeRecord runs it with a reader, EncodeRecord with a writer and const fields, so
 * the two cannot disagree on the layout. The cursors check no bounds, so a walk's widths plus the
 * type byte must add up to the type's RecordLength.
 */
#include "device/identity_records.h"

#include "device/record_cursor.h"

namespace {

// Each walk lists a record's fields once, in their order in the record.

struct IdentityWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 12 + 12 = 25 bytes. Encoding copies the full width, including what follows a shorter
        // text's terminator.
        c.Text(f.deviceCode, 12);
        c.Text(f.extraText, 12);
    }
};

struct SevenByteWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 7 = 8 bytes.
        for (auto& v : f.values) c.Byte(v);
    }
};

struct CounterWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 6 + 6 + 3 + 6 * 3 = 34 bytes. Reordering the pointers below would change the stored
        // format.
        c.Text(f.softwareVersion, 6);
        c.Text(f.hardwareVersion, 6);
        for (auto& part : f.firstUse) c.Byte(part);
        for (auto* total :
             {&f.totalRuntime, &f.ambient, &f.chilled, &f.sparkling, &f.hot, &f.operatingTime})
            c.Triple(*total);
    }
};

struct WordTableWalk {
    template <typename F, typename Cursor>
    void operator()(F& f, Cursor& c) const {
        // 1 + 10 + 9 * 2 = 29 bytes.
        for (auto& v : f.bytes) c.Byte(v);
        for (auto& v : f.words) c.Word(v);
    }
};

}  // namespace

// When the record is absent, the fields keep the values they had.
int DecodeIdentityRecord(DeviceBlock& block, IdentityFields& fields) {
    return DecodeRecord(block, 1, fields, IdentityWalk{});
}

int EncodeIdentityRecord(DeviceBlock& block, const IdentityFields& fields) {
    return EncodeRecord(block, 1, fields, IdentityWalk{});
}

int DecodeSevenByteRecord(DeviceBlock& block, SevenByteFields& fields) {
    return DecodeRecord(block, 2, fields, SevenByteWalk{});
}

int EncodeSevenByteRecord(DeviceBlock& block, const SevenByteFields& fields) {
    return EncodeRecord(block, 2, fields, SevenByteWalk{});
}

int DecodeCounterRecord(DeviceBlock& block, CounterFields& fields) {
    return DecodeRecord(block, 5, fields, CounterWalk{});
}

int EncodeCounterRecord(DeviceBlock& block, const CounterFields& fields) {
    return EncodeRecord(block, 5, fields, CounterWalk{});
}

int DecodeWordTableRecord(DeviceBlock& block, WordTableFields& fields) {
    return DecodeRecord(block, 6, fields, WordTableWalk{});
}

int EncodeWordTableRecord(DeviceBlock& block, const WordTableFields& fields) {
    return EncodeRecord(block, 6, fields, WordTableWalk{});
}
