/*
 * Gathers what a store tells into one StoreResult. Tell shows a message at once, while Closing
 * queues it until Result is called; both pass through Record, which keeps the text and the first
 * failure and hands the outcome to Mark. Outcomes are merged through Worse, so a later success
 * never hides an earlier failure.
 */
#include "stores/store_result.h"

#include <algorithm>

#include "platform/progress.h"
#include "platform/prompt.h"
#include "stores/store_texts.h"

namespace {

// Severity is kept apart from the enum's numbers, which are exit codes: STORE_NOT_KEPT is 2 and
// STORE_STOPPED is 3, yet they rank 5 and 1.
int Rank(StoreOutcome outcome) {
    switch (outcome) {
        case STORE_NOT_KEPT:
            return 5;
        case STORE_FAILED:
            return 4;
        case STORE_NO_CARD:
            return 3;
        case STORE_WRITE_PROTECTED:
            return 2;
        case STORE_STOPPED:
            return 1;
        case STORE_OK:
            return 0;
    }
    return 4;
}

}  // namespace

StoreOutcome Worse(StoreOutcome a, StoreOutcome b) { return Rank(b) > Rank(a) ? b : a; }

int ExitCodeOf(StoreOutcome outcome) {
    return outcome == STORE_WRITE_PROTECTED ? STORE_NO_CARD : static_cast<int>(outcome);
}

void StoreReport::Record(StoreOutcome outcome, const std::string& text) {
    result_.messages.push_back(text);
    if (outcome != STORE_OK && result_.firstFailure.empty()) result_.firstFailure = text;
    Mark(outcome);
}

void StoreReport::Tell(StoreOutcome outcome, const std::string& text) {
    // A store that tries again another way meets the failures of its first try again: each of
    // those is said once. Any other message is said as often as it happens.
    auto before = std::find(toldBeforeFallback_.begin(), toldBeforeFallback_.end(), text);
    if (before != toldBeforeFallback_.end()) {
        // Only one copy goes, so a text told twice before the fallback is held back twice and
        // shown the third time.
        toldBeforeFallback_.erase(before);
        Mark(outcome);
        return;
    }
    Record(outcome, text);
    prompt_.Show(text);
}

void StoreReport::Tell(const StoreEvent& event) {
    result_.events.push_back(event);
    Tell(OutcomeOf(event), TextOf(event));
}

void StoreReport::BeginFallback() { toldBeforeFallback_ = result_.messages; }

void StoreReport::Closing(StoreOutcome outcome, const std::string& text) {
    Record(outcome, text);
    closing_.push_back(text);
}

void StoreReport::Closing(const StoreEvent& event, const std::string& more) {
    result_.events.push_back(event);
    Closing(OutcomeOf(event), more.empty() ? TextOf(event) : TextOf(event) + "\n" + more);
}

void StoreReport::Stopped(const std::string& text) {
    if (StoppingForClose())
        Mark(STORE_STOPPED);  // nobody is left to read it
    else
        Closing(STORE_STOPPED, text);
}

void StoreReport::Mark(StoreOutcome outcome) {
    told_ = true;
    result_.outcome = Worse(result_.outcome, outcome);
}

void StoreReport::AddFile(const std::string& path, unsigned long long size) {
    result_.files.push_back({path, size});
}

void StoreReport::Include(const StoreResult& part) {
    // The part's messages are merged without being shown here, and its outcome counts as told even
    // if it is STORE_OK.
    told_ = true;
    result_.outcome = Worse(result_.outcome, part.outcome);
    result_.files.insert(result_.files.end(), part.files.begin(), part.files.end());
    result_.events.insert(result_.events.end(), part.events.begin(), part.events.end());
    result_.messages.insert(result_.messages.end(), part.messages.begin(), part.messages.end());
    if (result_.firstFailure.empty()) result_.firstFailure = part.firstFailure;
}

StoreResult StoreReport::Result() {
    for (const std::string& text : closing_) prompt_.Show(text);
    // Emptied so that a second call does not show the closing messages again.
    closing_.clear();
    StoreResult result = result_;
    // The outcome starts as STORE_OK, so without this check a store that told nothing would pass
    // for a success.
    if (!told_) result.outcome = STORE_FAILED;
    return result;
}
