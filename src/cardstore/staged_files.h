#pragma once
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cardstore/content_digest.h"
#include "cardstore/store_event.h"

class CardSession;

// A store of many files (a slideshow, a firmware package) that changes its targets together or
// not at all. Each file goes to a temporary beside its target first (".ludrin-XXXXXXXX.tmp");
// nothing is renamed into place until every file has been written and all are flushed to the
// device together, once. Then, in one short step, the temporaries are renamed over their
// targets in the order they were staged, and each directory is synced once. Files for the card
// (targets in drive form, "E:\\...") are read back from the device between the flush and the
// switch: when the card gave other bytes back, nothing is switched. A store cut short anywhere
// before the switch leaves every target as it was; a store abandoned (or destroyed before its
// commit) removes its temporaries. A target that is a link is written where it points, and a
// replaced file keeps its access rights.
class StagedFiles {
public:
    // Staged: as above. InPlace: for a medium too full to hold the new files beside the old,
    // each file is written straight over its target (made or emptied first), and the commit
    // flushes and reads them back; what was written before a failure stays written.
    // WholeFolder: every file goes into a new folder beside `folder` (a card or native path)
    // that replaces it as a whole at the commit (see folder_switch.h); the files of the old
    // folder that were not staged and that `carry` keeps (by their path inside the folder, with
    // '/' between folders) are copied over first, links as links, with their times and access
    // rights. Where the card's file system loses a folder's files when the folder is renamed
    // (probed before the old folder is touched), or an old file that must be carried over cannot
    // be read, the files are switched one by one instead (as Staged), the old files that `carry`
    // does not keep removed afterwards and the others left where they are.
    enum class Order { Staged, InPlace, WholeFolder };
    explicit StagedFiles(const CardSession& session, Order order = Order::Staged)
        : session_(session), order_(order) {}
    StagedFiles(const CardSession& session, const std::string& folder,
                std::function<bool(const std::string&)> carry);
    ~StagedFiles() { Abandon(); }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Stages the bytes as the new content of `target` (a card or native path). False when they
    // could not all be written; the target is untouched and Error() tells why.
    bool Stage(const std::string& target, const void* data, size_t size);
    // Stages a copy of the file `source`.
    bool StageCopy(const std::string& source, const std::string& target);
    // WholeFolder: `target` (as staged) names the set's other files, as a play list does.
    // Switched file by file, it is removed before the first rename and comes back last, so that
    // a cut between the renames leaves no list rather than one that names files of both sets.
    void SetListFile(const std::string& target) { listFile_ = target; }

    // How many files were staged so far (not those carried over from the old folder); a name
    // staged twice, also in another case on a card that does not tell cases apart, counts twice.
    size_t Count() const { return stagedCount_; }
    // The files staged so far, as staged, with their sizes; after a commit, those it stored.
    std::vector<StoredFile> Stored() const;
    bool InPlace() const { return order_ == Order::InPlace; }
    // The session the store writes in.
    const CardSession& Session() const { return session_; }

    // Flushes every staged file, reads back those for the card, renames each over its target,
    // calls `afterSwitch` (which may remove what the new set no longer holds) and syncs the
    // directories. False when a step failed (Error() tells why, NotKept() names the files the
    // card did not keep); a failure before the first rename changes no target.
    // `checked` is told how many files have been read back so far (kFlushing while they are
    // still being flushed); when it answers false (a cancel), nothing is switched and
    // Cancelled() says so.
    bool Commit(const std::function<void()>& afterSwitch = {},
                const std::function<bool(size_t checked)>& checked = {});
    static constexpr size_t kFlushing = static_cast<size_t>(-1);
    bool Cancelled() const { return error_ == ECANCELED; }
    // The targets (as staged) that the card gave other bytes back for, or could not read back,
    // at the last commit; empty when it kept them all. After LostInSwitch(): the files missing
    // from the folder at its name.
    const std::vector<std::string>& NotKept() const { return notKept_; }
    // True when the folder, put in place, did not hold at its name every file that was read back
    // (a fresh listing of the card after the switch): nothing may be said to be saved.
    bool LostInSwitch() const { return lostInSwitch_; }
    // The read's errno when none of those files gave other bytes back but some could not be
    // read back at all; 0 otherwise.
    int ReadBackError() const { return differs_ ? 0 : readBackError_; }
    // Why the last commit failed, as an event: the files lost in the switch, not kept or not
    // read back, a stop, or the write that failed (with whether the card is as it was).
    StoreEvent Failure() const;
    // Removes the temporaries; the targets keep what they held.
    void Abandon();

    // Why the last staging or commit failed (an errno); 0 when it did not.
    int Error() const { return error_; }
    // True when the last StageCopy failed on reading its source, not on writing the card.
    bool SourceFailed() const { return sourceFailed_; }

private:
    struct Staged {
        std::string temporary;
        std::string target;    // native, links resolved
        std::string shown;     // as staged
        std::string relative;  // WholeFolder: its path inside the folder
        ContentDigest written;
        dev_t device = 0;
        ino_t inode = 0;
        bool carried = false;  // a file of the old folder, copied into the new one
        bool link = false;     // a link of the old folder, made again in the new one
    };
    using Writer = std::function<bool(int fd, ContentDigest& digest)>;
    // Writes a temporary for `target` through `write`, which returns false with errno set.
    bool StageWith(const std::string& target, const Writer& write);
    // The old folder's `native` file or link (at `relative` inside it) carried into the new one.
    bool CarryFile(const std::string& native, const std::string& relative, const struct stat& st);
    // WholeFolder to Staged before the switch: each staged file moves from the new folder to a
    // temporary beside its target, and the new folder goes.
    bool SwitchFileByFile();
    // After a file-by-file switch: the old files the new folder would not have carried go.
    void RemoveNotCarried(const std::string& relative);
    // After the switch: every file that was read back is at its name in the folder, as the
    // card lists it now.
    bool ConfirmedAtName();
    int OpenBeside(std::string& target, std::string& temporary);
    bool FlushAll(const std::set<std::string>& directories,
                  const std::function<bool(size_t)>& checked);
    bool ReadBackAll(const std::function<bool(size_t)>& checked);
    bool Fail();
    // WholeFolder: where the native `target` is written, its folders made; empty, with errno
    // set, when it lies outside the folder or a folder could not be made.
    std::string PathInNewFolder(const std::string& target, std::string* relativeOut = nullptr);
    bool CarryOver(const std::string& relative);
    bool SwitchFolder();
    // Switched file by file: the list file goes last, its old self removed first.
    bool ListFileSteppedAside();
    const CardSession& session_;
    std::string folder_, folderGiven_, folderNative_;  // as given, native, links resolved
    std::function<bool(const std::string&)> carry_;
    bool newFolderMade_ = false;
    std::vector<Staged> staged_;
    std::vector<StoredFile> stored_;  // what the last commit stored
    size_t stagedCount_ = 0;
    bool carrying_ = false;                     // staging a file of the old folder
    const struct stat* carriedFrom_ = nullptr;  // its times and access rights
    bool fileByFile_ = false;                   // a WholeFolder store switching file by file
    std::string listFile_;                      // the staged file that names the others
    std::vector<std::string> notKept_;
    bool lostInSwitch_ = false;
    bool differs_ = false;
    int readBackError_ = 0;
    Order order_;
    int error_ = 0;
    bool sourceFailed_ = false;
};

// Removes the temporaries that an earlier store cut short left in the directory: regular files
// named ".ludrin-XXXXXXXX.tmp", nothing else.
void RemoveLeftoverTemporaries(const CardSession& session, const std::string& directory);

// True when a write into `directory` that failed with `error` means the card went away or
// failed (no device, an input/output error, a file system gone read-only), or when the
// directory no longer exists: no later file can be written either.
bool CardIsGone(const CardSession& session, int error, const std::string& directory);

// True when a new file can be made in `directory` (one is made and removed again).
bool CanWriteInto(const CardSession& session, const std::string& directory);

class ProgressScope;

// A commit's `checked` shown on `progress` after `written` units of writing: still writing while
// the files are flushed, then the "reading back" phase, a unit per file read back.
std::function<bool(size_t checked)> CommitProgress(ProgressScope& progress, size_t written);
