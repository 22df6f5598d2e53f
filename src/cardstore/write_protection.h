#pragma once
#include <string>

#include "cardstore/store_result.h"

// What a store onto a write-protected card says, before anything is written and when the card
// refuses a write in the middle of a store.
extern const char* const kCardWriteProtected;

class CardSession;

// True when `path` (a card path such as "E:\pictures" or a native one) lies on a medium that
// takes no writes: the session's card is known to be write-protected, or the file system is
// mounted read-only.
bool IsWriteProtected(const CardSession& session, const std::string& path);

// What a store onto the card says when it cannot go on for `error`: a card that refuses writes as
// read-only says so, any other failure "Could not write to SD card!".
std::string CardWriteFailureText(int error);

// The outcome that CardWriteFailureText tells of.
StoreOutcome CardWriteFailureOutcome(int error);
