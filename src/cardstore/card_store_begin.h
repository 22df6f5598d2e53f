#pragma once
#include <memory>
#include <string>

#include "cardstore/card_session.h"
#include "cardstore/store_event.h"

// The first step of every store: a write-protected card is refused before anything is written,
// and so is a path on the card that leads out of it through a link; then the card's root is
// opened and its lock taken (one store at a time onto the card, in this program and in any
// other), and what an earlier store cut short left on the card (temporaries in the root and the
// folders beneath it, a folder switch half done) is cleaned up. Returns the session the store works
// in, its lock held for as long as the store keeps it; null, with `refusal` saying why, when the
// store must not begin. `path` is where the store writes ("E:\\..." on the card at `place`, or a
// native path for the PC, which is not checked and takes no lock); `sink` (may be null) is told of
// a wait for the card's lock and asked whether to stop it.
std::unique_ptr<CardSession> BeginCardStore(const CardPlace& place, const std::string& path,
                                            std::unique_ptr<StoreSink> sink, StoreEvent& refusal);
