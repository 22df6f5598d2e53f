/*
 * Gives the parameter set its built-in values and judges whether its numbers and working-time
 * texts are acceptable. ParseWorkingTime scans a text once, collecting up to two groups of digits,
 * then checks and normalises them as hour and minute. RefusedParametersText applies that parser
 * and the RangedValues table to a whole set and words the first problem found.
 */
#include "params/parameter_set.h"

#include "platform/message_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

void SetInternalDefaults(ParameterSet& p) {
    ParameterFields& f = p.fields;
    f.CwTemp = 8;
    f.HwPreTemp = 70;
    f.HwTemp = 70;
    f.Portion = 200;
    f.Co2Cust = 0;
    f.PortionCust = 0;
    f.TouchTones = 1;
    f.Language = 0;
    f.WorkingTimer = 1;
    f.ExtraHot = 0;
    f.EcoMode = 0;
    p.extra.ExtraHotTemp = 80;
    p.extra.EcoModeDelay = 30;
    for (int i = 0; i < WORKING_TIME_COUNT; ++i)
        p.workingTimeTexts[i] = i % 2 == 0 ? "06:00" : "23:00";
}

namespace {

constexpr int kMaxDigits = 15;
constexpr uint64_t kSaturated = 1000000000000000000ull;  // far past any valid time

struct DigitGroup {
    uint64_t value = 0;
    int digits = 0;
};

}  // namespace

int ParseWorkingTime(const std::string& text, int32_t& hour, int32_t& minute,
                     std::string& normalised) {
    DigitGroup groups[2];
    int begun = 0;
    int length = 0;  // of the current group
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int position = static_cast<int>(i) + 1;
        // Characters that are neither digits nor in this range separate groups: "6.5" is the
        // groups 6 and 5, while "6h30" returns 3 for the h at position 2.
        if (c >= 'A' && c <= 127) return position + 1;
        if (c >= '0' && c <= '9') {
            if (length == 0) {
                if (++begun == 3) return position + 11;
            }
            ++length;
            DigitGroup& g = groups[begun - 1];
            ++g.digits;
            // Capped at each digit: 10^18 times 10 plus 9 still fits in 64 bits, so a long run of
            // digits cannot wrap round to a small valid value.
            g.value = std::min<uint64_t>(g.value * 10 + (c - '0'), kSaturated);
        } else {
            length = 0;
        }
    }
    if (begun == 0) return static_cast<int>(text.size()) + 22;
    auto stored = [](const DigitGroup& g) {
        return static_cast<int32_t>(std::min<uint64_t>(g.value, INT32_MAX));
    };
    // The errors returned above leave the pair as it was, so a message made from it shows the
    // earlier values.
    hour = stored(groups[0]);
    minute = begun > 1 ? stored(groups[1]) : 0;
    // Leading zeros count too: fifteen zeros and a 6 are refused although the value is 6.
    bool tooLong = groups[0].digits > kMaxDigits || groups[1].digits > kMaxDigits;
    if (tooLong || groups[0].value >= 24 || groups[1].value >= 60) return 1;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u", unsigned(groups[0].value),
                  unsigned(groups[1].value));
    normalised = buffer;
    return 0;
}

std::string WorkingTimeErrorText(int32_t hour, int32_t minute, int errorNumber) {
    return MessageText("Error in time %i:%i at char %i", hour, minute, errorNumber);
}

std::vector<RangedValue> RangedValues(ParameterSet& set) {
    // The pointers lead into the caller's set, so the list must not outlive it.
    return {{"cold water temperature", &set.fields.CwTemp, 0, 100},
            {"hot water temperature", &set.fields.HwTemp, 0, 100},
            {"preheat temperature", &set.fields.HwPreTemp, 0, 100},
            {"maximum output", &set.fields.Portion, 0, 1500},
            {"extra hot temperature", &set.extra.ExtraHotTemp, 0, 95},
            {"eco mode delay", &set.extra.EcoModeDelay, 0, 250}};
}

std::string RefusedParametersText(ParameterSet& set, const std::string& file) {
    for (const RangedValue& v : RangedValues(set))
        if (*v.value < v.low || *v.value > v.high)
            return MessageText(
                "The parameters in '%s' are refused: %s %d. Please enter an integer between %d "
                "and %d.",
                file.c_str(), v.name, static_cast<int>(*v.value), v.low, v.high);
    for (const std::string& text : set.workingTimeTexts) {
        // Parsed into locals, so the check leaves the set's own pairs alone.
        int32_t hour = 0, minute = 0;
        std::string normalised;
        if (int error = ParseWorkingTime(text, hour, minute, normalised))
            return MessageText("The parameters in '%s' are refused: %s", file.c_str(),
                               WorkingTimeErrorText(hour, minute, error).c_str());
    }
    return "";
}
