// What a store tells: each event of the engine in its words and with its outcome, kept as data
// in the result; a failure met again after falling back said once.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cardstore/store_event.h"
#include "stores/store_result.h"
#include "stores/store_texts.h"
#include "support/scripted_prompt.h"

namespace {

// Messages are matched by count and not just by text. The two failures before BeginFallback are
// both shown, and each of them excuses one repeat afterwards; the third repeat has nothing left to
// match and is shown, which makes three texts from five calls.
TEST(Telling, AMessageToldTwiceIsShownTwiceUnlessMetAgainAfterFallingBack) {
    ScriptedPrompt prompt;
    StoreReport report(prompt);
    report.Failed("File 'a' could not be written");
    report.Failed("File 'a' could not be written");
    report.BeginFallback();
    report.Failed("File 'a' could not be written");  // met again in place: said already
    report.Failed("File 'a' could not be written");  // the second of the two: said already
    report.Failed("File 'a' could not be written");  // a new failure
    EXPECT_EQ(prompt.texts, std::vector<std::string>(3, "File 'a' could not be written"));
    EXPECT_EQ(report.Result().outcome, STORE_FAILED);
}

// An event with the outcome and the exact text that a report must make of it.
struct EventCase {
    StoreEvent event;
    StoreOutcome outcome;
    std::string text;
};

TEST(Telling, EachEventIsToldInItsWordsAndKeptAsItHappened) {
    // Up to two files are named in these texts, while the four-file case gives only their number.
    // That case is built by hand because its last field is false: its text then leaves out that
    // nothing on the card was changed, which the EventOf case of the same kind does say. The error
    // number shows up in the words only for NotReadBack, where EIO reads as "Input/output error";
    // ENOSPC leaves the general write message as it is.
    const std::vector<EventCase> cases = {
        {EventOf(StoreEventKind::WriteProtected, {}, EROFS), STORE_WRITE_PROTECTED,
         "The SD card is write-protected: nothing was written. Slide its lock switch to unlock "
         "it."},
        {EventOf(StoreEventKind::LinkLeavesCard, {"E:\\pictures"}), STORE_FAILED,
         "'E:\\pictures' on the SD card is a link that leads out of the card. Nothing was "
         "written."},
        {EventOf(StoreEventKind::LockWaitStopped), STORE_STOPPED,
         "Cancelled: nothing on the SD card was changed"},
        {EventOf(StoreEventKind::NotKept, {"E:\\labels.dat"}), STORE_NOT_KEPT,
         "The SD card did not keep what was written ('E:\\labels.dat'): it gave other bytes "
         "back.\nNothing on the SD card was changed. The card may be failing."},
        {{StoreEventKind::NotKept, {"E:\\a", "E:\\b", "E:\\c", "E:\\d"}, 0, false},
         STORE_NOT_KEPT,
         "The SD card did not keep what was written (4 files): it gave other bytes back.\nThe "
         "SD card may be failing; store onto it again or use another card."},
        {EventOf(StoreEventKind::NotReadBack, {"E:\\a", "E:\\b"}, EIO), STORE_FAILED,
         "What was written to the SD card could not be read back ('E:\\a', 'E:\\b'): "
         "Input/output error.\nNothing on the SD card was changed. Store onto it again."},
        {EventOf(StoreEventKind::LostInSwitch, {"E:\\pictures\\pict0000.bmp"}), STORE_NOT_KEPT,
         "The SD card lost files when their folder was put in place "
         "('E:\\pictures\\pict0000.bmp'): they are not at their names.\nThe SD card may be "
         "failing; store onto it again or use another card."},
        {EventOf(StoreEventKind::WriteFailed, {}, ENOSPC), STORE_FAILED,
         "Could not write to SD card!"},
    };
    // A new prompt and report for every case keep the texts and events of one out of the next.
    for (const EventCase& c : cases) {
        ScriptedPrompt prompt;
        StoreReport report(prompt);
        report.Tell(c.event);
        StoreResult result = report.Result();
        EXPECT_EQ(prompt.texts, std::vector<std::string>{c.text}) << KindName(c.event.kind);
        EXPECT_EQ(result.outcome, c.outcome) << KindName(c.event.kind);
        // Has to be an ASSERT, since the lines after it index the first event.
        ASSERT_EQ(result.events.size(), 1u);
        EXPECT_EQ(result.events[0].kind, c.event.kind);
        EXPECT_EQ(result.events[0].files, c.event.files);
    }
}

// EROFS turns a failed write into the write-protected event, so the user reads about the lock
// switch; another error such as EIO stays a write failure and keeps its number.
TEST(Telling, AWriteThatFailedReadOnlyIsAWriteProtectedCard) {
    EXPECT_EQ(WriteFailureEvent(EROFS).kind, StoreEventKind::WriteProtected);
    EXPECT_EQ(WriteFailureEvent(EIO).kind, StoreEventKind::WriteFailed);
    EXPECT_EQ(WriteFailureEvent(EIO).error, EIO);
}

// Closing only stores the event and the line that goes with it. Nothing reaches the prompt until
// Result() is called, which joins the two with a line break into one message.
TEST(Telling, AClosingEventIsShownWhenTheResultIsTakenWithTheStoresOwnLine) {
    ScriptedPrompt prompt;
    StoreReport report(prompt);
    report.Closing(EventOf(StoreEventKind::WriteFailed, {}, EIO),
                   "The card holds no slideshow now.");
    EXPECT_TRUE(prompt.texts.empty());
    StoreResult result = report.Result();
    EXPECT_EQ(prompt.texts, std::vector<std::string>{
                                "Could not write to SD card!\nThe card holds no slideshow now."});
    // The first failure is the whole joined message, including the store's own line.
    EXPECT_EQ(result.firstFailure, prompt.texts[0]);
    EXPECT_EQ(result.events.size(), 1u);
}

}  // namespace
