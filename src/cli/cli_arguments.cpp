/*
 * Turns the typed words into a CliRequest, or into one whose error text is set. ReadCliArguments
 * first splits "--name=value" into two words, takes the command, walks over the rest up to the
 * first error, and then checks the rules that need the whole line. ValueOf and the slideshow loop
 * move the walk's index past the words they use, so the walk itself meets only options and stray
 * words. The error must be looked at before the other fields, which may be half filled.
 */
#include "cli/cli_arguments.h"

#include <filesystem>
#include <set>

namespace {

// Counts on a command that IsCliCommand has accepted: anything other than "cards" is taken to need
// a card.
bool TakesCard(const std::string& command) { return command != "cards"; }

// The value after an option, or "" with the request's error set.
std::string ValueOf(const std::vector<std::string>& arguments, size_t& i, CliRequest& request) {
    // A word starting with "--" is not taken as a value, so "--card --json" reports a missing
    // value instead of a card named "--json". The index moves only on success, so the error below
    // still names the option.
    if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) return arguments[++i];
    request.error = "option " + arguments[i] + " needs a value";
    return "";
}

// A whole number of megabytes above 0, or 0.
unsigned long long MegabytesOf(const std::string& text) {
    // Nine digits at most keep stoull from overflowing, and 999,999,999 MB still fits 64 bits when
    // turned into bytes. "0", "-5", "1.5" and "12MB" all give 0, which the caller refuses.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoull(text);
}

bool IsStorePart(const std::string& option) {
    return option == "--firmware" || option == "--parameters" || option == "--slideshow" ||
           option == "--labels";
}

}  // namespace

// ReadCliArguments accepts only the commands listed here. A new one also needs its options there
// and, if it works without a card, a case in TakesCard.
bool IsCliCommand(const std::string& argument) {
    return argument == "cards" || argument == "device" || argument == "store" ||
           argument == "eject" || argument == "check";
}

CliRequest ReadCliArguments(const std::vector<std::string>& typed) {
    // "--card=E:" is "--card E:", as the usual tools take it.
    std::vector<std::string> arguments;
    for (const std::string& a : typed) {
        size_t equals = a.find('=');
        // Only the first "=" splits, so "--labels=a=b.txt" gives "--labels" and "a=b.txt". A path
        // with "=" in it stays whole, as it lacks the dashes, and so does "--=x", which names no
        // option. A flag given a value, as in "--json=yes", leaves "yes" behind as an unknown
        // argument.
        if (a.rfind("--", 0) == 0 && equals != std::string::npos && equals > 2) {
            arguments.push_back(a.substr(0, equals));
            arguments.push_back(a.substr(equals + 1));
        } else {
            arguments.push_back(a);
        }
    }
    CliRequest request;
    // The command must be the first word: "--json cards" is refused as having none.
    if (arguments.empty() || !IsCliCommand(arguments[0])) {
        request.error = "no command";
        return request;
    }
    request.command = arguments[0];
    std::set<std::string> given;  // the parts and the options with a value named so far
    // Ends at the first error, so a later word cannot replace its message.
    for (size_t i = 1; i < arguments.size() && request.error.empty(); ++i) {
        const std::string& a = arguments[i];
        // A card or a size given twice would quietly take the last one: a card meant to be
        // checked or written would not be.
        if ((a == "--card" || a == "--size") && !given.insert(a).second) {
            // On its first appearance the option is entered in `given`, the test fails, and one of
            // the branches below handles it.
            request.error = "option " + a + " given twice";
        } else if (a == "--json") {
            request.json = true;
        } else if (a == "--every-card" && request.command == "store") {
            // Options are tied to their command in these conditions, so "eject --wait" falls
            // through to the unknown argument at the end.
            request.everyCard = true;
        } else if (a == "--wait" && request.command == "store") {
            request.wait = true;
        } else if (a == "--yes" && request.command == "store") {
            request.yes = true;
        } else if (a == "--size" && request.command == "check") {
            std::string value = ValueOf(arguments, i, request);
            request.sizeMB = MegabytesOf(value);
            // A missing value also gives size 0, so the error is tested first to keep ValueOf's
            // message.
            if (request.error.empty() && request.sizeMB == 0)
                request.error = "option --size takes a whole number of MB above 0";
        } else if (a == "--card" && TakesCard(request.command)) {
            request.card = ValueOf(arguments, i, request);
        } else if (IsStorePart(a) && request.command == "store") {
            // The parts share `given` with --card and --size, but are entered here, once the
            // command is known to be store.
            if (!given.insert(a).second) {
                request.error = "option " + a + " given twice";
            } else if (a == "--slideshow") {
                // Takes each word up to the next option: "--slideshow a.jpg b.jpg --json" gives
                // two paths. An unchanged count means that none followed.
                size_t before = request.slideshow.size();
                while (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0)
                    // Full paths, as the pages' file dialogs give them: the play list names
                    // each slide's source.
                    request.slideshow.push_back(std::filesystem::absolute(arguments[++i]).string());
                if (request.slideshow.size() == before)
                    request.error = "option --slideshow needs a path";
            } else {
                // The choice below ends in `labels` for any name it does not test, so a part added
                // to IsStorePart needs its own case here, or its value would land in the labels.
                std::string value = ValueOf(arguments, i, request);
                (a == "--firmware"     ? request.firmware
                 : a == "--parameters" ? request.parameters
                                       : request.labels) = value;
            }
        } else {
            request.error = "unknown argument '" + a + "' for " + request.command;
        }
    }
    // Rules on combinations wait until the whole line is read, since options come in any order:
    // "store --wait --every-card" is as good as the reverse. Each rule tests for an earlier error
    // first, so the first one broken is the one told.
    if (request.error.empty() && request.everyCard && !request.card.empty())
        request.error = "store takes --card CARD or --every-card, not both";
    if (request.error.empty() && request.wait && !request.everyCard)
        request.error = "--wait goes with --every-card";
    if (request.error.empty() && request.yes && !request.everyCard)
        request.error = "--yes goes with --every-card";
    // Only store can set `everyCard`, so for the other commands that take a card this asks for
    // --card alone.
    if (request.error.empty() && TakesCard(request.command) && request.card.empty() &&
        !request.everyCard)
        request.error =
            request.command + (request.command == "store" ? " needs --card CARD or --every-card"
                                                          : " needs --card CARD");
    // Checked last, so a store command lacking both a card and a part is told of the card first.
    if (request.error.empty() && request.command == "store" && request.firmware.empty() &&
        request.parameters.empty() && request.slideshow.empty() && request.labels.empty())
        request.error =
            "store needs at least one of --firmware, --parameters, --slideshow, --labels";
    return request;
}

// Plain text that nothing compares with the parser: a change to the commands or options in
// ReadCliArguments has to be made here as well.
std::string CliUsageText() {
    return "Without a display, the card work of the pages:\n"
           "  ludrin cards [--json]            the card drives: letter, label, mount point or\n"
           "                                   \"not mounted\", write-protected\n"
           "  ludrin device --card CARD [--json]\n"
           "                                   the device data, as the Device page shows it\n"
           "  ludrin store --card CARD [--firmware PACKAGE] [--parameters FILE.par]\n"
           "               [--slideshow PATH...] [--labels FILE] [--json]\n"
           "                                   each part given, in this order, stored as its\n"
           "                                   page's button stores it; --slideshow takes a\n"
           "                                   folder holding a saved slideshow, or pictures\n"
           "  ludrin store --every-card [--wait] [--yes] [the parts as above] [--json]\n"
           "                                   the same set onto every card present at once\n"
           "                                   (with --wait also onto every card inserted\n"
           "                                   until Ctrl+C), each read back, ejected where\n"
           "                                   the disk service can, and recorded in\n"
           "                                   ~/.local/share/ludrin/cards.csv; one result\n"
           "                                   line a card; the exit code is the worst card's.\n"
           "                                   Only removable media count (under /media or\n"
           "                                   /run/media, never a volume of /etc/fstab, of\n"
           "                                   the system or of the program); name any other\n"
           "                                   with --card. It names the cards and asks\n"
           "                                   first on a terminal; --yes answers for a\n"
           "                                   script (without a terminal it is needed)\n"
           "  ludrin eject --card CARD [--json]\n"
           "                                   unmounts the card and powers its reader off\n"
           "  ludrin check --card CARD [--size MB] [--json]\n"
           "                                   checks the card's medium: fills its free room\n"
           "                                   with files of numbered blocks, reads them back\n"
           "                                   from the card and removes them; finds a card\n"
           "                                   that keeps less than it claims (counterfeit) or\n"
           "                                   loses data (failing), and measures its pace.\n"
           "                                   The card's files are not touched. --size checks\n"
           "                                   only that much of the free room (1 MB = 2^20\n"
           "                                   bytes): it cannot find a card whose loss starts\n"
           "                                   later. A 32 GB card at 20 MB/s takes about an\n"
           "                                   hour.\n"
           "CARD is a letter (\"E:\"), a mount point or a volume label; a card nobody mounted is\n"
           "mounted through the desktop's disk service. Messages go to standard error, one a\n"
           "line; --json writes one JSON object a line to standard output (progress, each\n"
           "message, each part's result). Ctrl+C stops at the next step, as Cancel does.\n"
           "Exit codes: 0 everything stored and read back (check: every byte kept); 1 a store\n"
           "failed; 2 the card did not keep what was written; 3 interrupted; 4 no such card,\n"
           "or write-protected; 5 the check found room that does not keep its data; 64 a\n"
           "usage error. With --every-card, messages and JSON events name their card.\n";
}
