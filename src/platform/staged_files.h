#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A store of many files (a slideshow, a firmware package) that changes its targets together or
// not at all. Each file goes to a temporary beside its target first (".ludrin-XXXXXXXX.tmp");
// nothing is renamed into place until every file has been written and all are flushed to the
// device together, once. Then, in one short step, the temporaries are renamed over their
// targets in the order they were staged, and each directory is synced once. A store cut short
// anywhere before that step leaves every target as it was; a store abandoned (or destroyed
// before its commit) removes its temporaries.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles() { Abandon(); }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Stages the bytes as the new content of `target` (a card or native path). False when they
    // could not all be written; the target is untouched and Error() tells why.
    bool Stage(const std::string& target, const void* data, size_t size);
    // Stages a copy of the file `source`.
    bool StageCopy(const std::string& source, const std::string& target);
    size_t Count() const { return staged_.size(); }

    // Flushes every staged file, renames each over its target, calls `afterSwitch` (which may
    // remove what the new set no longer holds) and syncs the directories. False when a step
    // failed (Error() tells why); a failure before the first rename changes no target.
    bool Commit(const std::function<void()>& afterSwitch = {});
    // Removes the temporaries; the targets keep what they held.
    void Abandon();

    // Why the last staging or commit failed (an errno); 0 when it did not.
    int Error() const { return error_; }

private:
    struct Staged {
        std::string temporary;
        std::string target;  // native
    };
    // Writes a temporary for `target` through `write`, which returns false with errno set.
    bool StageWith(const std::string& target, const std::function<bool(int fd)>& write);
    bool Fail();
    std::vector<Staged> staged_;
    int error_ = 0;
};

// Removes the temporaries that an earlier store cut short left in the directory: regular files
// named ".ludrin-XXXXXXXX.tmp", nothing else.
void RemoveLeftoverTemporaries(const std::string& directory);

// True when a write into `directory` that failed with `error` means the card went away or
// failed (no device, an input/output error, a file system gone read-only), or when the
// directory no longer exists: no later file can be written either.
bool CardIsGone(int error, const std::string& directory);

// Bytes free for an unprivileged writer on the file system that holds `directory`; -1 when
// unknown.
long long FreeBytesIn(const std::string& directory);
