/*
 * Ties one store to one card: the constructor opens the root once, and later path lookups go
 * through that descriptor. Native turns a card path into a native one, and the file calls then
 * pass it to Beneath, which splits it into the root descriptor and a relative path. Lock is a
 * separate step that the caller must take before writing. Without a drive letter the session
 * stands for the PC, and the same methods let paths through unconfined and need no lock.
 */
#include "cardstore/card_session.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cardstore/card_lock.h"
#include "cardstore/read_back.h"

namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The part of `path` beneath `root`, "." for the root itself; false when it is not beneath.
bool PartBeneath(const std::string& path, const std::string& root, std::string& relative) {
    if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
    if (path.size() == root.size()) {
        relative = ".";
        return true;
    }
    if (root != "/" && path[root.size()] != '/') return false;
    // With root "/media/card", "/media/card/pictures" is cut at 12 and gives "pictures". Further
    // slashes are stripped below, since a relative path that begins with one would be absolute.
    relative = path.substr(root.size() + (root == "/" ? 0 : 1));
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    if (relative.empty()) relative = ".";
    return true;
}

}  // namespace

CardSession::CardSession() : calls_(CardFileCalls()) {}

CardSession::CardSession(const CardPlace& place, std::unique_ptr<StoreSink> sink)
    : place_(place), calls_(CardFileCalls()), sink_(std::move(sink)) {
    if (place_.root.empty()) return;
    root_ = WithoutTrailingSlash(place_.root);
    char resolved[PATH_MAX];
    resolvedRoot_ = ::realpath(root_.c_str(), resolved) ? resolved : root_;
    rootFd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

CardSession::~CardSession() {
    // Members are destroyed only after this body, so without the reset the root would be closed
    // while the lock is still held.
    lock_.reset();
    if (rootFd_ >= 0) ::close(rootFd_);
}

bool CardSession::Lock() {
    if (!OnCard()) return true;
    // The lock object is made once, so a further call repeats the first answer: after a stopped
    // wait it stays false and does not wait again.
    if (!lock_)
        lock_ = std::make_unique<CardLock>(root_, [this](bool first) {
            // True means keep waiting, so a session without a sink waits until the lock is free.
            if (!sink_) return true;
            if (first) sink_->Happened(EventOf(StoreEventKind::WaitingForCard));
            return !sink_->StopAsked();
        });
    return lock_->Held();
}

std::string CardSession::Native(const std::string& path) const {
    // A native path stays as it is: on a card, the file calls still keep it beneath the root.
    if (!IsCardPath(path)) return !path.empty() && path[0] == '\\' ? std::string() : path;
    // OnCard() must be tested first: it is what ensures that letter has a first character. Case is
    // ignored, so "e:\a" belongs to a card at "E:".
    if (!OnCard() || root_.empty() || std::toupper(path[0]) != std::toupper(place_.letter[0]))
        return "";
    return NativePathUnder(root_, path);
}

bool CardSession::Beneath(const char* nativePath, int& rootFd, std::string& relative) const {
    if (!OnCard()) {
        rootFd = AT_FDCWD;
        relative = nativePath;
        return true;
    }
    std::string path = nativePath;
    // The root as given is tried before its resolved form, so a caller may use either spelling.
    if (rootFd_ < 0 ||
        (!PartBeneath(path, root_, relative) && !PartBeneath(path, resolvedRoot_, relative))) {
        errno = EXDEV;
        return false;
    }
    rootFd = rootFd_;
    return true;
}

std::string CardSession::LinkLeavingCard(const std::string& cardPath) const {
    if (!OnCard() || rootFd_ < 0 || !IsCardPath(cardPath)) return "";
    // Each part of the path in turn, so that the message names the link itself.
    std::string rest = cardPath.substr(2), relative;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) {
            relative += (relative.empty() ? "" : "/") + rest.substr(start, end - start);
            open_how how{};
            how.flags = O_PATH | O_CLOEXEC;
            how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
            long fd = ::syscall(SYS_openat2, rootFd_, relative.c_str(), &how, sizeof how);
            // The descriptor is only a probe and is closed at once. Errors other than EXDEV and
            // ELOOP, such as ENOENT for a file still to be made, do not count as a link leaving
            // the card.
            if (fd >= 0)
                ::close(static_cast<int>(fd));
            else if (errno == EXDEV || errno == ELOOP)
                return cardPath.substr(0, 2 + end);
        }
        start = end + 1;
    }
    return "";
}
