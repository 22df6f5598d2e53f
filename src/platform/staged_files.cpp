#include "platform/staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/file_calls.h"
#include "platform/files.h"
#include "platform/paths.h"

bool StagedFiles::Fail() {
    error_ = errno ? errno : EIO;
    return false;
}

bool StagedFiles::StageWith(const std::string& target, const std::function<bool(int fd)>& write) {
    error_ = 0;
    std::string native = NativePath(target);
    if (native.empty() || native.back() == '/') {
        errno = EINVAL;
        return Fail();
    }
    // Anything but a regular file (a directory, a device) is never replaced by one.
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
        return Fail();
    }
    std::string temporary;
    int fd = CreateTemporaryIn(NativeDirectoryOf(native) + "/", temporary);
    if (fd < 0) return Fail();
    bool written = write(fd);
    int writeError = errno;
    bool closed = CardFileCalls().close(fd) == 0;
    if (!written || !closed) {
        if (!written) errno = writeError;
        Fail();
        CardFileCalls().unlink(temporary.c_str());
        return false;
    }
    staged_.push_back({temporary, native});
    return true;
}

bool StagedFiles::Stage(const std::string& target, const void* data, size_t size) {
    return StageWith(target, [&](int fd) { return WriteAllTo(fd, data, size); });
}

bool StagedFiles::StageCopy(const std::string& source, const std::string& target) {
    FILE* in = OpenFile(source, "rb");
    if (!in) return Fail();
    bool copied = StageWith(target, [&](int fd) {
        std::vector<char> buffer(1 << 20);
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), in))
            if (!WriteAllTo(fd, buffer.data(), n)) return false;
        if (!std::ferror(in)) return true;
        errno = EIO;
        return false;
    });
    std::fclose(in);
    return copied;
}

bool StagedFiles::Commit(const std::function<void()>& afterSwitch) {
    error_ = 0;
    const FileCalls& calls = CardFileCalls();
    std::set<std::string> directories;
    for (const Staged& s : staged_) directories.insert(NativeDirectoryOf(s.target));
    // One flush of the whole file system writes every temporary at the device's pace, where a
    // flush per file would wait for the device once for each.
    for (const std::string& dir : directories) {
        int fd = calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
        bool flushed = fd >= 0 && calls.syncfs(fd) == 0;
        if (!flushed) Fail();
        if (fd >= 0) calls.close(fd);
        if (!flushed) {
            Abandon();
            return false;
        }
    }
    for (size_t i = 0; i < staged_.size(); ++i) {
        if (calls.rename(staged_[i].temporary.c_str(), staged_[i].target.c_str()) != 0) {
            Fail();
            staged_.erase(staged_.begin(), staged_.begin() + static_cast<long>(i));
            Abandon();
            return false;
        }
    }
    staged_.clear();
    if (afterSwitch) afterSwitch();
    bool synced = true;
    for (const std::string& dir : directories) {
        if (SyncDirectory(dir)) continue;
        Fail();
        synced = false;
    }
    return synced;
}

void StagedFiles::Abandon() {
    for (const Staged& s : staged_) CardFileCalls().unlink(s.temporary.c_str());
    staged_.clear();
}

void RemoveLeftoverTemporaries(const std::string& directory) {
    std::string dir = WithTrailingSeparator(directory);
    for (const DirectoryEntry& e : ListDirectory(dir))
        if (e.isRegularFile && IsTemporaryName(e.name))
            CardFileCalls().unlink(NativePath(e.fullPath).c_str());
}

bool CardIsGone(int error, const std::string& directory) {
    if (error == ENODEV || error == EIO || error == EROFS || error == ENXIO) return true;
    struct stat st {};
    std::string native = NativePath(directory);
    return native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

long long FreeBytesIn(const std::string& directory) {
    struct statvfs fs {};
    std::string native = NativePath(directory);
    if (native.empty() || ::statvfs(native.c_str(), &fs) != 0) return -1;
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}
