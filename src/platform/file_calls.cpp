/*
 * Routes low-level file operations through a table of function pointers and builds small helpers
 * on it: creating a uniquely named temporary file, writing a whole buffer, syncing a directory.
 * The helpers fetch the table from CardFileCalls when they run, so an entry replaced there changes
 * what they call from then on.
 */
#include "platform/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// ::open is variadic, so this wrapper gives it the fixed signature the table needs. O_CLOEXEC
// keeps the descriptor from leaking into programs the process starts.
int SystemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags | O_CLOEXEC, mode);
}

// Swaps the two names in one atomic step; both must already exist, and neither is ever missing in
// between.
int SystemExchange(const char* a, const char* b) {
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

constexpr const char* kTemporaryPrefix = ".ludrin-";
constexpr const char* kTemporarySuffix = ".tmp";

}  // namespace

const FileCalls& SystemFileCalls() {
    static const FileCalls calls{SystemOpen, ::write,  ::read,    ::fdatasync, ::fsync,
                                 ::close,    ::rename, ::unlink,  ::syncfs,    ::mkdir,
                                 ::rmdir,    SystemExchange};
    return calls;
}

// A modifiable copy of the system table, made on the first call and shared by all callers.
FileCalls& CardFileCalls() {
    static FileCalls calls = SystemFileCalls();
    return calls;
}

std::string NativeDirectoryOf(const std::string& nativePath) {
    size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
}

bool SyncDirectory(const std::string& nativeDir) {
    const FileCalls& calls = CardFileCalls();
    int fd = calls.open(nativeDir.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return false;
    bool synced = calls.fsync(fd) == 0;
    // The close comes first in the condition so that the descriptor is released even when the
    // fsync failed.
    return calls.close(fd) == 0 && synced;
}

int CreateTemporaryIn(const std::string& nativeDir, std::string& path) {
    // Each card job draws its names on its own thread: one generator a thread, never shared.
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%08x%s", kTemporaryPrefix,
                      static_cast<unsigned>(random()), kTemporarySuffix);
        // The name is appended as is, so `nativeDir` must end in a slash.
        path = nativeDir + name;
        int fd = CardFileCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        // O_EXCL makes an existing name fail with EEXIST, which alone is worth another draw; any
        // other error is returned at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool IsTemporaryName(const std::string& name) {
    // These lengths must match the two constants and the %08x above: 8 + 8 + 4 makes names of
    // exactly 20 characters.
    const size_t prefix = 8, digits = 8, suffix = 4;
    if (name.size() != prefix + digits + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(prefix + digits, suffix, kTemporarySuffix) != 0)
        return false;
    for (size_t i = prefix; i < prefix + digits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool WriteAllTo(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // size of 0 succeeds without a call.
        ssize_t n = CardFileCalls().write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // a device that takes nothing more is full
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
