/*
 * Maps an errno to a store event, and an event kind to the fixed text written out for other
 * programs; neither function keeps state.
 */
#include "cardstore/store_event.h"

#include <cerrno>

StoreEvent WriteFailureEvent(int error) {
    StoreEvent event;
    event.kind = error == EROFS ? StoreEventKind::WriteProtected : StoreEventKind::WriteFailed;
    event.error = error;
    // The files list stays empty and cardUnchanged stays true here, so a caller that knows
    // otherwise must set them.
    return event;
}

const char* KindName(StoreEventKind kind) {
    switch (kind) {
        case StoreEventKind::WriteProtected:
            return "write-protected";
        case StoreEventKind::LinkLeavesCard:
            return "link-leaves-card";
        case StoreEventKind::WaitingForCard:
            return "waiting-for-card";
        case StoreEventKind::LockWaitStopped:
            return "lock-wait-stopped";
        case StoreEventKind::NotKept:
            return "not-kept";
        case StoreEventKind::NotReadBack:
            return "not-read-back";
        case StoreEventKind::LostInSwitch:
            return "lost-in-switch";
        case StoreEventKind::WriteFailed:
            return "write-failed";
        case StoreEventKind::Stopped:
            return "stopped";
    }
    // Reached only when the value matches no case above, such as an integer cast to the enum.
    return "write-failed";
}
