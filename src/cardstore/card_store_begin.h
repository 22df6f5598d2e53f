#pragma once
#include <memory>
#include <string>

#include "cardstore/card_confinement.h"
#include "cardstore/card_lock.h"
class StoreReport;

// What a store holds while it writes onto a card: the card's lock, and its file calls kept on
// the card it began with.
struct HeldCard {
    explicit HeldCard(const std::string& root) : lock(root), confinement(root) {}
    CardLock lock;
    CardConfinement confinement;
};

// The first step of every store onto a card: a write-protected card is refused before anything
// is written, and so is a path on the card that leads out of it through a link; then the card's
// lock is taken (one store at a time onto the card, in this program and in any other), the
// thread's card calls are kept beneath the card's root (card_confinement.h), and the temporaries an
// earlier store of one file left in the card's root are removed. Returns the lock, held for as long
// as the store keeps it; null after telling the report why the store must not begin. `path` is
// where the store writes ("E:\\..."): a path that is not on a card is not checked, and its lock
// holds nothing.
std::unique_ptr<HeldCard> BeginCardStore(const std::string& path, StoreReport& report);
