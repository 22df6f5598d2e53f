#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "batch/card_record.h"
#include "batch/card_sink.h"
#include "batch/record_writer.h"
#include "check/card_check.h"
#include "stores/store_result.h"

class Drives;
struct PreparedSet;

// How a card's work ended, or that it still runs. Checked: checked only, and every byte kept;
// DataLost: its check found room that does not keep its data (and the set went not onto it).
enum class CardResult {
    Writing,
    Written,
    Checked,
    DataLost,
    Failed,
    NotKept,
    WriteProtected,
    Removed,
    Stopped
};

// What a batch does on each card: checks it (check/card_check.h), writes a set onto it, or
// both, the check first.
struct CardWork {
    const PreparedSet* set = nullptr;  // null: nothing is written
    bool check = false;
};

// One card of a batch, as the Cards page's table and the command line show it.
struct CardLine {
    std::string card;  // its drive, "E:"
    std::string reader, label, deviceCode;
    std::string step;  // the work under way
    size_t done = 0, total = 0;
    CardResult result = CardResult::Writing;
    std::string message;  // the first message that told of no success
    StoreOutcome outcome = STORE_OK;
    // The parts of the set stored and read back so far, in their order ("firmware",
    // "parameters", "slideshow", "labels").
    std::vector<std::string> storedParts;
    // The card's check, where the batch checks: its pace and losses along the room, and its
    // verdict ("Genuine: ...") once it ran through.
    std::vector<CheckStretch> stretches;
    std::string verdict;
    bool checkFoundLoss = false;  // the verdict is "Counterfeit or failing"
    bool setGoesOn = true;        // the batch writes a set (not only checks)
};

// Whether "Retry failed" writes the card again: its writing failed, was not kept, was stopped or
// met a write-protected card (whose lock switch may since have been slid back).
bool IsRetryable(const CardLine& line);

// "written and read back", "failed: <message>", "not kept: <message>", "write-protected",
// "removed", "stopped" ("stopped after firmware, parameters" when parts were stored before the
// stop), "writing"; the check's verdict for a card checked only, and "not written: " and the
// verdict for a card whose check found loss before the set would have gone on.
std::string ResultText(const CardLine& line);

// How many of the lines were written and read back, ended otherwise, or are being written.
struct CardCounts {
    unsigned written = 0, notWritten = 0, writing = 0;
    unsigned genuine = 0, dataLost = 0;  // of the cards checked; dataLost is in notWritten too
};
CardCounts CountResults(const std::vector<CardLine>& lines);

// Told on the batch's own thread as its cards come, move and end.
class CardBatchView {
public:
    virtual ~CardBatchView() = default;
    virtual void CardAdded(size_t index, const CardLine& line) = 0;
    virtual void CardChanged(size_t index, const CardLine& line) = 0;  // progress, a new step
    virtual void CardMessage(size_t index, const CardLine& line, const std::string& text) = 0;
    // A part of the set ("labels") ended on the card; the parts the card never began are not
    // told (its end tells why).
    virtual void CardPartEnded(size_t index, const CardLine& line, const PartEnd& end) {
        (void)index, (void)line, (void)end;
    }
    virtual void CardEnded(size_t index, const CardLine& line) = 0;
};

// A card away for longer than this was pulled: inserted again, it is a new card.
constexpr std::chrono::milliseconds kGoneAfter{1500};

// One set onto many cards at once, each card's whole life (mounted where nobody mounted it,
// written, read back, ejected where the disk service can) by a job on a thread of its own, so
// that a slow or failing card, or a slow disk service, never holds up the others or the thread
// that shows the lines. Driven from one thread (the window's, or the command line's), which calls
// Step often; the drives are only used there, and each job gets what it needs of them.
class CardBatch {
public:
    CardBatch(const CardWork& work, Drives& drives, CardBatchView& view,
              std::string recordPath = CardRecordPath());
    CardBatch(const PreparedSet& set, Drives& drives, CardBatchView& view,
              std::string recordPath = CardRecordPath())
        : CardBatch(CardWork{&set, false}, drives, view, std::move(recordPath)) {}
    ~CardBatch();  // StopAndWait: the view must outlive the batch, or be let go first
    // The view the batch tells from now on; null while none shows it (the Cards page away
    // between two visits, the batch at rest).
    void Attach(CardBatchView* view) { view_ = view; }
    CardBatch(const CardBatch&) = delete;
    CardBatch& operator=(const CardBatch&) = delete;

    // Starts a job for every card present that the batch has not taken yet (while it takes
    // cards) and ends the jobs that finished: the card ejected where the drives can, a line
    // appended to the record. A card that went away is forgotten: inserted again, it is a new card.
    void Step();
    // Takes no more cards, and asks every job to stop at its next step: each card keeps its old
    // or its new set whole.
    void Stop();
    // Stops and waits until every job has ended, each card recorded (the window closing).
    void StopAndWait();
    // Writes the cards again whose writing failed, was not kept or was stopped, when they are
    // still there; takes cards again.
    void RetryFailed();
    // From now on cards inserted are not taken (the command line without --wait, after its first
    // step).
    void TakeNoNewCards() { taking_ = false; }

    bool Busy() const;  // a job runs
    // A card's record line is still being appended, or its failure not told yet (Step tells it).
    bool Recording() const;
    const CardWork& work() const { return work_; }
    bool Taking() const { return taking_; }
    const std::vector<CardLine>& Lines() const { return lines_; }
    // The latest line of each card: a card pulled and inserted again got a new line, and only
    // the new one tells where the card stands.
    std::vector<CardLine> LatestLines() const;
    // The worst outcome of the cards that ended.
    StoreOutcome Worst() const;

private:
    struct Job;
    void Take(char letter, const std::string& key);
    void Launch(size_t index);
    void Finish(size_t index);
    void Record(size_t index);
    // Tells each card whose record line could not be appended why.
    void TellRecordFailures();

    CardWork work_;
    Drives& drives_;
    CardBatchView* view_;  // null while no page shows the batch
    std::unique_ptr<RecordWriter> record_;
    bool taking_ = true;
    std::vector<CardLine> lines_;
    std::vector<std::unique_ptr<Job>> jobs_;  // one per line
    struct Known {
        std::string key;  // what tells the card apart while it is present
        std::chrono::steady_clock::time_point seen;
    };
    std::vector<Known> known_;  // the cards present (or gone only a moment) that the batch took
};
