#include "platform/read_back.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/file_calls.h"
#include "platform/message_text.h"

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

// Opens the file so that its reads come from the device: O_DIRECT where the file system allows
// it; else its pages are written out and dropped from the cache before a fresh descriptor reads.
int OpenPastTheCache(const std::string& nativePath) {
    const FileCalls& calls = CardFileCalls();
    int fd = calls.open(nativePath.c_str(), O_RDONLY | O_DIRECT, 0);
    if (fd >= 0 || errno != EINVAL) return fd;
    fd = calls.open(nativePath.c_str(), O_RDONLY, 0);
    if (fd < 0) return -1;
    bool dropped = calls.fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    calls.close(fd);
    if (!dropped) return -1;
    return calls.open(nativePath.c_str(), O_RDONLY, 0);
}

}  // namespace

ReadBackResult ReadBackFromDevice(const std::string& nativePath, const ContentDigest& written) {
    void* buffer = ReadBuffer();
    if (!buffer) return ReadBackResult::Unreadable;
    const FileCalls& calls = CardFileCalls();
    int fd = OpenPastTheCache(nativePath);
    if (fd < 0) return ReadBackResult::Unreadable;
    ContentDigest read;
    bool failed = false;
    for (;;) {
        ssize_t n = calls.read(fd, buffer, kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        read.Add(buffer, static_cast<size_t>(n));
        if (read.Size() > written.Size()) break;  // longer than written: differs already
    }
    calls.close(fd);
    if (failed) return ReadBackResult::Unreadable;
    return read.Size() == written.Size() && read.Value() == written.Value()
               ? ReadBackResult::Kept
               : ReadBackResult::Differs;
}

bool IsCardPath(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string NotKeptText(const std::vector<std::string>& files, bool cardUnchanged) {
    constexpr size_t kNamedAtMost = 3;
    std::string what;
    if (files.size() > kNamedAtMost) {
        what = MessageText("%u files", static_cast<unsigned>(files.size()));
    } else {
        for (const std::string& f : files) what += (what.empty() ? "'" : ", '") + f + "'";
    }
    return MessageText(
               "The SD card did not keep what was written (%s): it gave other bytes back.\n",
               what.c_str()) +
           (cardUnchanged ? "Nothing on the SD card was changed. The card may be failing."
                          : "The SD card may be failing; store onto it again or use another card.");
}
