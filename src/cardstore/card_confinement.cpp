/*
 * Keeps, for each thread, a chain of card confinements and turns native paths into a root
 * descriptor plus a path relative to it. The constructor opens the root and makes itself current,
 * keeping the former one in outer_; the destructor puts that one back, so nested objects must end
 * in reverse order. Shared links an existing confinement into the calling thread's chain without
 * owning it, so that confinement must outlive it. LinkLeavingCard uses none of this state: it
 * opens the root itself and probes the path part by part.
 */
#include "cardstore/card_confinement.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cardstore/card_lock.h"
#include "platform/message_text.h"
#include "platform/paths.h"

namespace {

thread_local const CardConfinement* current = nullptr;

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
    // A matching prefix is not enough: "/media/card2/a" starts with "/media/card", but the next
    // character is '2'. The root "/" already ends in its slash.
    if (root != "/" && path[root.size()] != '/') return false;
    relative = path.substr(root.size() + (root == "/" ? 0 : 1));
    while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
    if (relative.empty()) relative = ".";
    return true;
}

}  // namespace

CardConfinement::CardConfinement(const std::string& nativeRoot) {
    if (nativeRoot.empty()) return;
    root_ = WithoutTrailingSlash(nativeRoot);
    char resolved[PATH_MAX];
    // Paths may be spelled through the mount point as given or through its resolved form, and
    // Beneath accepts both; if resolving fails, both are the same.
    resolvedRoot_ = ::realpath(root_.c_str(), resolved) ? resolved : root_;
    // A failed open leaves a negative descriptor, and Beneath then refuses each path with EXDEV.
    rootFd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    outer_ = current;
    current = this;
}

CardConfinement::~CardConfinement() {
    if (root_.empty()) return;
    current = outer_;
    if (rootFd_ >= 0) ::close(rootFd_);
}

const CardConfinement* CardConfinement::Current() { return current; }

CardConfinement::Shared::Shared(const CardConfinement* confinement) : outer_(current) {
    current = confinement;
}

CardConfinement::Shared::~Shared() { current = outer_; }

bool CardConfinement::Beneath(const char* nativePath, int& rootFd, std::string& relative) const {
    std::string path = nativePath;
    if (rootFd_ < 0 ||
        (!PartBeneath(path, root_, relative) && !PartBeneath(path, resolvedRoot_, relative))) {
        errno = EXDEV;
        return false;
    }
    rootFd = rootFd_;
    return true;
}

std::string LinkLeavingCard(const std::string& cardPath) {
    std::string root = CardRootOf(cardPath);
    if (root.empty()) return "";
    int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return "";
    std::string found;
    // Each part of the path in turn, so that the message names the link itself.
    std::string rest = cardPath.substr(2), relative;
    size_t start = 0;
    while (found.empty() && start < rest.size()) {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) {
            relative += (relative.empty() ? "" : "/") + rest.substr(start, end - start);
            open_how how{};
            how.flags = O_PATH | O_CLOEXEC;
            how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
            long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
            // Only EXDEV and ELOOP count as leaving; a part that does not exist yet fails with
            // ENOENT and passes. For "E:\pictures\a" with a bad first folder, end is 9, so the
            // first 11 characters, "E:\pictures", are returned.
            if (fd >= 0)
                ::close(static_cast<int>(fd));
            else if (errno == EXDEV || errno == ELOOP)
                found = cardPath.substr(0, 2 + end);
        }
        start = end + 1;
    }
    ::close(rootFd);
    return found;
}

std::string LinkLeavingCardText(const std::string& link) {
    return MessageText(
        "'%s' on the SD card is a link that leads out of the card. Nothing was written.",
        link.c_str());
}
