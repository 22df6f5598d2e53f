/*
 * Carries the messages, progress and results of command-line jobs to the standard streams and
 * turns a signal into an orderly stop. BeginJob names the job that the following events carry,
 * Begin starts a run of progress, Advance reports a step and tells the caller whether to go on,
 * and EndJob or EndJobWith closes the job with its exit code. The signal handler only sets a flag,
 * which Advance and EndJobWith read at their next call. Each write to standard output is flushed
 * at once, so a reader on a pipe gets events as they happen.
 */
#include "cli/cli_output.h"

#include <csignal>

#include "platform/message_text.h"

namespace {

// Nothing sets this back to 0, so one signal also stops the jobs that follow. A handler may write
// this type while the main code reads it.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

}  // namespace

// A run of line breaks becomes one space, and breaks at either end vanish: "A\r\n\nB\n" gives "A
// B".
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Bytes from 0x80 up pass through unchanged, so the text must already be UTF-8 for the result to
// be valid JSON. The loop variable is unsigned because a negative char would count as a control
// character below.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            out += MessageText("\\u%04x", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string EventsJson(const std::vector<StoreEvent>& events) {
    if (events.empty()) return "";
    // The leading comma lets EndJobWith put these fields straight after the code value.
    std::string json = ",\"events\":[";
    for (const StoreEvent& event : events) {
        std::string files;
        for (const std::string& file : event.files)
            files += (files.empty() ? "" : ",") + JsonString(file);
        // The text ends with '[' only before the first event, which therefore gets no comma.
        json += (json.back() == '[' ? "{" : ",{") + std::string("\"kind\":") +
                JsonString(KindName(event.kind)) + ",\"files\":[" + files +
                "],\"errno\":" + std::to_string(event.error) + "}";
    }
    return json + "]";
}

CliExit Worse(CliExit a, CliExit b) {
    // A usage error is worse than success only.
    if (a == CLI_USAGE) return b == CLI_OK ? a : b;
    if (b == CLI_USAGE) return a == CLI_OK ? b : a;
    // A card that loses data outweighs all else it did.
    if (a == CLI_DATA_LOST || b == CLI_DATA_LOST) return CLI_DATA_LOST;
    // The casts need both enums to use the same numbers for the outcomes that get this far.
    return static_cast<CliExit>(
        ::Worse(static_cast<StoreOutcome>(a), static_cast<StoreOutcome>(b)));
}

void CliOutput::BeginJob(const std::string& job) { job_ = job; }

CliExit CliOutput::EndJob(StoreOutcome outcome) {
    return EndJobWith(static_cast<CliExit>(ExitCodeOf(outcome)), "");
}

CliExit CliOutput::EndJobWith(CliExit exit, const std::string& fields) {
    // Data loss still wins over the interruption here, because Worse ranks it higher.
    if (interrupted) exit = Worse(exit, CLI_INTERRUPTED);
    if (json_)
        std::printf("{\"event\":\"result\",\"job\":%s,\"ok\":%s,\"code\":%d%s}\n",
                    JsonString(job_).c_str(), exit == CLI_OK ? "true" : "false", exit,
                    fields.c_str());
    std::fflush(stdout);
    return exit;
}

void CliOutput::Say(const std::string& text) {
    std::string line = OneLine(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    if (json_) {
        // The event keeps the text as it is, its lines too.
        std::printf("{\"event\":\"message\",\"job\":%s,\"text\":%s}\n", JsonString(job_).c_str(),
                    JsonString(text).c_str());
        std::fflush(stdout);
    }
}

// Answers at once and never waits for input; a question that offers Cancel gets No as well.
PromptAnswer CliOutput::Ask(const std::string& text, PromptButtons buttons) {
    Say(text);
    return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
               ? PromptAnswer::No
               : PromptAnswer::Ok;
}

void CliOutput::Begin(const std::string&, size_t total) {
    total_ = total;
    phase_.clear();
    // No real count reaches this value, so even Advance(0) writes a first event.
    lastDone_ = static_cast<size_t>(-1);
}

void CliOutput::BeginWaiting(const std::string& label) {
    // The window shows this on its progress dialog; without one, it is said once.
    Say(label);
    Begin(label, 0);
}

bool CliOutput::Advance(size_t done) {
    // A repeated count writes no second event, but the call still reports an interruption, so work
    // that stands still can be stopped too.
    if (json_ && !ownProgress_ && done != lastDone_) {
        lastDone_ = done;
        std::string phase = phase_.empty() ? "" : ",\"phase\":" + JsonString(phase_);
        std::printf("{\"event\":\"progress\",\"job\":%s%s,\"done\":%zu,\"total\":%zu}\n",
                    JsonString(job_).c_str(), phase.c_str(), done, total_);
        std::fflush(stdout);
    }
    return !interrupted;
}

void CliOutput::Line(const std::string& text, const std::string& jsonEvent) {
    if (json_)
        std::printf("%s\n", jsonEvent.c_str());
    else
        std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void CliOutput::CatchInterrupt() {
    // The flags stay 0: without SA_RESTART a blocking system call can return early with EINTR, and
    // the handler stays installed for further signals.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);  // the terminal closed
    // Output that nobody reads any more (`ludrin check --json | head`) stops the work as Ctrl+C
    // does, at its next step: a check still removes what it wrote.
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool CliOutput::Interrupted() { return interrupted != 0; }
