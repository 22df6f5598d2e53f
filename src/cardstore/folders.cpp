/*
 * Makes and removes single directories through the session, syncing the parent directory after
 * each change so that the change itself reaches the card.
 */
#include "cardstore/folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"

bool MakeDirectory(const CardSession& session, const std::string& path) {
    std::string native = session.Native(path);
    if (native.empty()) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (session.Mkdir(native) == 0) {
        size_t slash = native.rfind('/');
        // The parent of "/a/b" is "/a", of "/a" is "/", and of a bare "a" is ".".
        return SyncDirectory(session, slash == std::string::npos ? "."
                                      : slash == 0               ? "/"
                                                                 : native.substr(0, slash));
    }
    struct stat st {};
    // errno still comes from Mkdir, so it is tested before stat can overwrite it; stat follows
    // links, so a link to a directory passes too.
    return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void RemoveDirectoryIfEmpty(const CardSession& session, const std::string& path) {
    std::string native = session.Native(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty() || session.Rmdir(native) != 0) return;  // not empty, or not there
    SyncDirectory(session, NativeDirectoryOf(native));
}
