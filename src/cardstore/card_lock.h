#pragma once
#include <functional>
#include <string>

// One store at a time per card, across the program's jobs and across running programs: an
// exclusive lock on the card's root directory (flock, which writes nothing onto the card), held
// for the life of the object. A thread that holds a card's lock may take it again (a store
// within a card's whole set). While another holds it, `waiting` is called before each wait of a
// tenth of a second (`first` for the first); the store gives up when it answers false.
class CardLock {
public:
    // `root` is the card's mount point ("/media/tech/SDCARD").
    CardLock(const std::string& root, const std::function<bool(bool first)>& waiting = {});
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
