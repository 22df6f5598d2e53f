#pragma once
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "cardstore/file_calls.h"

// The card's system calls through the seam of cardstore/file_calls.h, each counted by kind in
// order. At call `cutAt` the process ends on the spot, as a pulled card or a crash ends it, with
// the exit code kCutExit; call `failAt`, and every call of kind `failKind`, fails with
// `failWith`.
struct FileCallSeam {
    static constexpr int kCutExit = 86;
    static inline int count = 0, cutAt = 0, failAt = 0, failWith = EIO;
    static inline std::string failKind;
    static inline std::vector<std::string> kinds;
    // A file system that cannot swap two names: every exchange fails with EINVAL.
    static inline bool refuseExchange = false;
    // A card whose driver loses a renamed folder's files: a folder renamed arrives empty (and,
    // as such drivers have none, no exchange either).
    static inline bool losesRenamedFolders = false;

    static bool Step(const char* kind) {
        // A store reads its files back on two threads at once.
        static std::mutex mutex;
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        kinds.push_back(kind);
        if (count == cutAt) ::_exit(kCutExit);
        if (count != failAt && failKind != kind) return false;
        errno = failWith;
        return true;
    }
    static void EmptyFolder(const char* path) {
        std::error_code error;
        namespace fs = std::filesystem;
        if (!fs::is_directory(path, error) || fs::is_symlink(path, error)) return;
        for (const auto& e : fs::directory_iterator(path, error)) fs::remove_all(e.path(), error);
    }
    static void Install(int cut = 0, int fail = 0, int error = EIO) {
        count = 0;
        cutAt = cut;
        failAt = fail;
        failWith = error;
        failKind.clear();
        kinds.clear();
        FileCalls& c = CardFileCalls();
        c.open = [](const CardSession& s, const char* p, int f, mode_t m) {
            return Step("open") ? -1 : SystemFileCalls().open(s, p, f, m);
        };
        c.write = [](int fd, const void* d, size_t n) -> ssize_t {
            return Step("write") ? -1 : SystemFileCalls().write(fd, d, n);
        };
        c.read = [](int fd, void* d, size_t n) -> ssize_t {
            return Step("read") ? -1 : SystemFileCalls().read(fd, d, n);
        };
        c.fdatasync = [](int fd) {
            return Step("fdatasync") ? -1 : SystemFileCalls().fdatasync(fd);
        };
        c.fsync = [](int fd) { return Step("fsync") ? -1 : SystemFileCalls().fsync(fd); };
        c.close = [](int fd) {
            int r = SystemFileCalls().close(fd);  // the descriptor is gone either way
            return Step("close") ? -1 : r;
        };
        c.rename = [](const CardSession& s, const char* a, const char* b) {
            if (Step("rename")) return -1;
            int done = SystemFileCalls().rename(s, a, b);
            if (done == 0 && losesRenamedFolders) EmptyFolder(b);
            return done;
        };
        c.unlink = [](const CardSession& s, const char* p) {
            return Step("unlink") ? -1 : SystemFileCalls().unlink(s, p);
        };
        c.syncfs = [](int fd) { return Step("syncfs") ? -1 : SystemFileCalls().syncfs(fd); };
        c.mkdir = [](const CardSession& s, const char* p, mode_t m) {
            return Step("mkdir") ? -1 : SystemFileCalls().mkdir(s, p, m);
        };
        c.rmdir = [](const CardSession& s, const char* p) {
            return Step("rmdir") ? -1 : SystemFileCalls().rmdir(s, p);
        };
        c.exchange = [](const CardSession& s, const char* a, const char* b) {
            if (Step("exchange")) return -1;
            if (!refuseExchange && !losesRenamedFolders) return SystemFileCalls().exchange(s, a, b);
            errno = EINVAL;
            return -1;
        };
        c.symlink = [](const CardSession& s, const char* t, const char* p) {
            return Step("symlink") ? -1 : SystemFileCalls().symlink(s, t, p);
        };
    }
    static void Remove() {
        CardFileCalls() = SystemFileCalls();
        refuseExchange = losesRenamedFolders = false;
    }
};
