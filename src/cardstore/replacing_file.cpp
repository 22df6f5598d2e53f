#include "cardstore/replacing_file.h"
#include "cardstore/store_result.h"
#include "cardstore/write_protection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cardstore/files.h"
#include "cardstore/read_back.h"
#include "platform/paths.h"

ReplacingFile::ReplacingFile(const std::string& path)
    : verify_(IsCardPath(path)), target_(NativePath(path)) {
    if (target_.empty() || target_.back() == '/') return;
    // A link is written through, not replaced; anything but a regular file (a directory, a
    // device) is never replaced by one.
    char resolved[PATH_MAX];
    if (::realpath(target_.c_str(), resolved)) target_ = resolved;
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return;
    fd_ = CreateTemporaryIn(target_.substr(0, target_.rfind('/') + 1), temporary_);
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
    if (!WriteAllTo(fd_, data, size)) {
        Fail();
        failed_ = true;
    }
    return !failed_;
}

bool ReplacingFile::Fail() {
    error_ = errno ? errno : EIO;
    Abandon();
    return false;
}

bool ReplacingFile::Commit() {
    const FileCalls& calls = CardFileCalls();
    if (fd_ < 0 || failed_) {
        Abandon();
        return false;
    }
    if (calls.fdatasync(fd_) != 0) return Fail();
    int fd = fd_;
    fd_ = -1;
    if (calls.close(fd) != 0) return Fail();
    ReadBackResult readBack =
        verify_ ? ReadBackFromDevice(temporary_, written_) : ReadBackResult::Kept;
    if (readBack != ReadBackResult::Kept) {
        notKept_ = true;
        if (readBack == ReadBackResult::Unreadable) readBackError_ = errno ? errno : EIO;
        errno = readBack == ReadBackResult::Unreadable ? readBackError_ : EIO;
        return Fail();
    }
    if (calls.rename(temporary_.c_str(), target_.c_str()) != 0) return Fail();
    temporary_.clear();
    if (SyncDirectory(NativeDirectoryOf(target_))) return true;
    error_ = errno ? errno : EIO;
    return false;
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
    if (!file.IsOpen())
        return file.Error() == EROFS ? WHOLE_FILE_ERR_READ_ONLY : WHOLE_FILE_ERR_CREATE;
    if (file.Write(data, size) && file.Commit()) return WHOLE_FILE_OK;
    if (file.Error() == EROFS) return WHOLE_FILE_ERR_READ_ONLY;
    if (file.ReadBackError()) {
        errno = file.ReadBackError();
        return WHOLE_FILE_ERR_UNREAD;
    }
    return file.NotKept() ? WHOLE_FILE_ERR_NOT_KEPT : WHOLE_FILE_ERR_WRITE;
}

void TellWholeFileStored(StoreReport& report, int result, const std::string& path,
                         unsigned long long size, const std::string& succeeded,
                         const std::string& failureText) {
    int error = errno;  // the read-back's reason, for a file that could not be read back
    switch (result) {
        case WHOLE_FILE_OK:
            report.AddFile(path, size);
            report.Closing(STORE_OK, succeeded);
            break;
        case WHOLE_FILE_ERR_NOT_KEPT:
            report.Closing(STORE_NOT_KEPT, NotKeptText({path}, true));
            break;
        case WHOLE_FILE_ERR_UNREAD:
            TellNotKept(report, {path}, error, true);
            break;
        case WHOLE_FILE_ERR_READ_ONLY:
            if (IsCardPath(path))
                report.Closing(STORE_WRITE_PROTECTED, kCardWriteProtected);
            else
                report.Closing(STORE_FAILED, failureText);
            break;
        default:
            report.Closing(STORE_FAILED, failureText);
            break;
    }
}
