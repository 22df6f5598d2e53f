#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "check/card_check.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "stores/store_result.h"

// Where one card's job speaks: its messages and progress are kept for the batch, which reads
// them on its own thread (a card's line, never a message box). Questions are answered as a
// careful user would with nobody at the screen: keep what is there (No), or go on (Ok). A stop
// asked by the batch stops the job at its next step, as Cancel does.
// A part of the set that ended on a card: how, and what happened on the card meanwhile.
struct PartEnd {
    std::string part;
    StoreOutcome outcome = STORE_OK;
    std::vector<StoreEvent> events;
};

class CardSink : public Prompt, public Progress {
public:
    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override;
    void Begin(const std::string& label, size_t total) override;
    bool Advance(size_t done) override;
    void End() override {}

    void SetDeviceCode(const std::string& code);
    // A part of the set ("firmware") ended with `result` (STORE_OK: stored and read back).
    void PartEnded(const std::string& part, const StoreResult& result);
    // Where the card's check stands, and how it ended.
    void CheckMoved(const CardCheckState& state);
    void CheckEnded(const CardCheckResult& result);
    // The job has ended with `result`; set last by the job's thread.
    void Finish(const StoreResult& result);

    // What the job has told so far. `messages` are those since the last reading.
    struct Reading {
        std::string step;  // the label of the work under way
        size_t done = 0, total = 0;
        std::string deviceCode;
        std::vector<std::string> storedParts;
        // The parts that ended since the last reading, with their outcomes and what happened.
        std::vector<PartEnd> partsEnded;
        std::vector<CheckStretch> stretches;  // the card's check along its room
        std::string verdict;                  // the check's, once it ran through
        bool dataLost = false;
        std::vector<std::string> messages;
        std::string firstFailure;  // the first message that tells of no success
        StoreOutcome outcome = STORE_OK;
        bool finished = false;
    };
    Reading Read();

private:
    std::mutex mutex_;
    Reading state_;
};
