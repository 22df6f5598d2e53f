#pragma once
#include <map>
#include <string>

#include "platform/drives.h"

// The drives as they were when it was made: for a job on a thread of its own, which must not
// reach into the window's drive list while the window refreshes it.
class DriveSnapshot : public Drives {
public:
    explicit DriveSnapshot(Drives& drives);
    uint32_t LogicalDriveMask() override { return mask_; }
    std::string RootOf(char letter) override;
    std::string DescriptionOf(char letter) override;
    bool IsWriteProtected(char letter) override;
    bool IsRemovableMedia(char letter) override;
    // The drive made ready meanwhile (mounted by the job that uses this snapshot) is at `root`.
    void SetRoot(char letter, const std::string& root);

private:
    struct Drive {
        std::string root, description;
        bool writeProtected = false;
        bool removableMedia = true;
    };
    const Drive* Find(char letter) const;
    uint32_t mask_ = 0;
    std::map<char, Drive> drives_;
};
