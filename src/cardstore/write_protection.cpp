/*
 * Tells whether a path can take no writes, first from the session's lock switch, then from the
 * mount flags of the nearest existing folder.
 */
#include "cardstore/write_protection.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "cardstore/card_session.h"

bool IsWriteProtected(const CardSession& session, const std::string& path) {
    if (session.OnCard() && session.Place().lockSwitchOn) return true;
    std::string native = session.Native(path);
    struct statvfs fs {};
    // The nearest existing folder tells for a path not made yet.
    while (!native.empty() && ::statvfs(native.c_str(), &fs) != 0) {
        size_t slash = native.find_last_of('/');
        if (slash == std::string::npos) return false;
        // "/a/b" is tried as "/a/b", "/a", "/", then "", which ends the loop.
        native = slash == 0 ? (native == "/" ? std::string() : "/") : native.substr(0, slash);
    }
    return !native.empty() && (fs.f_flag & ST_RDONLY) != 0;
}
