/*
 * Checks one card and reports the check either as text for a person or as JSON events.
 * CheckOneCard resolves the card, passes CheckCard a callback that feeds each state to a
 * CheckProgressLine, closes that line, and only then prints the report and ends the job. The
 * figures for the result event are built separately from the report, so a JSON run prints no
 * report text.
 */
#include "cli/cli_check.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "check/card_check.h"
#include "check/check_text.h"
#include "cli/cli_jobs.h"
#include "cli/cli_output.h"
#include "platform/message_text.h"

namespace {

// How far the check is, for a person: on a terminal one line rewritten in place, elsewhere
// (a log) a line at each percent of a phase.
class CheckProgressLine {
public:
    // Descriptor 2 is tested because the text goes to standard error; redirecting standard output
    // alone still leaves the line rewritten in place.
    explicit CheckProgressLine(CliOutput& out) : out_(out), terminal_(::isatty(2) == 1) {}

    void Show(const CardCheckState& s) {
        // Multiplying before the integer division keeps the percent: 5 of 8 gives 500 / 8 = 62,
        // where 5 / 8 would give 0. A total of 0 counts as 0 percent.
        int percent = s.total ? static_cast<int>(s.done * 100 / s.total) : 0;
        if (out_.json()) {
            out_.Line("", MessageText("{\"event\":\"progress\",\"job\":\"check\",\"phase\":%s,"
                                      "\"done\":%llu,\"total\":%llu,\"bytes_per_s\":%.0f,"
                                      "\"seconds_left\":%.0f}",
                                      JsonString(s.phase).c_str(),
                                      static_cast<unsigned long long>(s.done),
                                      static_cast<unsigned long long>(s.total), s.bytesPerSecond,
                                      s.secondsLeft));
            return;
        }
        // percent_ starts at -1, so the first state is shown even at 0 percent.
        if (!terminal_ && s.phase == phase_ && percent == percent_) return;
        phase_ = s.phase;
        percent_ = percent;
        std::string text = CheckStateText(s);
        // The padding to 72 columns overwrites what a longer text left behind on the line.
        std::fprintf(stderr, terminal_ ? "\r%-72s" : "%s\n", text.c_str());
        shown_ = true;
    }
    // The rewritten line ends before anything else is said.
    void End() {
        if (terminal_ && shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    CliOutput& out_;
    bool terminal_;
    bool shown_ = false;
    std::string phase_;
    int percent_ = -1;
};

// The fields begin with a comma, so they can only follow other fields of an event.
std::string ResultFields(const CardCheckResult& r) {
    auto bytes = [](uint64_t n) { return std::to_string(static_cast<unsigned long long>(n)); };
    return ",\"card_size\":" + bytes(r.cardSize) + ",\"claimed\":" + bytes(r.claimed) +
           ",\"good\":" + bytes(r.good) + ",\"lost\":" + bytes(r.lost) +
           ",\"overwritten\":" + bytes(r.overwritten) +
           MessageText(
               ",\"write_bytes_per_s\":%.0f,\"read_bytes_per_s\":%.0f,"
               "\"slowest_64mb_bytes_per_s\":%.0f",
               r.writeBytesPerSecond, r.readBytesPerSecond, r.slowestBytesPerSecond) +
           ",\"verdict\":" + JsonString(VerdictText(r));
}

}  // namespace

CliExit CheckOneCard(Drives& drives, const CliRequest& request, CliOutput& out) {
    out.BeginJob("check");
    std::string card = ResolveCard(drives, request.card, out);
    if (card.empty()) return out.EndJob(STORE_NO_CARD);
    out.OwnProgress();
    CheckProgressLine line(out);
    // The shift turns megabytes into bytes: 64 becomes 67108864, and 0 stays 0, which stands for
    // all the free room.
    CardCheckResult result = CheckCard(card, request.sizeMB << 20, out,
                                       [&line](const CardCheckState& s) { line.Show(s); });
    line.End();
    // A check that did not run has no figures to give, so the job ends with the store outcome
    // alone.
    if (!result.Ran()) return out.EndJob(result.store.outcome);
    if (!out.json()) std::printf("%s", CheckReportText(result).c_str());
    std::fflush(stdout);
    return out.EndJobWith(result.DataLost() ? CLI_DATA_LOST : CLI_OK, ResultFields(result));
}
