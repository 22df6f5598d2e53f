#pragma once
#include <string>

#include "cardstore/store_event.h"
#include "stores/store_result.h"

// The words of what happens in a store onto a card: every message the engine's events stand for
// is made here, and nowhere else.

// A write-protected card, before anything is written or when it refuses a write.
extern const char* const kCardWriteProtected;
// A store that gave up waiting for the card's lock, and what its progress says while it waits.
extern const char* const kCardLockStopped;
extern const char* const kCardLockWaiting;

// The message for an event, and the outcome it stands for.
std::string TextOf(const StoreEvent& event);
StoreOutcome OutcomeOf(const StoreEvent& event);

// A room for the user to read: "12.3 MB".
std::string RoomText(long long bytes);

// Tells the report how a store of one whole file ended (`result`, a WholeFileResult of
// cardstore/replacing_file.h, with errno as the write left it): with `succeeded` and the file of
// `size` bytes, or why not. A medium that refused the write as read-only is a write-protected
// card for a card path; any other failure says `failureText`.
void TellWholeFileStored(StoreReport& report, int result, const std::string& path,
                         unsigned long long size, const std::string& succeeded,
                         const std::string& failureText);
