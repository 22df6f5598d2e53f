#include "platform/staged_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "platform/file_calls.h"
#include "platform/files.h"
#include "platform/folder_switch.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/read_back.h"

bool StagedFiles::Fail() {
    error_ = errno ? errno : EIO;
    return false;
}

StagedFiles::StagedFiles(const std::string& folder,
                         std::function<bool(const std::string&)> carry)
    : folder_(folder), carry_(std::move(carry)), order_(Order::WholeFolder) {
    while (folder_.size() > 3 && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
    folderGiven_ = NativePath(folder_);
    while (folderGiven_.size() > 1 && folderGiven_.back() == '/') folderGiven_.pop_back();
    // A folder that is a link is replaced where the link leads (on the card, never out of it).
    char resolved[PATH_MAX];
    folderNative_ = ::realpath(folderGiven_.c_str(), resolved) ? resolved : folderGiven_;
}

size_t StagedFiles::Count() const {
    return static_cast<size_t>(std::count_if(staged_.begin(), staged_.end(),
                                             [](const Staged& s) { return !s.carried; }));
}

// Opens the file that takes the new content of the native `target`, beside it or (in place)
// the target itself; `target` becomes the path links lead to.
int StagedFiles::OpenBeside(std::string& target, std::string& temporary) {
    // A link is written where it points; anything but a regular file (a directory, a device)
    // is never replaced by one.
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved)) target = resolved;
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
        return -1;
    }
    temporary = target;
    if (order_ == Order::InPlace)
        return CardFileCalls().open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int fd = CreateTemporaryIn(NativeDirectoryOf(target) + "/", temporary);
    if (fd >= 0 && exists) ::fchmod(fd, st.st_mode & 07777);  // keeps the old access rights
    return fd;
}

std::string StagedFiles::PathInNewFolder(const std::string& target) {
    std::string relative;
    for (const std::string& folder : {folderGiven_, folderNative_})
        if (relative.empty() && target.compare(0, folder.size() + 1, folder + "/") == 0)
            relative = target.substr(folder.size() + 1);
    if (relative.empty()) {
        errno = EXDEV;
        return {};
    }
    const FileCalls& calls = CardFileCalls();
    std::string newFolder = SwitchFolderFor(folderNative_);
    if (!newFolderMade_) {
        // What an earlier store cut short left under this name is not part of any set.
        if (IsRealDirectory(newFolder)) RemoveTree(newFolder);
        if (calls.mkdir(newFolder.c_str(), 0777) != 0) return {};
        newFolderMade_ = true;
    }
    // The new folder has the old one's folders, no others: a file for a folder that is not
    // there fails as it would in the old one.
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        std::string inner = relative.substr(0, slash);
        if (!IsRealDirectory(folderNative_ + "/" + inner)) {
            errno = ENOENT;
            return {};
        }
        std::string folder = newFolder + "/" + inner;
        if (calls.mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return {};
    }
    return newFolder + "/" + relative;
}

bool StagedFiles::StageWith(const std::string& target, const Writer& write) {
    error_ = 0;
    std::string native = NativePath(target);
    if (native.empty() || native.back() == '/') {
        errno = EINVAL;
        return Fail();
    }
    std::string temporary;
    int fd = -1;
    if (order_ == Order::WholeFolder) {
        temporary = PathInNewFolder(native);
        if (!temporary.empty())
            fd = CardFileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    } else {
        fd = OpenBeside(native, temporary);
    }
    if (fd < 0) return Fail();
    ContentDigest digest;
    bool written = write(fd, digest);
    int writeError = errno;
    bool closed = CardFileCalls().close(fd) == 0;
    if (!written || !closed) {
        if (!written) errno = writeError;
        Fail();
        if (order_ != Order::InPlace) CardFileCalls().unlink(temporary.c_str());
        return false;
    }
    // A name staged twice holds the later content.
    staged_.erase(std::remove_if(staged_.begin(), staged_.end(),
                                 [&](const Staged& s) { return s.temporary == temporary; }),
                  staged_.end());
    staged_.push_back({temporary, native, target, digest});
    return true;
}

bool StagedFiles::Stage(const std::string& target, const void* data, size_t size) {
    sourceFailed_ = false;
    return StageWith(target, [&](int fd, ContentDigest& digest) {
        digest.Add(data, size);
        return WriteAllTo(fd, data, size);
    });
}

bool StagedFiles::StageCopy(const std::string& source, const std::string& target) {
    error_ = 0;
    FILE* in = OpenFile(source, "rb");
    if (!in) {
        Fail();
        sourceFailed_ = true;
        return false;
    }
    bool readFailed = false;
    bool copied = StageWith(target, [&](int fd, ContentDigest& digest) {
        std::vector<char> buffer(1 << 20);
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), in)) {
            digest.Add(buffer.data(), n);
            if (!WriteAllTo(fd, buffer.data(), n)) return false;
        }
        if (!std::ferror(in)) return true;
        readFailed = true;
        errno = EIO;
        return false;
    });
    std::fclose(in);
    sourceFailed_ = readFailed;
    return copied;
}

bool StagedFiles::FlushAll(const std::set<std::string>& directories,
                           const std::function<bool(size_t)>& checked) {
    const FileCalls& calls = CardFileCalls();
    // Each file's data goes to the device in turn, a stop asked between files: on a slow card
    // Stop ends the flush after the little under way, not after the whole set (a removal waits
    // for what is being written). Only the files' pages are written and waited for (no journal
    // commit), and the next files are started while one is waited for, at most kAhead bytes,
    // so that a fast card always has work.
    constexpr unsigned long long kAhead = 512 << 10;
    std::deque<std::pair<int, unsigned long long>> started;  // descriptor, bytes
    unsigned long long ahead = 0;
    size_t next = 0;
    auto finish = [&](bool ok) {
        int error = errno;
        for (auto& [fd, bytes] : started) calls.close(fd);
        started.clear();
        errno = error;
        return ok || Fail();
    };
    while (next < staged_.size() || !started.empty()) {
        while (next < staged_.size() &&
               (started.empty() || ahead + staged_[next].written.Size() <= kAhead)) {
            int fd = calls.open(staged_[next].temporary.c_str(), O_RDONLY, 0);
            if (fd < 0) return finish(false);
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            started.emplace_back(fd, staged_[next].written.Size());
            ahead += staged_[next].written.Size();
            ++next;
        }
        if (checked && !checked(kFlushing)) {
            finish(true);
            errno = ECANCELED;
            return Fail();
        }
        auto [fd, bytes] = started.front();
        started.pop_front();
        ahead -= bytes;
        int waited = ::sync_file_range(
            fd, 0, 0,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        int error = errno;
        calls.close(fd);
        if (waited != 0 && error != EINVAL && error != ESPIPE) {
            errno = error;
            return finish(false);
        }
    }
    // Then one flush of the whole file system writes the names and what is left, where a full
    // flush per file would wait for the device once for each.
    for (const std::string& dir : directories) {
        int fd = calls.open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
        bool flushed = fd >= 0 && calls.syncfs(fd) == 0;
        if (!flushed) Fail();
        if (fd >= 0) calls.close(fd);
        if (!flushed) return false;
    }
    return true;
}

bool StagedFiles::CarryOver(const std::string& relative) {
    std::string from = relative.empty() ? folderNative_ : folderNative_ + "/" + relative;
    std::string separator = IsCardPath(folder_) ? "\\" : "/";
    for (const std::string& name : NamesInFolder(from)) {
        if (IsTemporaryName(name)) continue;
        std::string inner = relative.empty() ? name : relative + "/" + name;
        std::string native = folderNative_ + "/" + inner;
        struct stat st {};
        if (::lstat(native.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // The folder is made in the new one even when nothing in it is carried over.
            std::string made = PathInNewFolder(native + "/.");
            if (made.empty() || !CarryOver(inner)) return false;
            continue;
        }
        // The card's file system does not tell names apart by case.
        std::string inNewFolder = SwitchFolderFor(folderNative_) + "/" + inner;
        bool staged = std::any_of(staged_.begin(), staged_.end(), [&](const Staged& s) {
            return strcasecmp(s.temporary.c_str(), inNewFolder.c_str()) == 0;
        });
        if (staged || !S_ISREG(st.st_mode) || (carry_ && !carry_(inner))) continue;
        std::string shown = inner;
        if (separator != "/") std::replace(shown.begin(), shown.end(), '/', '\\');
        if (!StageCopy(native, folder_ + separator + shown)) return false;
        staged_.back().carried = true;
    }
    return true;
}

bool StagedFiles::SwitchFolder() {
    if (!SwitchFolderIn(folderNative_)) return Fail();
    newFolderMade_ = false;  // it is the folder now
    return true;
}

bool StagedFiles::ReadBackAll(const std::function<bool(size_t)>& checked) {
    size_t own = Count();  // the carried-over files are read back last, after the progress
    std::vector<ReadBackItem> items;
    std::vector<const Staged*> files;
    for (const Staged& s : staged_) {
        if (!IsCardPath(s.shown)) continue;
        items.push_back({s.temporary, &s.written});
        files.push_back(&s);
    }
    bool whole = ReadBackMany(items, [&](size_t done) {
        return !checked || checked(std::min(done, own)) || done == items.size();
    });
    if (!whole) {
        errno = ECANCELED;
        return Fail();
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].result == ReadBackResult::Kept) continue;
        if (items[i].result == ReadBackResult::Differs) differs_ = true;
        if (items[i].result == ReadBackResult::Unreadable && !readBackError_)
            readBackError_ = items[i].error;
        notKept_.push_back(files[i]->shown);
    }
    return notKept_.empty();
}

bool StagedFiles::Commit(const std::function<void()>& afterSwitch,
                         const std::function<bool(size_t)>& checked) {
    error_ = 0;
    notKept_.clear();
    differs_ = false;
    readBackError_ = 0;
    const FileCalls& calls = CardFileCalls();
    std::set<std::string> directories;
    if (order_ == Order::WholeFolder) {
        if (!CarryOver("")) {
            Abandon();
            return false;
        }
        directories.insert(SwitchFolderFor(folderNative_));
    } else {
        for (const Staged& s : staged_) directories.insert(NativeDirectoryOf(s.target));
    }
    if (!FlushAll(directories, checked) || !ReadBackAll(checked)) {
        if (!notKept_.empty()) error_ = EIO;
        Abandon();
        return false;
    }
    if (order_ == Order::WholeFolder) {
        bool switched = SwitchFolder();
        if (!switched) Abandon();
        staged_.clear();
        if (switched && afterSwitch) afterSwitch();
        return switched;
    }
    if (order_ == Order::InPlace) {
        staged_.clear();
        if (afterSwitch) afterSwitch();
        return true;
    }
    for (size_t i = 0; i < staged_.size(); ++i) {
        if (calls.rename(staged_[i].temporary.c_str(), staged_[i].target.c_str()) != 0) {
            Fail();
            staged_.erase(staged_.begin(), staged_.begin() + static_cast<long>(i));
            Abandon();
            return false;
        }
    }
    staged_.clear();
    if (afterSwitch) afterSwitch();
    bool synced = true;
    for (const std::string& dir : directories) {
        if (SyncDirectory(dir)) continue;
        Fail();
        synced = false;
    }
    return synced;
}

void StagedFiles::Abandon() {
    if (order_ == Order::Staged)
        for (const Staged& s : staged_) CardFileCalls().unlink(s.temporary.c_str());
    if (newFolderMade_) RemoveTree(SwitchFolderFor(folderNative_));
    newFolderMade_ = false;
    staged_.clear();
}

std::vector<StoredFile> StagedFiles::Stored() const {
    std::vector<StoredFile> files;
    for (const Staged& s : staged_)
        if (!s.carried) files.push_back({s.shown, s.written.Size()});
    return files;
}

void RemoveLeftoverTemporaries(const std::string& directory) {
    std::string dir = WithTrailingSeparator(directory);
    for (const DirectoryEntry& e : ListDirectory(dir))
        if (e.isRegularFile && IsTemporaryName(e.name))
            CardFileCalls().unlink(NativePath(e.fullPath).c_str());
}

bool CardIsGone(int error, const std::string& directory) {
    if (error == ENODEV || error == EIO || error == EROFS || error == ENXIO) return true;
    struct stat st {};
    std::string native = NativePath(directory);
    return native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

long long FreeBytesIn(const std::string& directory) {
    struct statvfs fs {};
    std::string native = NativePath(directory);
    if (native.empty() || ::statvfs(native.c_str(), &fs) != 0) return -1;
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

std::string RoomText(long long bytes) {
    return MessageText("%.1f\u00a0MB", static_cast<double>(bytes) / 1048576.0);
}

bool IsOutOfRoom(int error) { return error == ENOSPC || error == EDQUOT; }

long long AllocationUnitIn(const std::string& directory) {
    struct statvfs fs {};
    std::string native = NativePath(directory);
    if (native.empty() || ::statvfs(native.c_str(), &fs) != 0 || fs.f_frsize == 0) return 4096;
    return static_cast<long long>(fs.f_frsize);
}

long long RoomFor(long long size, long long unit) {
    if (unit <= 0) unit = 4096;
    return (size + unit - 1) / unit * unit;
}

long long RoomTakenBy(const std::string& path, long long unit) {
    struct stat st {};
    std::string native = NativePath(path);
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // What the file system really gave it, where its units are larger than it tells.
    long long allocated = static_cast<long long>(st.st_blocks) * 512;
    return std::max(RoomFor(st.st_size, unit), allocated);
}

bool CanWriteInto(const std::string& directory) {
    std::string native = NativePath(WithTrailingSeparator(directory));
    if (native.empty()) return false;
    if (native.back() != '/') native += '/';
    std::string probe;
    int fd = CreateTemporaryIn(native, probe);
    if (fd < 0) return false;
    CardFileCalls().close(fd);
    CardFileCalls().unlink(probe.c_str());
    return true;
}

std::function<bool(size_t checked)> CommitProgress(ProgressScope& progress, size_t written) {
    return [&progress, written](size_t checked) {
        if (checked == StagedFiles::kFlushing) return progress.Advance(written);
        if (checked == 0) progress.Phase("reading back");
        return progress.Advance(written + checked);
    };
}
