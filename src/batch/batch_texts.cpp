/*
 * Words what the user reads around a card batch: the question before it, the status line, and the
 * reason the page can't be left. Each text is chosen by whether the work has a check, a set to
 * write, or both; work without a set is a check only.
 */
#include "batch/batch_texts.h"

#include "check/card_check.h"
#include "check/check_text.h"
#include "platform/drives.h"
#include "platform/message_text.h"

std::string BatchQuestion(Drives& drives, const CardWork& work, bool inserted) {
    // Without the disk service every volume under /media and /mnt counts as a card: the user
    // sees which ones the set goes onto before anything is written. A check says how long it
    // takes, card by card, before it begins.
    std::string list;
    // Each entry starts with its own line break, so the list can follow straight after a question.
    // It stays empty when there are no card drives, and that picks the wording below.
    for (char letter : EveryCardLetters(drives)) {
        list += MessageText("\n%c:  %s", letter, drives.DescriptionOf(letter).c_str());
        if (drives.IsWriteProtected(letter)) {
            list += work.check ? "  (write-protected: not checked)" : "  (write-protected)";
            continue;
        }
        // Reasons and times concern the check alone; a batch that only writes lists just the drive
        // and its description.
        if (!work.check) continue;
        // A card the check refuses at once is named with why, never with a time it won't take.
        std::string refused = UncheckableReason(drives.RootOf(letter));
        if (!refused.empty()) {
            list += "  (not checked: " + refused + ")";
            continue;
        }
        // When the free room comes back as 0, the entry ends after the description, with no size
        // or time.
        uint64_t free = FreeRoomOf(drives.RootOf(letter));
        if (free > 0)
            list += "  (" + SizeText(free) + " free: about " + CheckDurationText(free) + ")";
    }
    std::string question;
    if (!work.check && !inserted)
        question =
            list.empty() ? "No card drive is there." : "Write the set onto these drives?" + list;
    else if (!work.check)
        question = list.empty()
                       ? "No card drive is there yet. Write the set onto every card inserted?"
                       : "Write the set onto these drives, and onto every card inserted?" + list;
    else if (!work.set)
        question = list.empty() ? "No card drive is there yet. Check every card inserted?"
                                : "Check these drives, and every card inserted?" + list;
    else
        question = (list.empty() ? std::string("No card drive is there yet. Check every card "
                                               "inserted")
                                 : std::string("Check these drives, and every card inserted")) +
                   ", then write the set onto each card that keeps its data?" + list;
    // The hour counts both passes: 32,000 MB at 20 MB/s is 1,600 seconds to fill and as long again
    // to read back, about 53 minutes.
    if (work.check)
        question +=
            "\n\nThe check fills each card's free room, reads it back and removes it again; the "
            "card's files are not touched. At a card's usual 20 MB/s a 32 GB card takes about "
            "an hour.";
    return question;
}

std::string BatchStatus(const CardCounts& counts, const CardWork& work, bool taking) {
    std::string text;
    if (!work.set) {
        // Cards that lost data are counted among those not written, so they are taken out to leave
        // the unchecked ones: 5 not written with 2 failing gives 3 not checked. This needs
        // dataLost never to exceed notWritten. The writing count stands for cards being checked
        // here.
        text = MessageText(
            "%u genuine, %u counterfeit or failing, %u not checked, %u being checked.",
            counts.genuine, counts.dataLost, counts.notWritten - counts.dataLost, counts.writing);
        if (taking) text += " Every card inserted is checked until Stop.";
        return text;
    }
    // Here the "not" figure keeps the failing cards in, so with a check such a card shows up both
    // in it and in the sentence added below.
    text = MessageText("%u written and read back, %u not, %u being written.", counts.written,
                       counts.notWritten, counts.writing);
    if (work.check)
        text += MessageText(" Checked: %u genuine, %u counterfeit or failing (not written).",
                            counts.genuine, counts.dataLost);
    if (taking) text += " Every card inserted is written until Stop.";
    return text;
}

std::string BatchBusyText(const CardWork& work) {
    // The set is tested first, because without one nothing is written whatever the check flag
    // says. The chosen word fills both places in the sentence.
    const char* what = !work.set ? "checked" : work.check ? "checked and written" : "written";
    return MessageText(
        "The cards are being %s, and every card inserted is %s too: press Stop and wait until "
        "every card's line shows its result.",
        what, what);
}
