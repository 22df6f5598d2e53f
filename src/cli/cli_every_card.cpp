/*
 * Writes one prepared set onto many cards and tells how each of them fares. StoreOnEveryCard
 * prepares the set, gets the person's consent unless --yes was given, and then drives a CardBatch
 * by calling Step from a timer in the Qt event loop until nothing is busy, recording or still
 * awaited. The batch reports back through CardLines, which writes lines on standard error and,
 * with --json, events on standard output. Once the loop has ended, the batch's lines give the
 * summary and its worst outcome gives the exit code.
 */
#include "cli/cli_every_card.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "batch/batch_texts.h"
#include "batch/card_batch.h"
#include "batch/card_set.h"
#include "cli/cli_jobs.h"
#include "cli/cli_output.h"

namespace {

// Ctrl+C and the end of the work are noticed only on a tick, so this is also about how long either
// can go unseen.
constexpr auto kStepInterval = std::chrono::milliseconds(100);

// Each card's messages and result on standard error, "E: SDCARD: text"; with --json the same
// as events that carry the card.
class CardLines : public CardBatchView {
public:
    CardLines(bool json, std::vector<std::string> parts) : json_(json), parts_(std::move(parts)) {}
    void CardAdded(size_t index, const CardLine&) override {
        // CardPartEnded and CardEnded index ended_ without a check, so CardAdded has to come first
        // for an index. An index that is used again starts with no parts ended.
        if (ended_.size() <= index) ended_.resize(index + 1);
        ended_[index].clear();
    }
    void CardChanged(size_t, const CardLine& line) override {
        // Progress is told only as events, and a line whose total is still 0 gives none.
        if (json_ && line.total > 0)
            Event(line, "\"event\":\"progress\",\"step\":" + JsonString(line.step) + ",\"done\":" +
                            std::to_string(line.done) + ",\"total\":" + std::to_string(line.total));
    }
    void CardMessage(size_t, const CardLine& line, const std::string& text) override {
        // The line for a person goes through OneLine, while the event carries the text as it came.
        Say(line, OneLine(text));
        if (json_) Event(line, "\"event\":\"message\",\"text\":" + JsonString(text));
    }
    // Each part's result, as `store --card` gives it, with the card.
    void CardPartEnded(size_t index, const CardLine& line, const PartEnd& end) override {
        ended_[index].insert(end.part);
        if (json_) PartResult(line, end.part, end.outcome, EventsJson(end.events));
    }
    // The results of the parts come before the card's own, so a script that reads the "card"
    // result already has one for each part. If firmware and parameters have ended and slideshow
    // never began, slideshow gets its result here.
    void CardEnded(size_t index, const CardLine& line) override {
        // The parts the card never began (a write-protected card, a stop, an earlier part that
        // failed) get the result that kept them off it.
        if (json_)
            for (const std::string& part : parts_)
                if (!ended_[index].count(part))
                    PartResult(line, part, OutcomeOfPartNotBegun(line.outcome));
        ended_[index].clear();  // a retry begins anew
        Say(line, ResultText(line));
        if (json_)
            Event(line, std::string("\"event\":\"result\",\"job\":\"card\",\"ok\":") +
                            (line.result == CardResult::Written ? "true" : "false") +
                            ",\"code\":" + std::to_string(ExitCodeOf(line.outcome)) +
                            ",\"deviceCode\":" + JsonString(line.deviceCode) +
                            ",\"result\":" + JsonString(ResultText(line)));
    }

private:
    static void Say(const CardLine& line, const std::string& text) {
        std::fprintf(stderr, "%s %s: %s\n", line.card.c_str(), line.label.c_str(), text.c_str());
    }
    // `events` is appended as it stands after the code, so it must be empty or begin with a comma.
    static void PartResult(const CardLine& line, const std::string& part, StoreOutcome outcome,
                           const std::string& events = "") {
        int code = ExitCodeOf(outcome);
        Event(line, "\"event\":\"result\",\"job\":" + JsonString(part) +
                        ",\"ok\":" + (code == 0 ? "true" : "false") +
                        ",\"code\":" + std::to_string(code) + events);
    }
    // `fields` is finished JSON without the braces and without a comma at either end; the card's
    // own fields are put after it.
    static void Event(const CardLine& line, const std::string& fields) {
        std::printf("{%s,\"card\":%s,\"label\":%s,\"reader\":%s}\n", fields.c_str(),
                    JsonString(line.card).c_str(), JsonString(line.label).c_str(),
                    JsonString(line.reader).c_str());
        // Standard output into a pipe is buffered in blocks, so without the flush a script would
        // get the events late.
        std::fflush(stdout);
    }
    bool json_;
    std::vector<std::string> parts_;
    std::vector<std::set<std::string>> ended_;  // by line: the parts that told their end
};

// Asks on the terminal, as the Cards page asks before it writes: true for "y" or "yes".
bool AnsweredYes(const std::string& question) {
    std::fprintf(stderr, "%s\nWrite? [y/N] ", question.c_str());
    std::fflush(stderr);
    char answer[16] = {};
    // The end of the input counts as a no, as does an empty line.
    if (!std::fgets(answer, sizeof answer, stdin)) return false;
    std::string text(answer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text == "y" || text == "Y" || text == "yes" || text == "Yes";
}

// How the cards ended, counted by their result: "3 written and read back, 1 not kept".
std::string Summary(const std::vector<CardLine>& lines) {
    // The order here is the order in the summary. A card whose result is not in this table is not
    // counted.
    const std::pair<CardResult, const char*> kinds[] = {
        {CardResult::Written, "written and read back"},
        {CardResult::Failed, "failed"},
        {CardResult::NotKept, "not kept"},
        {CardResult::WriteProtected, "write-protected"},
        {CardResult::Removed, "removed"},
        {CardResult::Stopped, "stopped"}};
    std::string text;
    for (const auto& [result, name] : kinds) {
        size_t count = 0;
        for (const CardLine& line : lines) count += line.result == result ? 1 : 0;
        // Kinds without a card are left out, so three Written and one NotKept give just two
        // entries, and no lines at all give an empty text.
        if (count > 0) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + name;
    }
    return text;
}

}  // namespace

CliExit StoreOnEveryCard(Drives& drives, const CliRequest& request, CliOutput& out) {
    PreparedSet prepared;
    CliExit prepareExit = CLI_OK;
    // The set is prepared before the question, so nobody is asked about a set that cannot be
    // stored.
    if (!PrepareForCards(request, prepared, out, prepareExit)) return prepareExit;
    // With --yes the question is neither built nor asked. A no ends with the same exit code as
    // Ctrl+C.
    if (!request.yes && !AnsweredYes(BatchQuestion(drives, {&prepared, false}, request.wait))) {
        out.Ask("Nothing was written.", PromptButtons::Ok);
        return CLI_INTERRUPTED;
    }
    // The set and the view are declared before the batch and so are destroyed after it.
    CardLines lines(request.json, PartsOf(request));
    CardBatch batch(prepared, drives, lines);
    batch.Step();
    if (request.wait)
        out.Ask("Waiting for cards: every card inserted is written. Press Ctrl+C to end.",
                PromptButtons::Ok);
    else
        batch.TakeNoNewCards();
    // Stepped from the program's event loop, which also brings the disk service's news of cards.
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        // The stop is passed on before the step, so that the step of the same tick already runs
        // with it.
        if (CliOutput::Interrupted()) batch.Stop();
        batch.Step();
        if (!batch.Busy() && !batch.Recording() && !(request.wait && batch.Taking()))
            QCoreApplication::quit();
    });
    // This is the opposite of the quit test in the timer; the two must change together. When there
    // is nothing to wait for, the event loop is not entered at all.
    if (batch.Busy() || batch.Recording() || (request.wait && batch.Taking())) {
        steps.start(kStepInterval);
        QCoreApplication::exec();
    }
    // With --wait this is also the end when Ctrl+C came before any card did.
    if (batch.Lines().empty()) {
        out.Ask("No card drive", PromptButtons::Ok);
        return CLI_NO_CARD;
    }
    std::string summary = Summary(batch.Lines());
    std::fprintf(stderr, "%s\n", summary.c_str());
    if (request.json)
        out.Line(summary, "{\"event\":\"summary\",\"text\":" + JsonString(summary) + "}");
    return static_cast<CliExit>(ExitCodeOf(batch.Worst()));
}
