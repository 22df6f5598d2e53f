#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "cardstore/file_calls.h"
#include "platform/paths.h"

#include "cardstore/store_event.h"

class CardLock;

// What a session tells as it goes (the wait for the card's lock) and asks (whether the user
// asked to stop): the store's progress, above the engine.
class StoreSink {
public:
    virtual ~StoreSink() = default;
    virtual void Happened(const StoreEvent& event) = 0;
    virtual bool StopAsked() = 0;
};

// Everything a store onto one card works through, handed to each engine call: the card's root,
// opened once when the store begins, the file calls, the card's lock once taken, and the sink
// that is told of waiting and asked for a stop.
//
// Every file call resolves beneath the root as it was opened: a link on the card that stays on it
// is followed, one that leads out of it fails with EXDEV, and a card unmounted and another
// mounted at the same place meanwhile is not written (the calls go on resolving on the card the
// session began with). A path outside the card fails with EXDEV too. A session for the PC (no
// letter) resolves paths as given.
class CardSession {
public:
    // The PC's own files.
    CardSession();
    // The card at `place`; `sink` may be null.
    explicit CardSession(const CardPlace& place, std::unique_ptr<StoreSink> sink = nullptr);
    ~CardSession();
    CardSession(const CardSession&) = delete;
    CardSession& operator=(const CardSession&) = delete;

    bool OnCard() const { return !place_.letter.empty(); }
    const CardPlace& Place() const { return place_; }
    // True once the root could be opened (always for the PC).
    bool Reachable() const { return !OnCard() || rootFd_ >= 0; }

    // The native path of a path on this card ("E:\\pictures" -> "<root>/pictures") or, for the
    // PC, of a native path (as given); "" for a path that is on neither.
    std::string Native(const std::string& path) const;

    // The descriptor of the card's root and the path beneath it ("." for the root itself) for a
    // native path; false with errno EXDEV for a path that is not on the card. For the PC: the
    // working directory and the path as given.
    bool Beneath(const char* nativePath, int& rootFd, std::string& relative) const;

    // The card path ("E:\\pictures") of the first part of `cardPath` that is a link leading out
    // of the card; "" when none does.
    std::string LinkLeavingCard(const std::string& cardPath) const;

    // Takes the card's lock (card_lock.h), waiting for another store onto the card to end; false
    // when a stop was asked meanwhile.
    bool Lock();

    // The system calls, through the table the session was made with.
    const FileCalls& Calls() const { return calls_; }
    int Open(const std::string& path, int flags, mode_t mode = 0) const {
        return calls_.open(*this, path.c_str(), flags, mode);
    }
    int Rename(const std::string& from, const std::string& to) const {
        return calls_.rename(*this, from.c_str(), to.c_str());
    }
    int Exchange(const std::string& a, const std::string& b) const {
        return calls_.exchange(*this, a.c_str(), b.c_str());
    }
    int Unlink(const std::string& path) const { return calls_.unlink(*this, path.c_str()); }
    int Mkdir(const std::string& path, mode_t mode = 0777) const {
        return calls_.mkdir(*this, path.c_str(), mode);
    }
    int Rmdir(const std::string& path) const { return calls_.rmdir(*this, path.c_str()); }
    int Symlink(const char* target, const std::string& path) const {
        return calls_.symlink(*this, target, path.c_str());
    }

private:
    CardPlace place_;
    std::string root_, resolvedRoot_;
    int rootFd_ = -1;
    const FileCalls& calls_;
    std::unique_ptr<StoreSink> sink_;
    std::unique_ptr<CardLock> lock_;
};
