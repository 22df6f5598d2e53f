#pragma once
#include <string>
#include <vector>

// The record of every card written: one line per card appended to a CSV file in the user's data
// folder ($XDG_DATA_HOME/ludrin/cards.csv, else ~/.local/share/ludrin/cards.csv), with a line of
// column names first. An append is whole or not there: two programs appending at once never
// interleave their lines.
struct CardRecordLine {
    std::string time;  // local time, "2026-12-17T09:30:00+0100"
    std::string volumeUuid, label, deviceCode;
    std::string firmware, parameters, slideshow, labels;  // what was stored; "" for a part left out
    // "written and read back", "failed: ...", "not kept: ...", ...; a message of several lines
    // is recorded on one.
    std::string result;
    std::string check;  // the card check's verdict; "" where the card was not checked
};

// The record file's path.
std::string CardRecordPath();

// The fields as one CSV line, each quoted where it must be, ending in "\n".
std::string CsvLine(const std::vector<std::string>& fields);

// Appends the line to the record at `path`, making its folder and its header line as needed;
// "" when done, else why not.
std::string AppendCardRecord(const std::string& path, const CardRecordLine& line);

// The local time now, as the record writes it.
std::string RecordTimeNow();
