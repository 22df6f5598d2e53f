#include "cardstore/card_store_begin.h"

#include "cardstore/card_lock.h"
#include "cardstore/files.h"
#include "cardstore/folder_switch.h"
#include "cardstore/read_back.h"
#include "cardstore/staged_files.h"
#include "cardstore/store_result.h"
#include "cardstore/write_protection.h"
#include "platform/paths.h"

std::unique_ptr<HeldCard> BeginCardStore(const std::string& path, StoreReport& report) {
    if (IsCardPath(path) && IsWriteProtected(path)) {
        report.Tell(STORE_WRITE_PROTECTED, kCardWriteProtected);
        return nullptr;
    }
    std::string link = IsCardPath(path) ? LinkLeavingCard(path) : std::string();
    if (!link.empty()) {
        report.Failed(LinkLeavingCardText(link));
        return nullptr;
    }
    auto lock = std::make_unique<HeldCard>(CardRootOf(path));
    if (!lock->lock.Held()) {
        report.Tell(STORE_STOPPED, kCardLockStopped);
        return nullptr;
    }
    // A store cut short leaves its temporary beside the file, in the card's root or one of its
    // folders, and a folder store its new folder, or the old one set aside: the next store of
    // any part removes them, or puts the old folder back (no other store runs on the card
    // meanwhile).
    if (IsCardPath(path)) {
        std::string root = path.substr(0, 2) + "\\";
        RecoverFolderSwitches(NativePath(root));
        RemoveLeftoverTemporaries(root);
        for (const DirectoryEntry& e : ListDirectory(root))
            if (e.isDirectory) RemoveLeftoverTemporaries(e.fullPath);
    }
    return lock;
}
