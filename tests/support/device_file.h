#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The bytes of a device.dat as a dispenser writes it: record 1 (identity) with the device code,
// and, when `withCounters`, record 5 with software "V1.02", hardware "H3", first use 05.03.13,
// run time 10000 and water totals 100 + 200 + 300 (ambient, chilled, sparkling; hot 0).
inline std::vector<uint8_t> DeviceFileBytes(const std::string& code, bool withCounters = true) {
    std::vector<uint8_t> bytes(withCounters ? 25 + 34 : 25, 0);
    bytes[0] = 1;
    std::memcpy(&bytes[1], code.data(), code.size());
    if (!withCounters) return bytes;
    uint8_t* counters = &bytes[25];
    counters[0] = 5;
    std::memcpy(&counters[1], "V1.02", 5);
    std::memcpy(&counters[7], "H3", 2);
    counters[13] = 5, counters[14] = 3, counters[15] = 13;                        // first use
    counters[16] = 0x10, counters[17] = 0x27;                                     // run time 10000
    counters[19] = 100, counters[22] = 200, counters[25] = 44, counters[26] = 1;  // 100, 200, 300
    return bytes;
}
