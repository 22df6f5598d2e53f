#include "cardstore/card_store_begin.h"

#include "cardstore/card_lock.h"
#include "cardstore/folder_switch.h"
#include "cardstore/staged_files.h"
#include "cardstore/store_result.h"
#include "cardstore/write_protection.h"

std::unique_ptr<CardSession> BeginCardStore(const CardPlace& place, const std::string& path,
                                            StoreReport& report, Progress* progress) {
    auto session = std::make_unique<CardSession>(place, progress);
    if (!session->OnCard()) return session;
    if (IsWriteProtected(*session, path)) {
        report.Tell(STORE_WRITE_PROTECTED, kCardWriteProtected);
        return nullptr;
    }
    std::string link = session->LinkLeavingCard(path);
    if (!link.empty()) {
        report.Failed(LinkLeavingCardText(link));
        return nullptr;
    }
    if (!session->Lock()) {
        report.Tell(STORE_STOPPED, kCardLockStopped);
        return nullptr;
    }
    // A store cut short leaves its temporary beside the file, in the card's root or one of its
    // folders, and a folder store its new folder, or the old one set aside: the next store of
    // any part removes them, or puts the old folder back (no other store runs on the card
    // meanwhile).
    std::string root = session->Native(place.letter);
    if (root.empty()) return session;
    RecoverFolderSwitches(*session, root);
    RemoveLeftoverTemporaries(*session, root);
    for (const std::string& name : NamesInFolder(root))
        if (IsRealDirectory(root + "/" + name))
            RemoveLeftoverTemporaries(*session, root + "/" + name);
    return session;
}
