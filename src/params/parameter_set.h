#pragma once
#include <string>
#include <vector>

#include "device/parameter_records.h"

// The dispenser parameters the Parameter page edits, kept for the whole run. Its numbers are
// exactly the decoded forms of records 4 and 7; a new set has every number 0, every text empty.
struct ParameterSet {
    ParameterFields fields;      // record 4: working-time pairs, temperatures, options
    ExtraParameterFields extra;  // record 7: extra-hot temperature, eco delay, 50 further bytes
    std::string workingTimeTexts[WORKING_TIME_COUNT];  // what the 14 time fields show
};

// A number of the set and the range the Parameter page takes it in.
struct RangedValue {
    const char* name;  // for messages about a file: "cold water temperature"
    int32_t* value;
    int low, high;
};

// The set's numbers with ranges, in the order the Parameter page shows and takes them: cold,
// hot and preheat temperature, maximum output, extra-hot temperature, eco mode delay.
std::vector<RangedValue> RangedValues(ParameterSet& set);

// Why the Parameter page would refuse the set read from `file`, in the page's words and naming
// the file and the value: a number out of its range, or a working time that does not parse.
// "" when the page would take it.
std::string RefusedParametersText(ParameterSet& set, const std::string& file);

// The built-in defaults; the working-time pairs and the further bytes are left alone.
void SetInternalDefaults(ParameterSet& set);

// Checks one working-time text. Returns 0 and sets `normalised` ("%02u:%02u") when it is valid,
// else the error number (see below). The hour and minute are stored into the pair as soon as
// they are read, so after a range error the pair holds the values that were out of range.
//   a character from "A" to 127 at position p (from 1): p + 1
//   a third group of digits beginning at position p:    p + 11
//   no digit at all, in a text of length L:             L + 22
//   hour 24 or more, minute 60 or more, or a group of more than 15 digits: 1
int ParseWorkingTime(const std::string& text, int32_t& hour, int32_t& minute,
                     std::string& normalised);

// "Error in time %i:%i at char %i".
std::string WorkingTimeErrorText(int32_t hour, int32_t minute, int errorNumber);
