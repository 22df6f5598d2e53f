/*
 * Gathers what one card's job reports into a single state that the batch thread copies out when it
 * wants. The methods that write or read that state hold the same mutex, so a reading is never half
 * updated. Messages and ended parts are handed over once, while the step, stored parts and verdict
 * stay until replaced.
 */
#include "batch/card_sink.h"

#include "check/check_text.h"

PromptAnswer CardSink::Ask(const std::string& text, PromptButtons buttons) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.messages.push_back(text);
    return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
               ? PromptAnswer::No
               : PromptAnswer::Ok;
}

void CardSink::Begin(const std::string& label, size_t total) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.step = label;
    state_.done = 0;
    state_.total = total;
}

bool CardSink::Advance(size_t done) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.done = done;
    return !StopRequested();
}

void CardSink::SetDeviceCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.deviceCode = code;
}

// A stored part goes into two lists: storedParts keeps growing, while partsEnded is emptied by the
// next Read().
void CardSink::PartEnded(const std::string& part, const StoreResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (result.outcome == STORE_OK) state_.storedParts.push_back(part);
    state_.partsEnded.push_back({part, result.outcome, result.events});
}

void CardSink::CheckMoved(const CardCheckState& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.stretches = state.stretches;
    state_.step = CheckStateText(state);  // with the pace and the time left
}

void CardSink::CheckEnded(const CardCheckResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.stretches = result.stretches;
    // A check that did not run through still leaves its stretches, but sets no verdict.
    if (!result.Ran()) return;
    state_.verdict = VerdictText(result);
    state_.dataLost = result.DataLost();
}

void CardSink::Finish(const StoreResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.outcome = result.outcome;
    state_.firstFailure = result.firstFailure;
    // A stop turns STORE_OK into STORE_STOPPED, but a failed store stays STORE_FAILED because it
    // ranks worse.
    if (StopRequested()) state_.outcome = Worse(state_.outcome, STORE_STOPPED);
    state_.finished = true;
}

CardSink::Reading CardSink::Read() {
    std::lock_guard<std::mutex> lock(mutex_);
    Reading reading = state_;
    state_.messages.clear();
    state_.partsEnded.clear();
    return reading;
}
