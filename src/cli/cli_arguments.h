#pragma once
#include <string>
#include <vector>

// What a command of the command line asks for:
//   ludrin cards [--json]
//   ludrin device --card CARD [--json]
//   ludrin store --card CARD [--firmware PACKAGE] [--parameters FILE.par]
//                [--slideshow PATH...] [--labels FILE] [--json]
//   ludrin store --every-card [--wait] [--yes] [the parts] [--json]
//   ludrin eject --card CARD [--json]
//   ludrin check --card CARD [--size MB] [--json]
struct CliRequest {
    std::string command;  // "cards", "device", "store", "eject" or "check"
    std::string card;     // a letter ("E:"), a mount point or a volume label
    bool json = false;
    bool everyCard = false;  // store: onto every card present (--every-card)
    bool wait = false;       // and onto every card inserted until Ctrl+C (--wait)
    bool yes = false;        // without naming the cards and asking first (--yes)
    std::string firmware, parameters, labels;
    std::vector<std::string> slideshow;
    unsigned long long sizeMB = 0;  // check: only this much of the free room (--size); 0 all
    std::string error;              // why the arguments are no request; "" when they are one
};

// True when the first argument names one of the commands above.
bool IsCliCommand(const std::string& argument);

CliRequest ReadCliArguments(const std::vector<std::string>& arguments);

// The exit codes of the commands.
enum CliExit {
    CLI_OK = 0,           // everything stored and read back
    CLI_FAILED = 1,       // a store failed
    CLI_NOT_KEPT = 2,     // the card did not keep what was written
    CLI_INTERRUPTED = 3,  // stopped by Ctrl+C, as a Cancel does
    CLI_NO_CARD = 4,      // no such card, or it is write-protected
    CLI_DATA_LOST = 5,    // the card check found room that does not keep its data
    CLI_USAGE = 64,       // the arguments are no request
};

// The commands' part of --help.
std::string CliUsageText();
