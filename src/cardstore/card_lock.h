#pragma once
#include <string>

// One store at a time per card, across the program's jobs and across running programs: an
// exclusive lock on the card's root directory (flock, which writes nothing onto the card), held
// for the life of the object. A thread that holds a card's lock may take it again (a store
// within a card's whole set). While another holds it, the waiting store says so on its progress
// ("Waiting for another store onto the SD card to end...") and gives up when a stop is asked.
class CardLock {
public:
    // `root` is the card's mount point ("/media/tech/SDCARD").
    explicit CardLock(const std::string& root);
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

// The card root of a path on the card ("E:\pictures\slidshow.txt" -> the mount point of E:);
// "" for a path that is not on a card drive.
std::string CardRootOf(const std::string& path);
