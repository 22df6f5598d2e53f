#pragma once
#include <memory>
#include <string>

#include "cardstore/card_session.h"
class StoreReport;

// How every store of the program begins (cardstore/card_store_begin.h): on the card the drive
// table names for `path` ("E:\\..."; a native path is the PC's), with the work's progress told
// of a wait for the card's lock and asked whether to stop it. Null after telling the report, in
// its words, why the store must not begin.
std::unique_ptr<CardSession> BeginStore(const std::string& path, StoreReport& report);
