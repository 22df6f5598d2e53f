#include "cardstore/read_back.h"

#include "cardstore/staged_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"

namespace {

constexpr size_t kChunk = 256 << 10;  // a request the device serves at full speed
constexpr size_t kAlignment = 4096;   // what O_DIRECT asks of buffer, offset and length

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// One buffer for every read-back of the thread: a fresh one per file would cost its page faults
// again each time, more than the reading itself.
void* ReadBuffer() {
    static thread_local std::unique_ptr<void, FreeDeleter> buffer;
    if (!buffer) {
        void* raw = nullptr;
        if (::posix_memalign(&raw, kAlignment, kChunk) != 0) return nullptr;
        buffer.reset(raw);
    }
    return buffer.get();
}

// Reads the file to its end, or to one byte past `limit`, into `read`; 0, or the errno of the
// read that failed.
int ReadInto(const CardSession& session, int fd, void* buffer, size_t limit, ContentDigest& read) {
    for (;;) {
        ssize_t n = session.Calls().read(fd, buffer, kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno ? errno : EIO;
        if (n == 0) return 0;
        read.Add(buffer, static_cast<size_t>(n));
        if (read.Size() > limit) return 0;  // longer than written: differs already
    }
}

}  // namespace

int OpenPastTheCache(const CardSession& session, const std::string& nativePath, bool direct) {
    const FileCalls& calls = session.Calls();
    if (direct) {
        int fd = session.Open(nativePath, O_RDONLY | O_DIRECT);
        if (fd >= 0 || errno != EINVAL) return fd;
    }
    int fd = session.Open(nativePath, O_RDONLY);
    if (fd < 0) return -1;
    bool dropped = calls.fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    int error = errno;
    calls.close(fd);
    if (!dropped) {
        errno = error;
        return -1;
    }
    return session.Open(nativePath, O_RDONLY);
}

ReadBackResult ReadBackFromDevice(const CardSession& session, const std::string& nativePath,
                                  const ContentDigest& written) {
    void* buffer = ReadBuffer();
    if (!buffer) return ReadBackResult::Unreadable;
    for (bool direct : {true, false}) {
        int fd = OpenPastTheCache(session, nativePath, direct);
        if (fd < 0) return ReadBackResult::Unreadable;
        ContentDigest read;
        int error = ReadInto(session, fd, buffer, written.Size(), read);
        session.Calls().close(fd);
        // Some file systems take O_DIRECT at the open and refuse its reads: the file is then
        // read through the dropped cache.
        if (error == EINVAL && direct) continue;
        if (error) {
            errno = error;
            return ReadBackResult::Unreadable;
        }
        return read.Size() == written.Size() && read.Value() == written.Value()
                   ? ReadBackResult::Kept
                   : ReadBackResult::Differs;
    }
    return ReadBackResult::Unreadable;
}

bool ReadBackMany(const CardSession& session, std::vector<ReadBackItem>& items,
                  const std::function<bool(size_t)>& checked) {
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0, done = 0;
    bool stop = false;
    // Both readers work in the store's own session: on its card, through its calls.
    auto reader = [&] {
        for (;;) {
            size_t i;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop || next == items.size()) return;
                i = next++;
            }
            ReadBackItem& item = items[i];
            item.result = ReadBackFromDevice(session, item.nativePath, *item.written);
            item.error = item.result == ReadBackResult::Unreadable ? (errno ? errno : EIO) : 0;
            std::lock_guard<std::mutex> lock(mutex);
            ++done;
            changed.notify_all();
        }
    };
    std::thread readers[] = {std::thread(reader), std::thread(reader)};
    bool stopped = false;
    for (size_t told = 0; told <= items.size() && !stopped; ++told) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done >= told; });
        }
        if (!checked || checked(told)) continue;
        std::lock_guard<std::mutex> lock(mutex);
        stop = stopped = true;
    }
    for (std::thread& t : readers) t.join();
    return !stopped;
}

bool IsCardPath(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}
