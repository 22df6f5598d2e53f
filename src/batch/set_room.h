#pragma once
#include <string>

#include "cardstore/store_room.h"

class CardSession;
struct PreparedSet;

// The room the whole set takes on the card `card` ("E:"), each part as its store works it out,
// against the room of the files the set replaces there and the card's free room.
StoreRoom SetRoomOn(const CardSession& session, const PreparedSet& prepared,
                    const std::string& card);

// What a card without room for the whole set says, before any part is written.
std::string SetNoRoomText(const StoreRoom& room);
