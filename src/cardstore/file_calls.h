#pragma once
#include <sys/types.h>

#include <string>

class CardSession;

// The system calls that card writes use, as one replaceable table so that tests can make any
// step fail, or cut the work short at any step. Calls on a path take the session they work in:
// the system's own resolve the path beneath that session's card (card_session.h).
struct FileCalls {
    int (*open)(const CardSession& session, const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    ssize_t (*read)(int fd, void* data, size_t size);
    int (*fdatasync)(int fd);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const CardSession& session, const char* from, const char* to);
    int (*unlink)(const CardSession& session, const char* path);
    int (*syncfs)(int fd);
    int (*mkdir)(const CardSession& session, const char* path, mode_t mode);
    int (*rmdir)(const CardSession& session, const char* path);
    // Swaps two names at once (both must exist); -1 with EINVAL where the file system cannot.
    int (*exchange)(const CardSession& session, const char* a, const char* b);
    // Makes a link at `path` that reads `target`.
    int (*symlink)(const CardSession& session, const char* target, const char* path);
};
// The table every session takes its calls from: the system's, unless a test replaced entries.
FileCalls& CardFileCalls();
const FileCalls& SystemFileCalls();

// The directory part of a native path ("/media/card/pictures" of ".../pict0000.bmp").
std::string NativeDirectoryOf(const std::string& nativePath);

// Syncs a native directory, so that new names and renames in it are on the device too.
bool SyncDirectory(const CardSession& session, const std::string& nativeDir);

// Creates a file of a name of its own in `nativeDir` (which ends with '/'): ".ludrin-XXXXXXXX.tmp",
// never one that is there already. Its descriptor and path, or -1 with errno set.
int CreateTemporaryIn(const CardSession& session, const std::string& nativeDir, std::string& path);

// True for the name of such a temporary, or of a file a card check fills the card with
// (".ludrin-check-0001.tmp"): what a store or a check cut short leaves behind.
bool IsTemporaryName(const std::string& name);

// Writes all bytes, going on after interruptions; false with errno set when the file took fewer.
bool WriteAllTo(const CardSession& session, int fd, const void* data, size_t size);
