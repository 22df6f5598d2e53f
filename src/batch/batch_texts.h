#pragma once
#include <string>

#include "batch/card_batch.h"

class Drives;

// What the Cards page asks before a batch begins: the card drives present (each write-protected
// one marked, and for a check each with its free room and the time it takes), what is done on
// them and, with `inserted`, on every card inserted, and for a check what it does and how long a
// card takes.
std::string BatchQuestion(Drives& drives, const CardWork& work, bool inserted = true);

// The status line of a batch, from its cards' latest lines: "2 written and read back, 1 not,
// 0 being written. ..." or, for a check only, "2 genuine, 1 counterfeit or failing, ...";
// `taking` adds that every card inserted is taken until Stop.
std::string BatchStatus(const CardCounts& counts, const CardWork& work, bool taking);

// Why the Cards page may not be left while a batch runs: the cards are being written (and
// checked), or only checked, and every card inserted is too.
std::string BatchBusyText(const CardWork& work);
