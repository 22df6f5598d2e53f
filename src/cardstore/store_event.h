#pragma once
#include <string>
#include <utility>
#include <vector>

// What happened in a store, as data: the engine says what happened and to which files; the
// words the user reads are made from it above the engine, in one place (stores/store_texts.h).
enum class StoreEventKind {
    WriteProtected,   // the card takes no writes (found before writing, or a write refused so)
    LinkLeavesCard,   // files[0]: a link on the card that leads out of it
    WaitingForCard,   // another store holds the card's lock
    LockWaitStopped,  // a stop was asked while waiting for the card's lock
    NotKept,          // the card gave other bytes back for `files`
    NotReadBack,      // `files` could not be read back at all; `error` tells why
    LostInSwitch,     // `files` were not at their names once their folder was put in place
    WriteFailed,      // a write onto the card failed; `error` tells why
    Stopped,          // a stop was asked before the store switched anything in
};

struct StoreEvent {
    StoreEventKind kind = StoreEventKind::WriteFailed;
    std::vector<std::string> files;  // as the store named them ("E:\\labels.dat")
    int error = 0;                   // the errno of the step that failed; 0 when none did
    bool cardUnchanged = true;       // nothing on the card was changed by the store
};

// An event of `kind` about `files`, with the errno of the step that failed.
inline StoreEvent EventOf(StoreEventKind kind, std::vector<std::string> files = {}, int error = 0) {
    StoreEvent event;
    event.kind = kind;
    event.files = std::move(files);
    event.error = error;
    return event;
}

// A write that failed for `error`: a medium that refuses it as read-only is a write-protected
// card, anything else a failed write.
StoreEvent WriteFailureEvent(int error);

// The kind's name where events are written out for other programs ("not-kept").
const char* KindName(StoreEventKind kind);

// A file a store put on the card (or the PC) and, on the card, read back.
struct StoredFile {
    std::string path;  // as the store named it ("E:\\pictures\\pict0000.bmp")
    unsigned long long size = 0;
};
