#pragma once
#include <string>

// How a store onto a card ended, as its messages tell. The numbers are the command line's exit
// codes.
enum StoreOutcome {
    STORE_OK = 0,        // stored and read back
    STORE_FAILED = 1,    // a store failed
    STORE_NOT_KEPT = 2,  // the card did not keep what was written
    STORE_STOPPED = 3,   // stopped (Cancel, Stop, Ctrl+C) at a step
    STORE_NO_CARD = 4,   // no such card, or it is write-protected
};

// Which outcome a message of a store tells: STORE_OK for its success texts.
StoreOutcome OutcomeOfMessage(const std::string& text);

// The worse of two outcomes: the card not keeping what was written, then a failed store, then
// no card, then a stop.
StoreOutcome Worse(StoreOutcome a, StoreOutcome b);
