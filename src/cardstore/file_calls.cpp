/*
 * Provides the default table of file calls and the helpers that stores build on it. Calls that
 * take a path ask the session for a root descriptor and a relative path, then let the kernel
 * resolve beneath that root; calls on a descriptor go straight to the system. Opening resolves the
 * whole path, while renaming, removing and making names first open the parent folder and then act
 * on the last part within it. The helpers go through the session's table, so a replaced entry
 * affects them too.
 */
#include "cardstore/file_calls.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>

#include "cardstore/card_session.h"

namespace {

// The system's calls resolve each path beneath the card's root of the session they work in (a
// session for the PC resolves it as given).

int OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<unsigned>(flags);
    // openat2 rejects a mode other than zero with EINVAL when nothing is to be created, unlike
    // open, which ignores it.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
}

int SystemOpen(const CardSession& session, const char* path, int flags, mode_t mode) {
    // Set for card and PC alike, so that no descriptor is inherited by a program started
    // meanwhile.
    flags |= O_CLOEXEC;
    if (!session.OnCard()) return ::open(path, flags, mode);
    int rootFd = -1;
    std::string relative;
    if (!session.Beneath(path, rootFd, relative)) return -1;
    return OpenBeneath(rootFd, relative, flags, mode);
}

// A name as the folder it lies in and its last part: the folder opened beneath the card's root
// for a card's session, the working directory and the whole path for the PC's.
struct NameAt {
    int folder = AT_FDCWD;
    std::string name;
    NameAt() = default;
    NameAt(const NameAt&) = delete;
    NameAt& operator=(const NameAt&) = delete;
    ~NameAt() {
        // AT_FDCWD is negative, so the working directory of a PC session is never closed here, nor
        // is a folder that failed to open.
        if (folder >= 0) ::close(folder);
    }
    bool Resolve(const CardSession& session, const char* path) {
        if (!session.OnCard()) {
            name = path;
            return true;
        }
        int rootFd = -1;
        std::string relative;
        if (!session.Beneath(path, rootFd, relative)) return false;
        // "pictures/a.bmp" becomes folder "pictures" and name "a.bmp"; "a.bmp" alone lies in ".",
        // the root itself.
        size_t slash = relative.rfind('/');
        name = slash == std::string::npos ? relative : relative.substr(slash + 1);
        std::string parent = slash == std::string::npos ? "." : relative.substr(0, slash);
        // Only the parent is resolved here. The calls that follow act on the last name itself, so
        // a link there is renamed or removed, not followed.
        folder = OpenBeneath(rootFd, parent, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
        return folder >= 0;
    }
};

int SystemRenameWith(const CardSession& session, const char* from, const char* to, unsigned flags) {
    NameAt a, b;
    // Both folders stay open until the rename has returned; the destructors close them, also when
    // only the first could be resolved.
    if (!a.Resolve(session, from) || !b.Resolve(session, to)) return -1;
    return ::renameat2(a.folder, a.name.c_str(), b.folder, b.name.c_str(), flags);
}

int SystemRename(const CardSession& session, const char* from, const char* to) {
    return SystemRenameWith(session, from, to, 0);
}

int SystemExchange(const CardSession& session, const char* a, const char* b) {
    return SystemRenameWith(session, a, b, RENAME_EXCHANGE);
}

int SystemUnlink(const CardSession& session, const char* path) {
    NameAt at;
    return at.Resolve(session, path) ? ::unlinkat(at.folder, at.name.c_str(), 0) : -1;
}

int SystemRmdir(const CardSession& session, const char* path) {
    NameAt at;
    return at.Resolve(session, path) ? ::unlinkat(at.folder, at.name.c_str(), AT_REMOVEDIR) : -1;
}

int SystemMkdir(const CardSession& session, const char* path, mode_t mode) {
    NameAt at;
    return at.Resolve(session, path) ? ::mkdirat(at.folder, at.name.c_str(), mode) : -1;
}

int SystemSymlink(const CardSession& session, const char* target, const char* path) {
    NameAt at;
    return at.Resolve(session, path) ? ::symlinkat(target, at.folder, at.name.c_str()) : -1;
}

constexpr const char* kTemporaryPrefix = ".ludrin-";
constexpr const char* kTemporarySuffix = ".tmp";

}  // namespace

const FileCalls& SystemFileCalls() {
    // The entries are matched to the members of FileCalls by position, so their order must follow
    // the declaration.
    static const FileCalls calls{SystemOpen,   ::write,     ::read,       ::fdatasync,
                                 ::fsync,      ::close,     SystemRename, SystemUnlink,
                                 ::syncfs,     SystemMkdir, SystemRmdir,  SystemExchange,
                                 SystemSymlink};
    return calls;
}

FileCalls& CardFileCalls() {
    // A copy that can be changed, made on first use. Sessions keep a reference to it, so a
    // replaced entry also reaches sessions that exist already.
    static FileCalls calls = SystemFileCalls();
    return calls;
}

std::string NativeDirectoryOf(const std::string& nativePath) {
    size_t slash = nativePath.rfind('/');
    // A bare name lies in "."; for "/a" the slash is at 0 and the result is "/", where cutting
    // would leave an empty string.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
}

bool SyncDirectory(const CardSession& session, const std::string& nativeDir) {
    const FileCalls& calls = session.Calls();
    int fd = session.Open(nativeDir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool synced = calls.fsync(fd) == 0;
    // The descriptor is closed even when the sync failed, and a failed close counts as a failure
    // too.
    return calls.close(fd) == 0 && synced;
}

int CreateTemporaryIn(const CardSession& session, const std::string& nativeDir, std::string& path) {
    // Each card job draws its names on its own thread: one generator a thread, never shared.
    thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%08x%s", kTemporaryPrefix,
                      static_cast<unsigned>(random()), kTemporarySuffix);
        path = nativeDir + name;
        // O_EXCL makes the check and the creation one step, so a name that another thread or
        // program took first gives EEXIST and never an open file of theirs.
        int fd = session.Open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        // Only a taken name is worth another draw; any other error would come back the same. After
        // 100 taken names errno is still EEXIST.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

namespace {

// ".ludrin-" + `digits` characters that `kind` takes + ".tmp", after `infix`.
bool IsNamed(const std::string& name, const std::string& infix, size_t digits, int (*kind)(int)) {
    const size_t prefix = 8 + infix.size(), suffix = 4;
    // The length is compared first, which keeps the positions used below within the name.
    // ".ludrin-check-0001.tmp" has 8 + 6 + 4 + 4 = 22 characters, a store's temporary 8 + 8 + 4 =
    // 20.
    if (name.size() != prefix + digits + suffix || name.compare(0, 8, kTemporaryPrefix) != 0 ||
        name.compare(8, infix.size(), infix) != 0 ||
        name.compare(prefix + digits, suffix, kTemporarySuffix) != 0)
        return false;
    // The cast matters for bytes above 127: a negative char is not a valid argument to the ctype
    // functions.
    for (size_t i = prefix; i < prefix + digits; ++i)
        if (!kind(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
    // A store's temporary, or a file of a card check (".ludrin-check-0001.tmp").
    return IsNamed(name, "", 8, ::isxdigit) || IsNamed(name, "check-", 4, ::isdigit);
}

bool WriteAllTo(const CardSession& session, int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    // A write may take only part: if 60 of 100 bytes are taken, the next round offers the other
    // 40. A size of zero succeeds without a call.
    while (size > 0) {
        ssize_t n = session.Calls().write(fd, bytes, size);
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
