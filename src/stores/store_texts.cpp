/*
 * Turns the events of a store into the message the user reads and the outcome the program reports.
 * TextOf and OutcomeOf each switch over the event kind on their own, so a new kind needs a case in
 * both; without one it ends as the general write failure. TellWholeFileStored starts from a result
 * code and errno instead, builds the matching event from them and closes the report with it, or
 * with the caller's own words where the failure has no special event.
 */
#include "stores/store_texts.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "cardstore/read_back.h"
#include "cardstore/replacing_file.h"
#include "platform/message_text.h"

const char* const kCardWriteProtected =
    "The SD card is write-protected: nothing was written. Slide its lock switch to unlock it.";
const char* const kCardLockStopped = "Cancelled: nothing on the SD card was changed";
const char* const kCardLockWaiting = "Waiting for another store onto the SD card to end...";

namespace {

// The files a message is about: up to three by name, else how many.
std::string FilesNamed(const std::vector<std::string>& files) {
    constexpr size_t kNamedAtMost = 3;
    // Three files are still named one by one; a fourth turns the text into "4 files", which keeps
    // the message short.
    if (files.size() > kNamedAtMost)
        return MessageText("%u files", static_cast<unsigned>(files.size()));
    std::string what;
    // The first name opens with a quote and later ones with a comma before it, so a and b give
    // 'a', 'b'. An empty list gives an empty string.
    for (const std::string& f : files) what += (what.empty() ? "'" : ", '") + f + "'";
    return what;
}

std::string NotKeptText(const StoreEvent& event) {
    return MessageText(
               "The SD card did not keep what was written (%s): it gave other bytes back.\n",
               FilesNamed(event.files).c_str()) +
           (event.cardUnchanged
                ? "Nothing on the SD card was changed. The card may be failing."
                : "The SD card may be failing; store onto it again or use another card.");
}

std::string NotReadBackText(const StoreEvent& event) {
    // An error of 0 means no reason came with the event; EIO takes its place, as strerror(0) would
    // put a word of success into a failure message.
    return MessageText("What was written to the SD card could not be read back (%s): %s.\n",
                       FilesNamed(event.files).c_str(),
                       std::strerror(event.error ? event.error : EIO)) +
           (event.cardUnchanged ? "Nothing on the SD card was changed. Store onto it again."
                                : "Store onto the SD card again or use another card.");
}

std::string LostInSwitchText(const StoreEvent& event) {
    return MessageText(
               "The SD card lost files when their folder was put in place (%s): they are not at "
               "their names.\n",
               FilesNamed(event.files).c_str()) +
           "The SD card may be failing; store onto it again or use another card.";
}

std::string LinkLeavingCardText(const StoreEvent& event) {
    // The list is tested first because front() on an empty vector is undefined.
    return MessageText(
        "'%s' on the SD card is a link that leads out of the card. Nothing was written.",
        event.files.empty() ? "" : event.files.front().c_str());
}

}  // namespace

std::string TextOf(const StoreEvent& event) {
    // There is no default case, so a compiler that checks enum switches can point out a kind that
    // has no text. WriteFailed leaves the switch for the general message below.
    switch (event.kind) {
        case StoreEventKind::WriteProtected:
            return kCardWriteProtected;
        case StoreEventKind::LinkLeavesCard:
            return LinkLeavingCardText(event);
        case StoreEventKind::WaitingForCard:
            return kCardLockWaiting;
        case StoreEventKind::LockWaitStopped:
        case StoreEventKind::Stopped:
            return kCardLockStopped;
        case StoreEventKind::NotKept:
            return NotKeptText(event);
        case StoreEventKind::NotReadBack:
            return NotReadBackText(event);
        case StoreEventKind::LostInSwitch:
            return LostInSwitchText(event);
        case StoreEventKind::WriteFailed:
            break;
    }
    return "Could not write to SD card!";
}

// Waiting for the card counts as STORE_OK because the store has not ended yet. A link out of the
// card and a failed read-back have texts of their own but share STORE_FAILED with a plain write
// failure, so the outcome alone does not tell them apart.
StoreOutcome OutcomeOf(const StoreEvent& event) {
    switch (event.kind) {
        case StoreEventKind::WriteProtected:
            return STORE_WRITE_PROTECTED;
        case StoreEventKind::WaitingForCard:
            return STORE_OK;
        case StoreEventKind::LockWaitStopped:
        case StoreEventKind::Stopped:
            return STORE_STOPPED;
        case StoreEventKind::NotKept:
        case StoreEventKind::LostInSwitch:
            return STORE_NOT_KEPT;
        case StoreEventKind::LinkLeavesCard:
        case StoreEventKind::NotReadBack:
        case StoreEventKind::WriteFailed:
            break;
    }
    return STORE_FAILED;
}

std::string RoomText(long long bytes) {
    // The divisor is 1024 * 1024, so 1572864 bytes read as 1.5 MB. The no-break space keeps number
    // and unit on one line.
    return MessageText("%.1f\u00a0MB", static_cast<double>(bytes) / 1048576.0);
}

void TellWholeFileStored(StoreReport& report, int result, const std::string& path,
                         unsigned long long size, const std::string& succeeded,
                         const std::string& failureText) {
    // Copied before anything else runs, since building the event below allocates memory and may
    // change errno.
    int error = errno;  // the read-back's reason, for a file that could not be read back
    StoreEvent event;
    event.files = {path};
    event.error = error;
    switch (result) {
        case WHOLE_FILE_OK:
            report.AddFile(path, size);
            report.Closing(STORE_OK, succeeded);
            return;
        case WHOLE_FILE_ERR_NOT_KEPT:
            event.kind = StoreEventKind::NotKept;
            // The write and the read both went through and only the bytes differed, so whatever
            // errno holds does not explain this failure.
            event.error = 0;
            report.Closing(event);
            return;
        case WHOLE_FILE_ERR_UNREAD:
            event.kind = StoreEventKind::NotReadBack;
            report.Closing(event);
            return;
        case WHOLE_FILE_ERR_READ_ONLY:
            // Only a card path is told about write protection. A read-only refusal anywhere else
            // leaves the switch and ends with failureText.
            if (IsCardPath(path)) {
                report.Closing(WriteFailureEvent(EROFS));
                return;
            }
            break;
        default:
            break;
    }
    // Told in the store's own words, and kept as what happened.
    event.kind = StoreEventKind::WriteFailed;
    // The event kept here still carries the saved errno, while the closing text comes from the
    // caller and not from TextOf.
    report.Keep(event);
    report.Closing(STORE_FAILED, failureText);
}
