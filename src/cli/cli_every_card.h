#pragma once
#include "cli/cli_arguments.h"

class CliOutput;
class Drives;

// ludrin store --every-card [--wait]: the set read once, then written onto every card present
// at once (with --wait also onto every card inserted until Ctrl+C), each card's messages and
// its result on a line of its own that names it. The exit code is the worst card's.
CliExit StoreOnEveryCard(Drives& drives, const CliRequest& request, CliOutput& out);
