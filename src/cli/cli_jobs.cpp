/*
 * Carries out the commands that work on one card or list the cards, and holds the steps shared
 * with storing on every card. ResolveCard turns what the person typed into a drive such as "E:",
 * and the commands that need a card end when it returns "". StoreOnCard prepares the whole set
 * before it writes, then opens and closes an output job for each part through callbacks from
 * WriteSetOnCard. Parts that never began are closed afterwards, with the outcome that kept them
 * off the card.
 */
#include "cli/cli_jobs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "batch/card_job.h"
#include "batch/card_set.h"
#include "cardstore/write_protection.h"
#include "cli/cli_output.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "platform/drives.h"
#include "platform/message_text.h"
#include "slideshow/ordered_import.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"

namespace {

std::string Letter(char letter) { return std::string{letter, ':'}; }

// A field of a tab-separated line: tabs, line breaks and backslashes written as \t, \n, \r
// and \\, so that a label or mount point holding them keeps the line's columns.
std::string Escaped(const std::string& field) {
    std::string out;
    for (char c : field) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            // Doubling the backslash keeps the escapes unambiguous: a label that holds a backslash
            // followed by a t cannot be taken for one that holds a tab.
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The size test keeps the root: "/media/card//" becomes "/media/card", but "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Tries the drive letter, then the mount point, then the label. "e", "E" and "e:" all name the
// letter E; `letter` itself has to be upper case. Longer text such as "E:/" is compared only as a
// mount point or a label.
bool Names(Drives& drives, char letter, const std::string& card) {
    if (card.size() >= 1 && card.size() <= 2 &&
        std::toupper(static_cast<unsigned char>(card[0])) == letter &&
        (card.size() == 1 || card[1] == ':'))
        return true;
    // A card that is not mounted has an empty root and can be named only by letter or label.
    std::string root = drives.RootOf(letter);
    if (!root.empty() && WithoutTrailingSlash(root) == WithoutTrailingSlash(card)) return true;
    // Without the test for empty text, an empty request would match the first card that has no
    // label. Labels are compared exactly, including their case.
    return !card.empty() && LabelOf(drives.DescriptionOf(letter)) == card;
}

}  // namespace

std::string ResolveCard(Drives& drives, const std::string& card, CliOutput& out) {
    // The first match in the order of CardLetters wins, so of two cards with the same label the
    // later one is reached only by its letter or mount point. A match that cannot be mounted ends
    // the search instead of passing on to the next card.
    for (char letter : CardLetters(drives)) {
        if (!Names(drives, letter, card)) continue;
        std::string error;
        if (!drives.MakeReady(letter, error)) {
            out.Ask(MessageText("The card %s could not be mounted: %s", Letter(letter).c_str(),
                                error.c_str()),
                    PromptButtons::Ok);
            return "";
        }
        return Letter(letter);
    }
    out.Ask(MessageText("No card drive '%s'", card.c_str()), PromptButtons::Ok);
    return "";
}

// Lists the cards as they are, without mounting them: one without a root reads "not mounted", or
// null in JSON. Having no cards is no failure; the list is then empty and the exit code 0.
CliExit ListCards(Drives& drives, CliOutput& out) {
    for (char letter : CardLetters(drives)) {
        std::string root = drives.RootOf(letter);
        std::string label = LabelOf(drives.DescriptionOf(letter));
        bool locked = drives.IsWriteProtected(letter);
        std::string where = root.empty() ? "not mounted" : root;
        out.Line(Letter(letter) + "\t" + Escaped(label) + "\t" + Escaped(where) + "\t" +
                     (locked ? "write-protected" : "writable"),
                 "{\"event\":\"card\",\"letter\":" + JsonString(Letter(letter)) +
                     ",\"label\":" + JsonString(label) +
                     ",\"mountPoint\":" + (root.empty() ? std::string("null") : JsonString(root)) +
                     ",\"writeProtected\":" + (locked ? "true" : "false") + "}");
    }
    return CLI_OK;
}

CliExit ShowDeviceData(Drives& drives, const CliRequest& request, CliOutput& out) {
    std::string card = ResolveCard(drives, request.card, out);
    if (card.empty()) return CLI_NO_CARD;
    DeviceBlock block;
    DeviceSummary summary;
    std::string path = card + "\\device.dat";
    // Cleared so that an error left over from an earlier call is not given as the reason. If the
    // read fails without setting errno, EIO stands in, since the text for 0 would speak of
    // success.
    errno = 0;
    if (DeviceBlockRead(block, path) != DB_OK) {
        // The file and why, as every "Could not read file!" of the command line.
        out.Ask(MessageText("Could not read file! '%s': %s", path.c_str(),
                            std::strerror(errno ? errno : EIO)),
                PromptButtons::Ok);
        return CLI_FAILED;
    }
    RebuildDeviceSummary(summary, block);
    // captions, keys and the slots of the summary are matched by index, so a new field needs an
    // entry in both arrays, in slot order, and a higher loop limit.
    const char* captions[] = {"Device code", "Software version", "Hardware version",
                              "First use",   "Total runtime",    "Total water output"};
    const char* keys[] = {"deviceCode", "softwareVersion", "hardwareVersion",
                          "firstUse",   "totalRuntime",    "totalWaterOutput"};
    // On the terminal a line a field; with --json one event with a key a field.
    std::string json = "{\"event\":\"device\",\"card\":" + JsonString(card);
    for (int i = 0; i < 6; ++i) {
        if (!out.json()) out.Line(std::string(captions[i]) + "\t" + summary.Slot(i), "");
        json += ",\"" + std::string(keys[i]) + "\":" + JsonString(summary.Slot(i));
    }
    if (out.json()) out.Line("", json + "}");
    return CLI_OK;
}

std::vector<std::string> PartsOf(const CliRequest& request) {
    std::vector<std::string> parts;
    // These names are compared with the ones WriteSetOnCard passes to partBegins. If the two
    // differed, a part that had already ended would get a second result.
    if (!request.firmware.empty()) parts.push_back("firmware");
    if (!request.parameters.empty()) parts.push_back("parameters");
    if (!request.slideshow.empty()) parts.push_back("slideshow");
    if (!request.labels.empty()) parts.push_back("labels");
    return parts;
}

// A part that never began must not be told as stored, so STORE_OK becomes STORE_STOPPED; any other
// outcome is handed on unchanged.
StoreOutcome OutcomeOfPartNotBegun(StoreOutcome cardOutcome) {
    return cardOutcome == STORE_OK ? STORE_STOPPED : cardOutcome;
}

namespace {

// A result event for each part that did not begin, with the outcome that kept it from the card.
void EndPartsNotBegun(const CliRequest& request, const std::set<std::string>& begun,
                      StoreOutcome outcome, CliOutput& out) {
    // An empty `begun` gives every requested part a result.
    for (const std::string& part : PartsOf(request)) {
        if (begun.count(part)) continue;
        out.BeginJob(part);
        out.EndJob(OutcomeOfPartNotBegun(outcome));
    }
}

}  // namespace

bool PrepareForCards(const CliRequest& request, PreparedSet& prepared, CliOutput& out,
                     CliExit& exit) {
    // The values are matched to the members of CardSet by position, so their order here must
    // follow its declaration.
    CardSet set{request.firmware, request.parameters, request.slideshow, request.labels};
    out.BeginJob("prepare");
    bool ready = PrepareSet(set, prepared, out);
    // Ctrl+C matters only when the set is not ready: it tells a stop from a failure. A set that
    // became ready is STORE_OK even if Ctrl+C was pressed.
    StoreOutcome outcome = ready                      ? STORE_OK
                           : CliOutput::Interrupted() ? STORE_STOPPED
                                                      : STORE_FAILED;
    exit = out.EndJob(outcome);
    // A set that is not ready goes onto no card: each part says so too.
    if (!ready) EndPartsNotBegun(request, {}, outcome, out);
    // Both are tested because EndJob chooses the exit code itself and may return something other
    // than CLI_OK for a set that is ready.
    return ready && exit == CLI_OK;
}

CliExit StoreOnCard(Drives& drives, const CliRequest& request, CliOutput& out) {
    // What is said before a part begins (no such card, a write-protected one) is the first
    // part's.
    std::vector<std::string> parts = PartsOf(request);
    if (!parts.empty()) out.BeginJob(parts.front());
    std::string card = ResolveCard(drives, request.card, out);
    if (card.empty()) {
        EndPartsNotBegun(request, {}, STORE_NO_CARD, out);
        return CLI_NO_CARD;
    }
    PreparedSet prepared;
    CliExit exit = CLI_OK;
    if (!PrepareForCards(request, prepared, out, exit)) return exit;
    // Preparing made "prepare" the current job, so the first part is named again for what is said
    // before partBegins.
    if (!parts.empty()) out.BeginJob(parts.front());
    std::set<std::string> begun;
    SetWritingEvents events;
    events.partBegins = [&](const char* part) {
        // Recorded at the beginning and not at the end, so that a part that fails is not given
        // another result by EndPartsNotBegun.
        begun.insert(part);
        out.BeginJob(part);
    };
    events.partEnded = [&](const char*, const StoreResult& result) {
        out.EndJobWith(static_cast<CliExit>(ExitCodeOf(result.outcome)), EventsJson(result.events));
    };
    // Lets the writing ask for Ctrl+C while it runs; the callbacks use locals of this function,
    // which outlive the call below.
    events.stopped = [] { return CliOutput::Interrupted(); };
    StoreResult result = WriteSetOnCard(prepared, card, out, events);
    // A write-protected card, a stop, or a part that did not succeed keeps the later parts off
    // the card: each still gets its result.
    EndPartsNotBegun(request, begun, result.outcome, out);
    exit = static_cast<CliExit>(ExitCodeOf(result.outcome));
    // Ctrl+C can come after the last part has ended well, when the outcome no longer shows it.
    // Worse weighs it against the card's own code instead of simply replacing that code.
    if (CliOutput::Interrupted()) exit = Worse(exit, CLI_INTERRUPTED);
    return exit;
}

CliExit EjectCard(Drives& drives, const CliRequest& request, CliOutput& out) {
    std::string card = ResolveCard(drives, request.card, out);
    if (card.empty()) return CLI_NO_CARD;
    out.BeginJob("eject");
    StoreReport report(out);
    std::string error;
    // ResolveCard returned a letter and a colon, so card[0] is the drive letter. A reader that
    // cannot eject is told apart first, and Eject is then not called.
    if (!drives.CanEject(card[0]))
        report.Failed(
            "The SD card could not be ejected:\nthe card's reader can not be ejected here");
    else if (!drives.Eject(card[0], error))
        report.Failed("The SD card could not be ejected:\n" + error);
    else
        report.Succeeded("The SD card can now be removed.");
    StoreOutcome outcome = report.Result().outcome;
    // Whether the card may be pulled now, for a script that waits to say so.
    return out.EndJobWith(
        static_cast<CliExit>(ExitCodeOf(outcome)),
        std::string(",\"mayBeRemoved\":") + (outcome == STORE_OK ? "true" : "false"));
}
