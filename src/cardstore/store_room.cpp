/*
 * Measures room through statvfs and stat on native paths; a query that fails yields a fallback
 * value rather than an error, and RoomFor does the rounding that RoomTakenBy builds on.
 */
#include "cardstore/store_room.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>

#include "cardstore/card_session.h"

long long FreeBytesIn(const CardSession& session, const std::string& directory) {
    struct statvfs fs {};
    std::string native = session.Native(directory);
    if (native.empty() || ::statvfs(native.c_str(), &fs) != 0) return -1;
    // Both factors are widened before multiplying, so narrow field types cannot overflow the
    // product.
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

bool IsOutOfRoom(int error) { return error == ENOSPC || error == EDQUOT; }

long long AllocationUnitIn(const CardSession& session, const std::string& directory) {
    struct statvfs fs {};
    std::string native = session.Native(directory);
    if (native.empty() || ::statvfs(native.c_str(), &fs) != 0 || fs.f_frsize == 0) return 4096;
    return static_cast<long long>(fs.f_frsize);
}

long long RoomFor(long long size, long long unit) {
    if (unit <= 0) unit = 4096;
    // Rounds up: 4097 bytes in units of 4096 give 8192 / 4096 = 2 units, so 8192; size 0 stays 0.
    return (size + unit - 1) / unit * unit;
}

long long RoomTakenBy(const CardSession& session, const std::string& path, long long unit) {
    struct stat st {};
    std::string native = session.Native(path);
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // What the file system really gave it, where its units are larger than it tells.
    long long allocated = static_cast<long long>(st.st_blocks) * 512;
    // A sparse file may have few blocks, so its rounded size wins there.
    return std::max(RoomFor(st.st_size, unit), allocated);
}
