#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

int SystemOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags | O_CLOEXEC, mode);
}

// Syncs the directory that holds `nativePath`, so that a new name or a rename in it is on the
// device too.
bool SyncDirectoryOf(const std::string& nativePath) {
    const FileCalls& calls = CardFileCalls();
    size_t slash = nativePath.rfind('/');
    std::string dir = slash == std::string::npos ? "."
                      : slash == 0               ? "/"
                                                 : nativePath.substr(0, slash);
    int fd = calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return false;
    bool synced = calls.fsync(fd) == 0;
    return calls.close(fd) == 0 && synced;
}

// Creates a file of a name of its own in `dir` (whatever the target's name and length, and
// never one that is there already); its descriptor and path, or -1.
int CreateTemporaryIn(const std::string& dir, std::string& path) {
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".ludrin-%08x.tmp", static_cast<unsigned>(random()));
        path = dir + name;
        int fd = CardFileCalls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

const FileCalls& SystemFileCalls() {
    static const FileCalls calls{SystemOpen, ::write,  ::fdatasync, ::fsync,
                                 ::close,    ::rename, ::unlink};
    return calls;
}

FileCalls& CardFileCalls() {
    static FileCalls calls = SystemFileCalls();
    return calls;
}

ReplacingFile::ReplacingFile(const std::string& path) : target_(NativePath(path)) {
    if (target_.empty() || target_.back() == '/') return;
    // A link is written through, not replaced; anything but a regular file (a directory, a
    // device) is never replaced by one.
    char resolved[PATH_MAX];
    if (::realpath(target_.c_str(), resolved)) target_ = resolved;
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    fd_ = CreateTemporaryIn(target_.substr(0, target_.rfind('/') + 1), temporary_);
    if (fd_ < 0) temporary_.clear();
    if (fd_ >= 0 && exists)
        ::fchmod(fd_, st.st_mode & 07777);  // the replacement keeps the old file's access rights
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Write(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (!failed_ && size > 0) {
        if (fd_ < 0) {
            failed_ = true;
            break;
        }
        ssize_t n = CardFileCalls().write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return !failed_;
}

bool ReplacingFile::Commit() {
    const FileCalls& calls = CardFileCalls();
    if (fd_ < 0 || failed_ || calls.fdatasync(fd_) != 0) {
        Abandon();
        return false;
    }
    int fd = fd_;
    fd_ = -1;
    if (calls.close(fd) != 0 || calls.rename(temporary_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return false;
    }
    temporary_.clear();
    return SyncDirectoryOf(target_);
}

void ReplacingFile::Abandon() {
    const FileCalls& calls = CardFileCalls();
    if (fd_ >= 0) calls.close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) calls.unlink(temporary_.c_str());
    temporary_.clear();
}

int WriteWholeFile(const std::string& path, const void* data, size_t size) {
    ReplacingFile file(path);
    if (!file.IsOpen()) return -1;
    return file.Write(data, size) && file.Commit() ? 0 : -3;
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    FILE* in = OpenFile(source, "rb");
    if (!in) return false;
    ReplacingFile out(target);
    std::vector<char> buffer(1 << 20);
    bool ok = out.IsOpen();
    while (ok) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0) {
            ok = !std::ferror(in);
            break;
        }
        ok = out.Write(buffer.data(), n);
    }
    std::fclose(in);
    return ok && out.Commit();
}
