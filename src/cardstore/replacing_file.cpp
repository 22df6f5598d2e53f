/*
 * Writes new content to a temporary and puts it at the target's name by a rename. The constructor
 * resolves the target and opens the temporary, Write appends and feeds the digest, and Commit
 * flushes, closes, verifies, renames and syncs, in that order. fd_ and temporary_ record what is
 * still held, and Abandon releases it from any state.
 */
#include "cardstore/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cardstore/card_session.h"
#include "cardstore/read_back.h"

ReplacingFile::ReplacingFile(const CardSession& session, const std::string& path)
    : session_(session), verify_(IsCardPath(path)), target_(session.Native(path)) {
    if (target_.empty() || target_.back() == '/') return;
    // A link is written through, not replaced; anything but a regular file (a directory, a
    // device) is never replaced by one.
    char resolved[PATH_MAX];
    if (::realpath(target_.c_str(), resolved)) target_ = resolved;
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    // The temporary shares the target's directory, so the rename stays within one directory:
    // "/a/b.dat" gives "/a/".
    fd_ = CreateTemporaryIn(session_, target_.substr(0, target_.rfind('/') + 1), temporary_);
    if (fd_ < 0) {
        error_ = errno;
        temporary_.clear();
    }
    if (fd_ >= 0 && exists)
        ::fchmod(fd_, st.st_mode & 07777);  // the replacement keeps the old file's access rights
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Write(const void* data, size_t size) {
    if (failed_ || fd_ < 0) return false;
    written_.Add(data, size);
    if (!WriteAllTo(session_, fd_, data, size)) {
        Fail();
        failed_ = true;
    }
    return !failed_;
}

bool ReplacingFile::Fail() {
    // Saved before Abandon, whose close and unlink may change errno.
    error_ = errno ? errno : EIO;
    Abandon();
    return false;
}

bool ReplacingFile::Commit() {
    const FileCalls& calls = session_.Calls();
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    if (calls.fdatasync(fd_) != 0) return Fail();
    int fd = fd_;
    // Cleared before the close, so that a failed close does not make Abandon close the descriptor
    // again.
    fd_ = -1;
    if (calls.close(fd) != 0) return Fail();
    ReadBackResult readBack =
        verify_ ? ReadBackFromDevice(session_, temporary_, written_) : ReadBackResult::Kept;
    if (readBack != ReadBackResult::Kept) {
        notKept_ = true;
        if (readBack == ReadBackResult::Unreadable) readBackError_ = errno ? errno : EIO;
        // Fail takes its code from errno, and differing bytes set none, hence EIO.
        errno = readBack == ReadBackResult::Unreadable ? readBackError_ : EIO;
        return Fail();
    }
    if (session_.Rename(temporary_, target_) != 0) return Fail();
    // The temporary's name is gone after the rename; clearing it leaves the destructor nothing to
    // unlink.
    temporary_.clear();
    if (SyncDirectory(session_, NativeDirectoryOf(target_))) return true;
    error_ = errno ? errno : EIO;
    return false;
}

void ReplacingFile::Abandon() {
    if (fd_ >= 0) session_.Calls().close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) session_.Unlink(temporary_);
    temporary_.clear();
}

int WriteWholeFile(const CardSession& session, const std::string& path, const void* data,
                   size_t size) {
    ReplacingFile file(session, path);
    if (!file.IsOpen())
        return file.Error() == EROFS ? WHOLE_FILE_ERR_READ_ONLY : WHOLE_FILE_ERR_CREATE;
    if (file.Write(data, size) && file.Commit()) return WHOLE_FILE_OK;
    if (file.Error() == EROFS) return WHOLE_FILE_ERR_READ_ONLY;
    // Asked before NotKept, which is also true for an unreadable file.
    if (file.ReadBackError()) {
        errno = file.ReadBackError();
        return WHOLE_FILE_ERR_UNREAD;
    }
    return file.NotKept() ? WHOLE_FILE_ERR_NOT_KEPT : WHOLE_FILE_ERR_WRITE;
}
