#pragma once
#include <memory>
#include <string>

#include "platform/card_lock.h"
class StoreReport;

// The first step of every store onto a card: a write-protected card is refused before anything
// is written, then the card's lock is taken (one store at a time onto the card, in this program
// and in any other), and the temporaries an earlier store of one file left in the card's root
// are removed. Returns the lock, held for as long as the store keeps it; null after
// telling the report why the store must not begin. `path` is where the store writes ("E:\\..."):
// a path that is not on a card is not checked, and its lock holds nothing.
std::unique_ptr<CardLock> BeginCardStore(const std::string& path, StoreReport& report);
