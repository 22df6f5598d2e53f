// Working-time texts as typed or loaded.
#include <string>

#include "params/parameter_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // Both start out of range, so a parse that reports success without setting them fails the
    // check below.
    int32_t hour = -7, minute = -7;
    std::string normalised;
    int error = ParseWorkingTime(text, hour, minute, normalised);
    if (error < 0) __builtin_trap();
    if (error == 0) {
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || normalised.size() != 5)
            __builtin_trap();
        // Normalising must be stable: the normalised text parses without error and comes out
        // unchanged.
        int32_t h2 = -1, m2 = -1;
        std::string twice;
        if (ParseWorkingTime(normalised, h2, m2, twice) != 0 || twice != normalised)
            __builtin_trap();
    }
    // Called for error 0 as well, with whatever values the parse left.
    WorkingTimeErrorText(hour, minute, error);
    return 0;
}
