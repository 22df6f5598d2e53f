#include "cardstore/card_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The card locks this program holds: per card root, the locked directory, how often the owning
// thread took it, and that thread.
struct Holder {
    int fd = -1;
    int depth = 0;
    std::thread::id owner;
};

std::mutex guard;
std::condition_variable released;
std::map<std::string, Holder> held;

constexpr auto kRetry = std::chrono::milliseconds(100);

// Takes the lock of another program's card without waiting; -1 while another program holds it.
// A root that cannot be opened has no lock to take: the store then meets the card's own error.
int TryLockDirectory(const std::string& root, bool& unlockable) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        unlockable = true;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    unlockable = errno != EWOULDBLOCK;
    ::close(fd);
    return -1;
}

}  // namespace

CardLock::CardLock(const std::string& root, const std::function<bool(bool first)>& waiting)
    : root_(root) {
    std::unique_lock<std::mutex> lock(guard);
    bool told = false;
    for (;;) {
        auto it = held.find(root_);
        if (it != held.end() && it->second.owner == std::this_thread::get_id()) {
            ++it->second.depth;
            held_ = registered_ = true;
            return;
        }
        if (it == held.end()) {
            bool unlockable = false;
            int fd = TryLockDirectory(root_, unlockable);
            if (fd >= 0 || unlockable) {
                if (fd >= 0) held[root_] = {fd, 1, std::this_thread::get_id()};
                held_ = true;
                registered_ = fd >= 0;
                return;
            }
        }
        lock.unlock();  // the caller may wait for the window
        bool stop = waiting && !waiting(!told);
        told = true;
        lock.lock();
        if (stop) return;
        released.wait_for(lock, kRetry);
    }
}

CardLock::~CardLock() {
    if (!registered_) return;
    std::lock_guard<std::mutex> lock(guard);
    auto it = held.find(root_);
    if (it == held.end() || --it->second.depth > 0) return;
    ::flock(it->second.fd, LOCK_UN);
    ::close(it->second.fd);
    held.erase(it);
    released.notify_all();
}
