#include "cardstore/folder_switch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"

namespace {

constexpr const char* kSwitchPrefix = ".ludrin-switch-";
constexpr const char* kOldPrefix = ".ludrin-old-";

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Beside(const std::string& folder, const char* prefix) {
    return NativeDirectoryOf(folder) + "/" + prefix + NameOf(folder);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool HasPrefix(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0 && name.size() > std::string(prefix).size();
}

}  // namespace

std::vector<std::string> NamesInFolder(const std::string& nativePath) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(nativePath.c_str()), ::closedir);
    if (!d) return names;
    while (dirent* e = ::readdir(d.get())) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

bool IsRealDirectory(const std::string& nativePath) {
    struct stat st {};
    return ::lstat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SwitchFolderFor(const std::string& folder) { return Beside(folder, kSwitchPrefix); }

bool RemoveTree(const CardSession& session, const std::string& nativePath) {
    // A file or a link is removed as a name; what a link points to is never entered.
    if (!IsRealDirectory(nativePath)) return session.Unlink(nativePath) == 0;
    bool removed = true;
    for (const std::string& name : NamesInFolder(nativePath))
        removed = RemoveTree(session, nativePath + "/" + name) && removed;
    return session.Rmdir(nativePath) == 0 && removed;
}

namespace {

// The new folder at its name refused by the confirmation: it goes back to its staged name, and
// the old content (`old`, or none) back to the folder's name.
bool SwitchBack(const CardSession& session, const std::string& folder, const std::string& staged,
                const std::string& old, bool exchanged) {
    if (exchanged)
        session.Exchange(staged, folder);
    else if (session.Rename(folder, staged) == 0 && !old.empty())
        session.Rename(old, folder);
    SyncDirectory(session, NativeDirectoryOf(folder));
    errno = EIO;
    return false;
}

}  // namespace

bool FolderRenameKeepsFiles(const CardSession& session, const std::string& parent) {
    std::string before = parent + "/" + kSwitchPrefix + ".probe";
    std::string after = parent + "/" + kSwitchPrefix + ".probed";
    for (const std::string& left : {before, after})
        if (Exists(left)) RemoveTree(session, left);
    if (session.Mkdir(before) != 0) return true;
    bool kept = true;
    int fd = session.Open(before + "/probe", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
        session.Calls().close(fd);
        if (session.Rename(before, after) == 0) {
            std::vector<std::string> names = NamesInFolder(after);
            kept = std::find(names.begin(), names.end(), "probe") != names.end();
        }
    }
    RemoveTree(session, after);
    RemoveTree(session, before);
    return kept;
}

bool SwitchFolderIn(const CardSession& session, const std::string& folder,
                    const std::function<bool()>& confirm) {
    std::string staged = SwitchFolderFor(folder);
    std::string parent = NativeDirectoryOf(folder);
    if (!Exists(folder)) {
        if (session.Rename(staged, folder) != 0 || !SyncDirectory(session, parent)) return false;
        return !confirm || confirm() || SwitchBack(session, folder, staged, "", false);
    }
    std::string old = staged;
    if (session.Exchange(staged, folder) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        // The file system cannot swap two names: the old folder steps aside first, so that a
        // cut between the two renames leaves both whole and the next store puts the old back.
        old = Beside(folder, kOldPrefix);
        if (session.Rename(folder, old) != 0) return false;
        if (session.Rename(staged, folder) != 0) {
            int error = errno;
            session.Rename(old, folder);
            errno = error;
            return false;
        }
    }
    if (!SyncDirectory(session, parent)) return false;
    if (confirm && !confirm()) return SwitchBack(session, folder, staged, old, old == staged);
    if (RemoveTree(session, old)) SyncDirectory(session, parent);
    return true;
}

void RecoverFolderSwitches(const CardSession& session, const std::string& nativeRoot) {
    bool changed = false;
    for (const std::string& name : NamesInFolder(nativeRoot)) {
        std::string path = nativeRoot + "/" + name;
        if (!IsRealDirectory(path)) continue;
        if (HasPrefix(name, kOldPrefix)) {
            std::string folder = nativeRoot + "/" + name.substr(std::string(kOldPrefix).size());
            // Cut between the two renames: the old content goes back where it was. Where the new
            // folder made it, the old one goes; where it cannot go back, it stays set aside for
            // the next store, never removed while it is the only copy.
            if (Exists(folder))
                RemoveTree(session, path);
            else
                session.Rename(path, folder);
            changed = true;
        } else if (HasPrefix(name, kSwitchPrefix)) {
            RemoveTree(session, path);
            changed = true;
        }
    }
    if (changed) SyncDirectory(session, nativeRoot);
}
