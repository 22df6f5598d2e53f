/*
 * Answers questions about files and folders given as card or native paths. Each function first
 * converts its path with NativePath and treats an empty result as a failure, so a path without a
 * drive behind it never reaches the system. Types are taken from stat or fstat, which look through
 * symbolic links to their targets.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/paths.h"

FILE* OpenFile(const std::string& path, const char* mode) {
    std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    FILE* file = std::fopen(native.c_str(), mode);
    // fopen can succeed on a directory in read mode, so the type is checked on the open stream
    // itself. errno is set after fclose, which could otherwise overwrite it.
    struct stat st {};
    if (file && ::fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

bool DirectoryExists(const std::string& path) {
    std::string native = NativePath(path);
    struct stat st {};
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<DirectoryEntry> ListDirectory(const std::string& directory) {
    std::vector<DirectoryEntry> entries;
    std::string native = NativePath(directory);
    if (native.empty()) return entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.c_str()), ::closedir);
    if (!dir) return entries;
    // The native form gets its own slash for stat, while fullPath joins `directory` and the name
    // unchanged: callers pass a directory that already ends in a separator.
    std::string nativeDir = native.back() == '/' ? native : native + "/";
    while (dirent* e = ::readdir(dir.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // An entry that stat cannot reach, such as a dangling link, is still listed, with both
        // flags false.
        bool known = ::stat((nativeDir + name).c_str(), &st) == 0;
        entries.push_back(
            {name, directory + name, known && S_ISDIR(st.st_mode), known && S_ISREG(st.st_mode)});
    }
    return entries;
}

bool IsSameOrInside(const std::string& path, const std::string& directory) {
    struct stat dir {};
    std::string nativeDir = NativePath(directory);
    std::string native = NativePath(path);
    if (nativeDir.empty() || native.empty() || ::stat(nativeDir.c_str(), &dir) != 0) return false;
    char resolved[PATH_MAX];
    // Resolving links first makes cutting off the last component lead to the true parent.
    if (!::realpath(native.c_str(), resolved)) return false;
    std::string p = resolved;
    for (;;) {
        struct stat st {};
        // Directories are compared by device and inode, not by spelling. For /media/a/b the loop
        // tests /media/a/b, /media/a, /media and finally /, before it gives up.
        if (::stat(p.c_str(), &st) == 0 && st.st_dev == dir.st_dev && st.st_ino == dir.st_ino)
            return true;
        size_t slash = p.rfind('/');
        if (p == "/" || slash == std::string::npos) return false;
        p = slash == 0 ? "/" : p.substr(0, slash);
    }
}
