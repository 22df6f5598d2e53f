#pragma once
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "stores/store_result.h"

class CliOutput;
class Drives;
struct PreparedSet;

// The command line's commands over the drives of the machine. Each returns its exit code.

// The parts the request gives, in the order they are stored ("firmware", "parameters",
// "slideshow", "labels").
std::vector<std::string> PartsOf(const CliRequest& request);
// What a part that never began on a card ends with: what kept it off the card, a stop when the
// card's work itself ended well.
StoreOutcome OutcomeOfPartNotBegun(StoreOutcome cardOutcome);

// The card drive CARD names ("E:" of a letter, a mount point or a volume label) made ready for
// use (a card nobody mounted is mounted); "" with a message when there is none.
std::string ResolveCard(Drives& drives, const std::string& card, CliOutput& out);

// The request's set read and checked whole, before any card is touched (the job "prepare"):
// false, with `exit` set, when it cannot be stored.
bool PrepareForCards(const CliRequest& request, PreparedSet& prepared, CliOutput& out,
                     CliExit& exit);

CliExit ListCards(Drives& drives, CliOutput& out);
CliExit ShowDeviceData(Drives& drives, const CliRequest& request, CliOutput& out);
CliExit StoreOnCard(Drives& drives, const CliRequest& request, CliOutput& out);
CliExit EjectCard(Drives& drives, const CliRequest& request, CliOutput& out);
