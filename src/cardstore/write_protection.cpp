#include "cardstore/write_protection.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "cardstore/read_back.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "platform/services.h"

const char* const kCardWriteProtected =
    "The SD card is write-protected: nothing was written. Slide its lock switch to unlock it.";

std::string CardWriteFailureText(int error) {
    return error == EROFS ? std::string(kCardWriteProtected) : "Could not write to SD card!";
}

StoreOutcome CardWriteFailureOutcome(int error) {
    return error == EROFS ? STORE_WRITE_PROTECTED : STORE_FAILED;
}

bool IsWriteProtected(const std::string& path) {
    bool hasDrive = IsCardPath(path);
    Drives* drives = CurrentDrives();
    if (hasDrive && drives && drives->IsWriteProtected(path[0])) return true;
    std::string native = NativePath(path);
    struct statvfs fs {};
    // The nearest existing folder tells for a path not made yet.
    while (!native.empty() && ::statvfs(native.c_str(), &fs) != 0) {
        size_t slash = native.find_last_of('/');
        if (slash == std::string::npos) return false;
        native = slash == 0 ? (native == "/" ? std::string() : "/") : native.substr(0, slash);
    }
    return !native.empty() && (fs.f_flag & ST_RDONLY) != 0;
}
