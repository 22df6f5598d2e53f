#include "batch/card_sink.h"

PromptAnswer CardSink::Ask(const std::string& text, PromptButtons buttons) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.messages.push_back(text);
    if (buttons == PromptButtons::Ok) {
        StoreOutcome told = OutcomeOfMessage(text);
        if (told != STORE_OK && state_.firstFailure.empty()) state_.firstFailure = text;
        state_.outcome = Worse(state_.outcome, told);
    }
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

void CardSink::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (StopRequested()) state_.outcome = Worse(state_.outcome, STORE_STOPPED);
    state_.finished = true;
}

CardSink::Reading CardSink::Read() {
    std::lock_guard<std::mutex> lock(mutex_);
    Reading reading = state_;
    state_.messages.clear();
    return reading;
}

StoreOutcome CardSink::Outcome() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.outcome;
}
