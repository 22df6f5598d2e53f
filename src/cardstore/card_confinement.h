#pragma once
#include <string>

// While a store writes onto a card, every card file call of its thread (through CardFileCalls)
// resolves beneath the card's root as it was when the store began: a link on the card that
// stays on it is followed, one that leads out of it fails with EXDEV, and a card unmounted and
// another mounted at the same place meanwhile is not written (the calls go on resolving on the
// card the store began with). Calls for paths outside the card fail with EXDEV too.
class CardConfinement {
public:
    // `nativeRoot` is the card's mount point; an empty one confines nothing.
    explicit CardConfinement(const std::string& nativeRoot);
    ~CardConfinement();
    CardConfinement(const CardConfinement&) = delete;
    CardConfinement& operator=(const CardConfinement&) = delete;

    // The confinement of the calling thread, or null.
    static const CardConfinement* Current();

    // For the life of the object, the calling thread's card calls resolve as those of the
    // thread whose confinement is given (null: as given): a helper thread of a store, such as
    // one that reads its files back, stays on the store's card.
    class Shared {
    public:
        explicit Shared(const CardConfinement* confinement);
        ~Shared();
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

    private:
        const CardConfinement* outer_;
    };

    // The descriptor of the card's root and the path beneath it ("." for the root itself) for
    // a native path; false with errno EXDEV for a path that is not on the card.
    bool Beneath(const char* nativePath, int& rootFd, std::string& relative) const;

private:
    int rootFd_ = -1;
    std::string root_, resolvedRoot_;
    const CardConfinement* outer_ = nullptr;
};

// The card path ("E:\\pictures") of the first part of `cardPath` that is a link leading out of
// the card; "" when none does (or the path is not on a card).
std::string LinkLeavingCard(const std::string& cardPath);

// What a store says of such a link.
std::string LinkLeavingCardText(const std::string& link);
