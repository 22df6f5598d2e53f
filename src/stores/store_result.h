#pragma once
#include <string>
#include <vector>

#include "cardstore/store_event.h"

class Prompt;

// How a store onto a card (or a load for one) ended. The numbers are the command line's exit
// codes.
enum StoreOutcome {
    STORE_OK = 0,               // stored and read back
    STORE_FAILED = 1,           // a store failed
    STORE_NOT_KEPT = 2,         // the card did not keep what was written
    STORE_STOPPED = 3,          // stopped (Cancel, Stop, Ctrl+C) at a step
    STORE_NO_CARD = 4,          // no such card
    STORE_WRITE_PROTECTED = 5,  // the card takes no writes; exit code 4, as for no card
};

// The worse of two outcomes: the card not keeping what was written, then a failed store, then
// no card or a write-protected one, then a stop.
StoreOutcome Worse(StoreOutcome a, StoreOutcome b);

// The exit code of the command line for an outcome.
int ExitCodeOf(StoreOutcome outcome);

// What a store did, as a value: its outcome, the files it stored, what happened on the card (as
// data), and the messages it showed, in order and in the words the user saw.
struct StoreResult {
    StoreOutcome outcome = STORE_OK;
    std::vector<StoredFile> files;
    std::vector<StoreEvent> events;
    std::vector<std::string> messages;
    // The first message that told of no success: what a card's line shows.
    std::string firstFailure;
    bool Stored() const { return outcome == STORE_OK; }
    explicit operator bool() const { return Stored(); }
};

// Where a store tells what happens: each message goes to the prompt at once (so the user sees
// it at the moment it happens) and into the result with the outcome it stands for. A store that
// ends without telling an outcome did not succeed.
class StoreReport {
public:
    explicit StoreReport(Prompt& prompt) : prompt_(prompt) {}

    void Tell(StoreOutcome outcome, const std::string& text);
    // What happened on the card, told in its words (stores/store_texts.h) and kept as it is.
    void Tell(const StoreEvent& event);
    // Keeps what happened without a word of its own: the store tells it in its own words.
    void Keep(const StoreEvent& event) { result_.events.push_back(event); }
    void Succeeded(const std::string& text) { Tell(STORE_OK, text); }
    void Failed(const std::string& text) { Tell(STORE_FAILED, text); }
    // The store's closing message: recorded now, shown when the result is taken, which the store
    // does once it has let the card go (so that another store onto the card never waits for the
    // user to answer a message).
    void Closing(StoreOutcome outcome, const std::string& text);
    // What happened on the card as the closing message; `more`, when given, is a line of the
    // store's own after its words.
    void Closing(const StoreEvent& event, const std::string& more = "");
    // A stop, said as the closing message, unless the window is closing and nobody is left to
    // read it.
    void Stopped(const std::string& text);
    // An outcome without a word.
    void Mark(StoreOutcome outcome);
    // The store tries again another way (a staged store falling back to writing in place): a
    // failure it meets again, told before this call, is not shown a second time.
    void BeginFallback();
    void AddFile(const std::string& path, unsigned long long size);
    // Takes in what a part of this store told.
    void Include(const StoreResult& part);

    Prompt& prompt() { return prompt_; }
    // The outcome told so far; failed while none was told.
    StoreOutcome Outcome() const { return told_ ? result_.outcome : STORE_FAILED; }
    // What the store did; the closing messages not shown yet are shown now.
    StoreResult Result();

private:
    void Record(StoreOutcome outcome, const std::string& text);
    Prompt& prompt_;
    StoreResult result_;
    bool told_ = false;
    std::vector<std::string> closing_;  // to show when the result is taken
    std::vector<std::string> toldBeforeFallback_;
};
