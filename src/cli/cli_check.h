#pragma once
#include "cli/cli_arguments.h"

class CliOutput;
class Drives;

// `ludrin check --card CARD [--size MB]`: the card check (check/card_check.h) on the card
// CARD names, its progress on standard error (or as JSON events), its figures and verdict on
// standard output (or as the result event). Exit 0 when every byte checked kept its data, 5
// when some did not.
CliExit CheckOneCard(Drives& drives, const CliRequest& request, CliOutput& out);
