/*
 * Turns the identity and counter records of a device block into short display texts. Each slot
 * holds 15 characters and a terminator, and longer text is cut.
 */
#include "device/device_summary.h"

#include <cstdio>
#include <cstring>

#include "device/device_block.h"
#include "device/identity_records.h"

void ClearDeviceSummary(DeviceSummary& summary) {
    for (auto& slot : summary.texts) slot[0] = 0;
}

static void SetNumber(DeviceSummary& summary, int slot, unsigned value) {
    std::snprintf(summary.texts[slot], 16, "%u", value);
}

void RebuildDeviceSummary(DeviceSummary& s, DeviceBlock& block) {
    IdentityFields identity;
    if (DecodeIdentityRecord(block, identity) == DB_OK)
        std::snprintf(s.texts[0], 16, "%s", identity.deviceCode);

    CounterFields c;
    // The remaining slots all come from this record, so without it they stay as they are.
    if (DecodeCounterRecord(block, c) != DB_OK) return;
    std::snprintf(s.texts[1], 16, "%s", c.softwareVersion);
    std::snprintf(s.texts[2], 16, "%s", c.hardwareVersion);
    // Only the first two parts are padded: 7, 3 and 5 give "07.03.5".
    std::snprintf(s.texts[3], 16, "%02u.%02u.%u", unsigned(c.firstUse[0]), unsigned(c.firstUse[1]),
                  unsigned(c.firstUse[2]));
    SetNumber(s, 4, unsigned(c.totalRuntime));
    // Each counter comes from three bytes, so the sum is at most 4 * 16777215 = 67108860 and
    // cannot overflow.
    SetNumber(s, 5,
              unsigned(c.ambient) + unsigned(c.chilled) + unsigned(c.sparkling) + unsigned(c.hot));
    SetNumber(s, 6, unsigned(c.ambient));
    SetNumber(s, 7, unsigned(c.chilled));
    SetNumber(s, 8, unsigned(c.sparkling));
    SetNumber(s, 9, unsigned(c.hot));
    SetNumber(s, 10, unsigned(c.operatingTime));
}
