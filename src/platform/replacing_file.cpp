/*
 * Sends new content to a temporary in the target's directory, then renames it over the target. The
 * constructor picks the target and opens the temporary, Write appends, and Commit finishes. The
 * descriptor and the temporary's name record what Abandon still has to clean up, and one failed
 * Write makes Commit give up.
 */
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

ReplacingFile::ReplacingFile(const std::string& path) : target_(NativePath(path)) {
    if (target_.empty() || target_.back() == '/') return;
    // A link is written through, not replaced; anything but a regular file (a directory, a
    // device) is never replaced by one.
    char resolved[PATH_MAX];
    if (::realpath(target_.c_str(), resolved)) target_ = resolved;
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    // The slash is kept: "/a/b.dat" gives "/a/". Sharing the target's directory lets the rename
    // work, as it cannot cross file systems.
    fd_ = CreateTemporaryIn(target_.substr(0, target_.rfind('/') + 1), temporary_);
    if (fd_ < 0) temporary_.clear();
    if (fd_ >= 0 && exists)
        ::fchmod(fd_, st.st_mode & 07777);  // the replacement keeps the old file's access rights
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Write(const void* data, size_t size) {
    if (!failed_ && (fd_ < 0 || !WriteAllTo(fd_, data, size))) failed_ = true;
    return !failed_;
}

bool ReplacingFile::Commit() {
    const FileCalls& calls = CardFileCalls();
    if (fd_ < 0 || failed_ || calls.fdatasync(fd_) != 0) {
        Abandon();
        return false;
    }
    int fd = fd_;
    // Forgotten before the close, so that Abandon after a failure here does not close the same
    // number again.
    fd_ = -1;
    if (calls.close(fd) != 0 || calls.rename(temporary_.c_str(), target_.c_str()) != 0) {
        Abandon();
        return false;
    }
    // The temporary's name no longer exists after the rename; with it cleared, the destructor has
    // nothing to unlink.
    temporary_.clear();
    return SyncDirectory(NativeDirectoryOf(target_));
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
