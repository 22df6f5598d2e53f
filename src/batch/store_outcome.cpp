/*
 * Turns the text of a store's message into an outcome and picks the worse of two. The texts are
 * matched literally, so rewording a message elsewhere changes its outcome here.
 */
#include "batch/store_outcome.h"

#include "platform/write_protection.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Severity is kept apart from the enum's numbers: STORE_NO_CARD is 4 there but ranks 2, below
// STORE_FAILED.
int Rank(StoreOutcome e) {
    switch (e) {
        case STORE_NOT_KEPT:
            return 4;
        case STORE_FAILED:
            return 3;
        case STORE_NO_CARD:
            return 2;
        case STORE_STOPPED:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

StoreOutcome OutcomeOfMessage(const std::string& text) {
    if (text == "Parameters written successfully" || text == "Labels written successfully" ||
        text == "The SD card can now be removed." || StartsWith(text, "Saved slideshow to '") ||
        EndsWith(text, " files saved to SD card"))
        return STORE_OK;
    if (StartsWith(text, "The SD card did not keep what was written")) return STORE_NOT_KEPT;
    if (text == kCardWriteProtected) return STORE_NO_CARD;
    if (StartsWith(text, "Cancelled: ")) return STORE_STOPPED;
    // Any text not recognised counts as a failure, so a new success message must be added above.
    return STORE_FAILED;
}

// On equal rank the first one is kept.
StoreOutcome Worse(StoreOutcome a, StoreOutcome b) { return Rank(b) > Rank(a) ? b : a; }
