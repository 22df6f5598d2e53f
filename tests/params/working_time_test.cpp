/*
 * Checks how a typed working time is parsed into hour and minute and rewritten as HH:MM, how a
 * refused time is worded, and which parameters the built-in defaults set or leave alone.
 */
#include <gtest/gtest.h>

#include "params/parameter_set.h"
#include "support/test_services.h"

namespace {

TEST(WorkingTime, ParseTable) {
    struct Case {
        std::string text;
        // 1 means that numbers were read but refused: the pair then holds them, so 0630 leaves
        // 630:0, and 4294967295 is capped at INT32_MAX. The other errors leave the pair untouched.
        int error;
        int32_t hour, minute;  // the pair afterwards (it starts as 9:9)
        // Null where the output string must stay as it was.
        const char* normalised;
    } cases[] = {
        {"6", 0, 6, 0, "06:00"},
        {"07", 0, 7, 0, "07:00"},
        {"6:3", 0, 6, 3, "06:03"},
        {"23.59", 0, 23, 59, "23:59"},
        {"  8 : 15 ", 0, 8, 15, "08:15"},
        {"7 05", 0, 7, 5, "07:05"},
        {"\xb0"
         "7\xb0"
         "5",
         0, 7, 5, "07:05"},  // characters above 127 separate groups
        {"24:00", 1, 24, 0, nullptr},
        {"12:60", 1, 12, 60, nullptr},
        {"0630", 1, 630, 0, nullptr},
        {"4294967295", 1, INT32_MAX, 0, nullptr},
        {"1234567890123456", 1, INT32_MAX, 0, nullptr},  // 16 digits
        {"0000000000000007", 1, 7, 0, nullptr},          // 16 digits, however small
        {"7h", 3, 9, 9, nullptr},
        {"a", 2, 9, 9, nullptr},
        {"7:00:00", 17, 9, 9, nullptr},
        {"", 22, 9, 9, nullptr},
        {" : ", 25, 9, 9, nullptr},
    };
    for (const Case& c : cases) {
        int32_t hour = 9, minute = 9;
        std::string normalised = "unchanged";
        EXPECT_EQ(ParseWorkingTime(c.text, hour, minute, normalised), c.error)
            << '"' << c.text << '"';
        EXPECT_EQ(hour, c.hour) << c.text;
        EXPECT_EQ(minute, c.minute) << c.text;
        EXPECT_EQ(normalised, c.normalised ? c.normalised : "unchanged") << c.text;
    }
}

TEST(WorkingTime, ErrorText) {
    EXPECT_EQ(WorkingTimeErrorText(24, 0, 1), "Error in time 24:0 at char 1");
}

TEST(ParameterSetDefaults, TextsSetPairsKept) {
    ParameterSet p;
    // Marks that must survive: SetInternalDefaults writes the working times as texts and does not
    // bring the numeric pairs into line with them.
    p.fields.workingTimes[0][0] = 5;
    p.extra.extraBytes[3] = 77;
    SetInternalDefaults(p);
    EXPECT_EQ(p.fields.CwTemp, 8);
    EXPECT_EQ(p.fields.HwTemp, 70);
    EXPECT_EQ(p.fields.HwPreTemp, 70);
    EXPECT_EQ(p.fields.Portion, 200);
    EXPECT_EQ(p.fields.TouchTones, 1);
    EXPECT_EQ(p.fields.WorkingTimer, 1);
    EXPECT_EQ(p.extra.ExtraHotTemp, 80);
    EXPECT_EQ(p.extra.EcoModeDelay, 30);
    EXPECT_EQ(p.workingTimeTexts[0], "06:00");
    EXPECT_EQ(p.workingTimeTexts[13], "23:00");
    EXPECT_EQ(p.fields.workingTimes[0][0], 5);
    EXPECT_EQ(p.extra.extraBytes[3], 77);
}

}  // namespace
