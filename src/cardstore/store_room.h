#pragma once
#include <string>

class CardSession;

// The room on a card: what a store needs, what the card has free, counted in whole allocation
// units as the card's file system hands them out.

// Bytes free for an unprivileged writer on the file system that holds `directory`; -1 when
// unknown.
long long FreeBytesIn(const CardSession& session, const std::string& directory);

// The file system's allocation unit (its cluster or block) at `directory`; 4096 when unknown.
long long AllocationUnitIn(const CardSession& session, const std::string& directory);

// The room a store needs and the room it can have, in whole allocation units.
struct StoreRoom {
    long long needed = 0;    // the new files
    long long free = -1;     // -1 when unknown
    long long replaced = 0;  // what the store removes or overwrites of the old files
    long long carried = 0;   // the old files a new folder takes over as copies
    bool FitsBeside() const { return free < 0 || free >= needed + carried; }
    bool FitsInPlace() const { return free < 0 || free + replaced >= needed; }
};

// True for the errors of a medium without room.
bool IsOutOfRoom(int error);

// The room a file of `size` bytes takes: whole allocation units.
long long RoomFor(long long size, long long unit);

// The room the regular file at `path` takes now; 0 when there is none.
long long RoomTakenBy(const CardSession& session, const std::string& path, long long unit);
