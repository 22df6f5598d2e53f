#include "cardstore/staged_files.h"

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
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"
#include "cardstore/folder_switch.h"
#include "cardstore/read_back.h"
#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"

bool StagedFiles::Fail() {
    error_ = errno ? errno : EIO;
    return false;
}

StagedFiles::StagedFiles(const CardSession& session, const std::string& folder,
                         std::function<bool(const std::string&)> carry)
    : session_(session), folder_(folder), carry_(std::move(carry)), order_(Order::WholeFolder) {
    while (folder_.size() > 3 && (folder_.back() == '\\' || folder_.back() == '/'))
        folder_.pop_back();
    folderGiven_ = session_.Native(folder_);
    while (folderGiven_.size() > 1 && folderGiven_.back() == '/') folderGiven_.pop_back();
    // A folder that is a link is replaced where the link leads (on the card, never out of it).
    char resolved[PATH_MAX];
    folderNative_ = ::realpath(folderGiven_.c_str(), resolved) ? resolved : folderGiven_;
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
    if (order_ == Order::InPlace) return session_.Open(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int fd = CreateTemporaryIn(session_, NativeDirectoryOf(target) + "/", temporary);
    if (fd >= 0 && exists) ::fchmod(fd, st.st_mode & 07777);  // keeps the old access rights
    return fd;
}

std::string StagedFiles::PathInNewFolder(const std::string& target, std::string* relativeOut) {
    std::string relative;
    for (const std::string& folder : {folderGiven_, folderNative_})
        if (relative.empty() && target.compare(0, folder.size() + 1, folder + "/") == 0)
            relative = target.substr(folder.size() + 1);
    if (relative.empty()) {
        errno = EXDEV;
        return {};
    }
    std::string newFolder = SwitchFolderFor(folderNative_);
    if (!newFolderMade_) {
        // What an earlier store cut short left under this name is not part of any set.
        if (IsRealDirectory(newFolder)) RemoveTree(session_, newFolder);
        if (session_.Mkdir(newFolder) != 0) return {};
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
        if (session_.Mkdir(folder) != 0 && errno != EEXIST) return {};
    }
    if (relativeOut) *relativeOut = relative;
    return newFolder + "/" + relative;
}

bool StagedFiles::StageWith(const std::string& target, const Writer& write) {
    error_ = 0;
    std::string native = session_.Native(target);
    if (native.empty() || native.back() == '/') {
        errno = EINVAL;
        return Fail();
    }
    std::string temporary, relative;
    int fd = -1;
    if (order_ == Order::WholeFolder) {
        temporary = PathInNewFolder(native, &relative);
        if (!temporary.empty()) fd = session_.Open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    } else {
        fd = OpenBeside(native, temporary);
    }
    if (fd < 0) return Fail();
    ContentDigest digest;
    bool written = write(fd, digest);
    int writeError = errno;
    if (written && carriedFrom_) {
        // A carried file keeps its access rights and times.
        ::fchmod(fd, carriedFrom_->st_mode & 07777);
        struct timespec times[2] = {carriedFrom_->st_atim, carriedFrom_->st_mtim};
        ::futimens(fd, times);
    }
    struct stat st {};
    ::fstat(fd, &st);
    bool closed = session_.Calls().close(fd) == 0;
    if (!written || !closed) {
        if (!written) errno = writeError;
        Fail();
        if (order_ != Order::InPlace) session_.Unlink(temporary);
        return false;
    }
    // A name staged twice holds the later content; so does a name that the card's file system
    // takes for one staged before (APP.BIN, then app.bin on a card that does not tell cases
    // apart): the same file, opened again.
    staged_.erase(
        std::remove_if(staged_.begin(), staged_.end(),
                       [&](const Staged& s) {
                           return s.temporary == temporary ||
                                  (s.inode != 0 && s.inode == st.st_ino && s.device == st.st_dev);
                       }),
        staged_.end());
    Staged staged{temporary, native, target, relative, digest, st.st_dev, st.st_ino};
    staged.carried = carrying_;
    staged_.push_back(std::move(staged));
    if (!carrying_) ++stagedCount_;
    return true;
}

bool StagedFiles::Stage(const std::string& target, const void* data, size_t size) {
    sourceFailed_ = false;
    return StageWith(target, [&](int fd, ContentDigest& digest) {
        digest.Add(data, size);
        return WriteAllTo(session_, fd, data, size);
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
            if (!WriteAllTo(session_, fd, buffer.data(), n)) return false;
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
    const FileCalls& calls = session_.Calls();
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
        while (next < staged_.size() && staged_[next].link) ++next;  // a link has no data
        while (next < staged_.size() && !staged_[next].link &&
               (started.empty() || ahead + staged_[next].written.Size() <= kAhead)) {
            int fd = session_.Open(staged_[next].temporary, O_RDONLY);
            if (fd < 0) return finish(false);
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            started.emplace_back(fd, staged_[next].written.Size());
            ahead += staged_[next].written.Size();
            ++next;
        }
        if (started.empty()) continue;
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
        int fd = session_.Open(dir, O_RDONLY | O_DIRECTORY);
        bool flushed = fd >= 0 && calls.syncfs(fd) == 0;
        if (!flushed) Fail();
        if (fd >= 0) calls.close(fd);
        if (!flushed) return false;
    }
    return true;
}

bool StagedFiles::CarryOver(const std::string& relative) {
    std::string from = relative.empty() ? folderNative_ : folderNative_ + "/" + relative;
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
        // A name the new folder holds already was staged: the card's file system itself says
        // whether it is this one (on FAT, PICT0000.BMP is pict0000.bmp).
        struct stat inNew {};
        if (::lstat((SwitchFolderFor(folderNative_) + "/" + inner).c_str(), &inNew) == 0) continue;
        if ((!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) || (carry_ && !carry_(inner))) continue;
        if (!CarryFile(native, inner, st)) return false;
    }
    return true;
}

bool StagedFiles::CarryFile(const std::string& native, const std::string& relative,
                            const struct stat& st) {
    std::string shown = relative;
    if (IsCardPath(folder_)) std::replace(shown.begin(), shown.end(), '/', '\\');
    shown = folder_ + (IsCardPath(folder_) ? "\\" : "/") + shown;
    if (S_ISLNK(st.st_mode)) {
        // A link is made again as it reads; where it leads is never entered.
        char target[PATH_MAX];
        ssize_t n = ::readlink(native.c_str(), target, sizeof target - 1);
        if (n < 0) {
            sourceFailed_ = true;
            return Fail();
        }
        target[n] = '\0';
        std::string made = SwitchFolderFor(folderNative_) + "/" + relative;
        if (session_.Symlink(target, made) != 0) {
            sourceFailed_ = false;
            return Fail();
        }
        Staged link;
        link.temporary = made;
        link.target = native;
        link.shown = shown;
        link.relative = relative;
        link.carried = link.link = true;
        staged_.push_back(std::move(link));
        return true;
    }
    carrying_ = true;
    carriedFrom_ = &st;
    bool carried = StageCopy(native, shown);
    carrying_ = false;
    carriedFrom_ = nullptr;
    return carried;
}

bool StagedFiles::SwitchFileByFile() {
    if (!IsRealDirectory(folderNative_) && session_.Mkdir(folderNative_) != 0) return Fail();
    std::vector<Staged> moved;
    auto undo = [&] {
        int error = errno;
        for (const Staged& s : moved) session_.Unlink(s.temporary);
        errno = error;
        return Fail();
    };
    for (Staged s : staged_) {
        if (s.carried) continue;  // the old file stays where it is
        std::string target = folderNative_ + "/" + s.relative;
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved)) target = resolved;
        std::string temporary;
        int fd = CreateTemporaryIn(session_, NativeDirectoryOf(target) + "/", temporary);
        if (fd < 0) return undo();
        session_.Calls().close(fd);
        if (session_.Rename(s.temporary, temporary) != 0) {
            int error = errno;
            session_.Unlink(temporary);
            errno = error;
            return undo();
        }
        s.temporary = temporary;
        s.target = target;
        moved.push_back(std::move(s));
    }
    staged_ = std::move(moved);
    RemoveTree(session_, SwitchFolderFor(folderNative_));
    newFolderMade_ = false;
    order_ = Order::Staged;
    fileByFile_ = true;
    return true;
}

void StagedFiles::RemoveNotCarried(const std::string& relative) {
    std::string from = relative.empty() ? folderNative_ : folderNative_ + "/" + relative;
    for (const std::string& name : NamesInFolder(from)) {
        std::string inner = relative.empty() ? name : relative + "/" + name;
        std::string native = folderNative_ + "/" + inner;
        struct stat st {};
        if (IsTemporaryName(name) || ::lstat(native.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            RemoveNotCarried(inner);
            continue;
        }
        bool stored = std::any_of(staged_.begin(), staged_.end(), [&](const Staged& s) {
            return (s.inode == st.st_ino && s.device == st.st_dev) ||
                   strcasecmp(s.target.c_str(), native.c_str()) == 0;
        });
        if (!stored && carry_ && !carry_(inner)) session_.Unlink(native);
    }
}

bool StagedFiles::ConfirmedAtName() {
    // Names come from a fresh listing of each folder, never from what the system remembers of
    // the files.
    std::map<std::string, std::vector<std::string>> listed;
    for (const Staged& s : staged_) {
        size_t slash = s.relative.rfind('/');
        std::string inner = slash == std::string::npos ? "" : s.relative.substr(0, slash);
        std::string name = s.relative.substr(slash == std::string::npos ? 0 : slash + 1);
        auto [folder, fresh] = listed.try_emplace(inner);
        if (fresh)
            folder->second = NamesInFolder(folderNative_ + (inner.empty() ? "" : "/" + inner));
        // The card may keep the name in another case (on FAT the first of two names wins).
        bool there = std::any_of(
            folder->second.begin(), folder->second.end(),
            [&](const std::string& n) { return strcasecmp(n.c_str(), name.c_str()) == 0; });
        struct stat st {};
        std::string atName = folderNative_ + "/" + s.relative;
        if (there && !s.link)
            there = ::lstat(atName.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<unsigned long long>(st.st_size) == s.written.Size();
        if (!there) notKept_.push_back(s.shown);
    }
    lostInSwitch_ = !notKept_.empty();
    return !lostInSwitch_;
}

bool StagedFiles::SwitchFolder() {
    if (!SwitchFolderIn(session_, folderNative_, [this] { return ConfirmedAtName(); }))
        return Fail();
    newFolderMade_ = false;  // it is the folder now
    return true;
}

bool StagedFiles::ListFileSteppedAside() {
    auto list = std::find_if(staged_.begin(), staged_.end(),
                             [&](const Staged& s) { return s.shown == listFile_; });
    if (listFile_.empty() || list == staged_.end()) return true;
    std::rotate(list, list + 1, staged_.end());
    const std::string& target = staged_.back().target;
    if (session_.Unlink(target) != 0 && errno != ENOENT) return Fail();
    return SyncDirectory(session_, NativeDirectoryOf(target)) || Fail();
}

bool StagedFiles::ReadBackAll(const std::function<bool(size_t)>& checked) {
    size_t own = Count();  // the carried-over files are read back last, after the progress
    std::vector<ReadBackItem> items;
    std::vector<const Staged*> files;
    for (const Staged& s : staged_) {
        if (!IsCardPath(s.shown) || s.link) continue;
        items.push_back({s.temporary, &s.written});
        files.push_back(&s);
    }
    bool whole = ReadBackMany(session_, items, [&](size_t done) {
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
    lostInSwitch_ = differs_ = false;
    readBackError_ = 0;
    // Before the old folder is touched: a card that would lose the folder's files in the
    // switch, or an old file that cannot be read to be carried over, is switched file by file.
    if (order_ == Order::WholeFolder &&
        !FolderRenameKeepsFiles(session_, NativeDirectoryOf(folderNative_)) &&
        !SwitchFileByFile()) {
        Abandon();
        return false;
    }
    if (order_ == Order::WholeFolder && !CarryOver("") && (!sourceFailed_ || !SwitchFileByFile())) {
        Abandon();
        return false;
    }
    error_ = 0;
    sourceFailed_ = false;
    std::set<std::string> directories;
    if (order_ == Order::WholeFolder)
        directories.insert(SwitchFolderFor(folderNative_));
    else
        for (const Staged& s : staged_) directories.insert(NativeDirectoryOf(s.target));
    if (!FlushAll(directories, checked) || !ReadBackAll(checked)) {
        if (!notKept_.empty()) error_ = EIO;
        Abandon();
        return false;
    }
    stored_ = Stored();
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
    if (fileByFile_ && !ListFileSteppedAside()) {
        Abandon();
        return false;
    }
    for (size_t i = 0; i < staged_.size(); ++i) {
        if (session_.Rename(staged_[i].temporary, staged_[i].target) != 0) {
            Fail();
            staged_.erase(staged_.begin(), staged_.begin() + static_cast<long>(i));
            Abandon();
            return false;
        }
    }
    if (fileByFile_) {
        RemoveNotCarried("");
        directories.insert(folderNative_);
    }
    staged_.clear();
    if (afterSwitch) afterSwitch();
    bool synced = true;
    for (const std::string& dir : directories) {
        if (SyncDirectory(session_, dir)) continue;
        Fail();
        synced = false;
    }
    return synced;
}

void StagedFiles::Abandon() {
    if (order_ == Order::Staged)
        for (const Staged& s : staged_) session_.Unlink(s.temporary);
    if (newFolderMade_) RemoveTree(session_, SwitchFolderFor(folderNative_));
    newFolderMade_ = false;
    staged_.clear();
    stored_.clear();
    stagedCount_ = 0;
}

StoreEvent StagedFiles::Failure() const {
    StoreEvent event = WriteFailureEvent(error_);
    if (Cancelled()) event.kind = StoreEventKind::Stopped;
    if (!notKept_.empty()) {
        event.files = notKept_;
        event.error = ReadBackError();
        event.kind = lostInSwitch_ ? StoreEventKind::LostInSwitch
                     : event.error ? StoreEventKind::NotReadBack
                                   : StoreEventKind::NotKept;
    }
    // Written over the old files, the card no longer holds them as they were.
    event.cardUnchanged = order_ != Order::InPlace;
    return event;
}

std::vector<StoredFile> StagedFiles::Stored() const {
    if (staged_.empty()) return stored_;
    std::vector<StoredFile> files;
    for (const Staged& s : staged_)
        if (!s.carried) files.push_back({s.shown, s.written.Size()});
    return files;
}

void RemoveLeftoverTemporaries(const CardSession& session, const std::string& directory) {
    std::string dir = session.Native(directory);
    if (dir.empty()) return;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    for (const std::string& name : NamesInFolder(dir)) {
        struct stat st {};
        std::string path = dir + "/" + name;
        if (IsTemporaryName(name) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            session.Unlink(path);
    }
}

bool CardIsGone(const CardSession& session, int error, const std::string& directory) {
    if (error == ENODEV || error == EIO || error == EROFS || error == ENXIO) return true;
    struct stat st {};
    std::string native = session.Native(directory);
    return native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

bool CanWriteInto(const CardSession& session, const std::string& directory) {
    std::string native = session.Native(WithTrailingSeparator(directory));
    if (native.empty()) return false;
    if (native.back() != '/') native += '/';
    std::string probe;
    int fd = CreateTemporaryIn(session, native, probe);
    if (fd < 0) return false;
    session.Calls().close(fd);
    session.Unlink(probe);
    return true;
}

std::function<bool(size_t checked)> CommitProgress(ProgressScope& progress, size_t written) {
    return [&progress, written](size_t checked) {
        if (checked == StagedFiles::kFlushing) return progress.Advance(written);
        if (checked == 0) progress.Phase("reading back");
        return progress.Advance(written + checked);
    };
}
