#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "stores/store_result.h"

// Where the command line's jobs speak: each message on standard error, one a line, in the
// pages' own words; with --json also one JSON object a line on standard output for progress,
// each message and each job's result. Questions are answered as a careful user would without
// a screen: keep what is there (No), or go on (Ok). Ctrl+C asks the running job to stop at its
// next step, as Cancel does.
class CliOutput : public Prompt, public Progress {
public:
    explicit CliOutput(bool json) : json_(json) {}

    // The job whose messages and progress follow ("firmware", "labels", ...).
    void BeginJob(const std::string& job);
    // The job ended with `outcome` (an interruption meanwhile makes it at least interrupted):
    // written as its result event, and returned as an exit code.
    CliExit EndJob(StoreOutcome outcome);
    // The job ended with `exit`; `fields` (",\"name\":value...") go into its result event.
    CliExit EndJobWith(CliExit exit, const std::string& fields);
    // The job speaks of its progress itself (Line): Advance writes no progress events.
    void OwnProgress() { ownProgress_ = true; }

    PromptAnswer Ask(const std::string& text, PromptButtons buttons) override;
    void Begin(const std::string& label, size_t total) override;
    void BeginWaiting(const std::string& label) override;
    bool Advance(size_t done) override;
    void Phase(const char* phase) override { phase_ = phase; }
    void End() override {}

    // A line of its own for the caller (a card, a field): standard output, or a JSON event.
    void Line(const std::string& text, const std::string& jsonEvent);
    bool json() const { return json_; }

    // Installs the Ctrl+C handler (also for SIGTERM, a closed terminal and a closed standard
    // output); true once
    // one of them came.
    static void CatchInterrupt();
    static bool Interrupted();

private:
    // The text on standard error, one line, and with --json as a message event.
    void Say(const std::string& text);

    bool json_;
    std::string job_;
    size_t total_ = 0;
    std::string phase_;  // named in the progress events when the work names it
    size_t lastDone_ = static_cast<size_t>(-1);  // what the last progress event said
    bool ownProgress_ = false;
};

// A message of several lines on one line.
std::string OneLine(const std::string& text);

// The text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

// What happened on the card in a job, as the fields of its result event:
// ',"events":[{"kind":"not-kept","files":["E:\\labels.dat"],"errno":0}]'; "" for none.
std::string EventsJson(const std::vector<StoreEvent>& events);

// The worse of two outcomes: the card not keeping what was written, then a failed store, then
// no card, then an interruption.
CliExit Worse(CliExit a, CliExit b);
