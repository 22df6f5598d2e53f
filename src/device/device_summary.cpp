#include "device/device_summary.h"

#include <cstdio>
#include <cstring>

#include "device/device_block.h"
#include "device/identity_records.h"

DeviceSummary& SharedDeviceSummary() {
    static DeviceSummary summary;
    return summary;
}

void ClearDeviceSummary() {
    for (auto& slot : SharedDeviceSummary().texts) slot[0] = 0;
}

static void SetNumber(int slot, unsigned value) {
    std::snprintf(SharedDeviceSummary().texts[slot], 16, "%u", value);
}

void RebuildDeviceSummary() {
    DeviceSummary& s = SharedDeviceSummary();
    DeviceBlock& block = SharedDeviceBlock();

    IdentityFields identity;
    if (DecodeIdentityRecord(block, identity) == DB_OK)
        std::snprintf(s.texts[0], 16, "%s", identity.deviceCode);

    CounterFields c;
    if (DecodeCounterRecord(block, c) != DB_OK) return;
    std::snprintf(s.texts[1], 16, "%s", c.softwareVersion);
    std::snprintf(s.texts[2], 16, "%s", c.hardwareVersion);
    std::snprintf(s.texts[3], 16, "%02u.%02u.%u", unsigned(c.firstUse[0]), unsigned(c.firstUse[1]),
                  unsigned(c.firstUse[2]));
    SetNumber(4, unsigned(c.totalRuntime));
    SetNumber(5,
              unsigned(c.ambient) + unsigned(c.chilled) + unsigned(c.sparkling) + unsigned(c.hot));
    SetNumber(6, unsigned(c.ambient));
    SetNumber(7, unsigned(c.chilled));
    SetNumber(8, unsigned(c.sparkling));
    SetNumber(9, unsigned(c.hot));
    SetNumber(10, unsigned(c.operatingTime));
}

std::string SummarySlot(int i) { return SharedDeviceSummary().texts[i]; }
