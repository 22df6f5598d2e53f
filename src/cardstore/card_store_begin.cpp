#include "cardstore/card_store_begin.h"

#include <utility>

#include "cardstore/card_lock.h"
#include "cardstore/folder_switch.h"
#include "cardstore/staged_files.h"
#include "cardstore/write_protection.h"

std::unique_ptr<CardSession> BeginCardStore(const CardPlace& place, const std::string& path,
                                            std::unique_ptr<StoreSink> sink, StoreEvent& refusal) {
    auto session = std::make_unique<CardSession>(place, std::move(sink));
    if (!session->OnCard()) return session;
    if (IsWriteProtected(*session, path)) {
        refusal = EventOf(StoreEventKind::WriteProtected);
        return nullptr;
    }
    std::string link = session->LinkLeavingCard(path);
    if (!link.empty()) {
        refusal = EventOf(StoreEventKind::LinkLeavesCard, {link});
        return nullptr;
    }
    if (!session->Lock()) {
        refusal = EventOf(StoreEventKind::LockWaitStopped);
        return nullptr;
    }
    // A store cut short leaves its temporary beside the file, in the card's root or a folder
    // beneath it, and a folder store its new folder, or the old one set aside: the next store of
    // any part removes them, or puts the old folder back (no other store runs on the card
    // meanwhile).
    std::string root = session->Native(place.letter);
    if (root.empty()) return session;
    RecoverFolderSwitches(*session, root);
    // Stores write as deep as \firmware\img: the root, its folders and theirs.
    RemoveLeftoverTemporaries(*session, root);
    for (const std::string& name : NamesInFolder(root)) {
        std::string folder = root + "/" + name;
        if (!IsRealDirectory(folder)) continue;
        RemoveLeftoverTemporaries(*session, folder);
        for (const std::string& inner : NamesInFolder(folder))
            if (IsRealDirectory(folder + "/" + inner))
                RemoveLeftoverTemporaries(*session, folder + "/" + inner);
    }
    return session;
}
