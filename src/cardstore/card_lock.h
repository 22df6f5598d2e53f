#pragma once
#include <string>

class Progress;

// One store at a time per card, across the program's jobs and across running programs: an
// exclusive lock on the card's root directory (flock, which writes nothing onto the card), held
// for the life of the object. A thread that holds a card's lock may take it again (a store
// within a card's whole set). While another holds it, the waiting store says so on its progress
// ("Waiting for another store onto the SD card to end...") and gives up when a stop is asked.
class CardLock {
public:
    // `root` is the card's mount point ("/media/tech/SDCARD"); `progress`, which may be null,
    // is told of the wait and asked for a stop.
    CardLock(const std::string& root, Progress* progress);
    ~CardLock();
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;

    // False when a stop was asked while waiting: the store must not begin.
    bool Held() const { return held_; }

private:
    std::string root_;
    bool held_ = false;
    bool registered_ = false;
};

// What a store that gave up waiting for the card's lock says, and what its progress says while
// it waits.
extern const char* const kCardLockStopped;
extern const char* const kCardLockWaiting;
