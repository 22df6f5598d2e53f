#include "cardstore/write_protection.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "cardstore/card_session.h"

const char* const kCardWriteProtected =
    "The SD card is write-protected: nothing was written. Slide its lock switch to unlock it.";

std::string CardWriteFailureText(int error) {
    return error == EROFS ? std::string(kCardWriteProtected) : "Could not write to SD card!";
}

StoreOutcome CardWriteFailureOutcome(int error) {
    return error == EROFS ? STORE_WRITE_PROTECTED : STORE_FAILED;
}

bool IsWriteProtected(const CardSession& session, const std::string& path) {
    if (session.OnCard() && session.Place().lockSwitchOn) return true;
    std::string native = session.Native(path);
    struct statvfs fs {};
    // The nearest existing folder tells for a path not made yet.
    while (!native.empty() && ::statvfs(native.c_str(), &fs) != 0) {
        size_t slash = native.find_last_of('/');
        if (slash == std::string::npos) return false;
        native = slash == 0 ? (native == "/" ? std::string() : "/") : native.substr(0, slash);
    }
    return !native.empty() && (fs.f_flag & ST_RDONLY) != 0;
}
