#include "batch/card_batch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "batch/card_job.h"
#include "batch/card_set.h"
#include "batch/card_sink.h"
#include "platform/drive_snapshot.h"
#include "platform/drives.h"
#include "platform/message_text.h"
#include "platform/services.h"
#include "stores/store_result.h"

struct CardBatch::Job {
    std::string key;  // what tells the card apart while it is present
    std::unique_ptr<CardSink> sink;
    std::unique_ptr<DriveSnapshot> drives;
    std::thread thread;
    bool running = false;
};

namespace {

// The card's check: its result, and whether the work goes on (the check ran through and found
// no loss).
bool CheckFirst(const std::string& card, CardSink& sink, StoreResult& result) {
    CardCheckResult check =
        CheckCard(card, 0, sink, [&sink](const CardCheckState& state) { sink.CheckMoved(state); });
    sink.CheckEnded(check);
    result = check.store;
    if (check.Ran() && check.DataLost()) result.outcome = STORE_NOT_KEPT;
    return check.Ran() && !check.DataLost();
}

// A card's whole life on its job's thread: mounted where nobody mounted it, checked, written,
// and ejected where the drives can, so that a slow disk service holds up no other card and not
// the thread that shows the lines.
StoreResult CardLife(const CardWork& work, const std::string& card, DriveSnapshot& drives,
                     CardSink& sink, const Drives::Mounting& mount, const Drives::Ejecting& eject) {
    std::string root, error;
    if (!mount(root, error)) {
        StoreReport report(sink);
        report.Failed(
            MessageText("The card %s could not be mounted: %s", card.c_str(), error.c_str()));
        return report.Result();
    }
    drives.SetRoot(card[0], root);
    sink.SetDeviceCode(DeviceCodeOn(card));
    StoreResult result;
    if (work.check && !CheckFirst(card, sink, result)) return result;
    if (!work.set) return result;
    SetWritingEvents events;
    events.stopped = [&sink] { return sink.StopRequested(); };
    events.partEnded = [&sink](const char* part, const StoreResult& result) {
        sink.PartEnded(part, result);
    };
    result = WriteSetOnCard(*work.set, card, sink, events);
    if (result.Stored() && eject && !eject(error))
        sink.Show("The SD card could not be ejected:\n" + error);
    return result;
}

}  // namespace

namespace {

std::string Letter(char letter) { return std::string{letter, ':'}; }

// The same card while it stays in its reader: its letter, its volume and its reader. (Not its
// description: a card without a label is described by where it is mounted, which an eject
// changes.)
std::string KeyOf(Drives& drives, char letter) {
    return Letter(letter) + "\n" + drives.VolumeUuidOf(letter) + "\n" + drives.ReaderOf(letter);
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

bool Present(Drives& drives, char letter) {
    return (drives.ChoosableDriveMask() >> (letter - 'A')) & 1u;
}

CardResult ResultOf(StoreOutcome outcome) {
    switch (outcome) {
        case STORE_OK:
            return CardResult::Written;
        case STORE_NOT_KEPT:
            return CardResult::NotKept;
        case STORE_WRITE_PROTECTED:
            return CardResult::WriteProtected;
        case STORE_STOPPED:
            return CardResult::Stopped;
        default:
            return CardResult::Failed;
    }
}

}  // namespace

bool IsRetryable(const CardLine& line) {
    return line.result == CardResult::Failed || line.result == CardResult::NotKept ||
           line.result == CardResult::Stopped || line.result == CardResult::WriteProtected;
}

namespace {

// A failure after some parts went onto the card: it names them, and the failed part's own
// "nothing was changed" (true of that part, not of the card) is left out.
std::string AfterParts(const char* how, const CardLine& line) {
    if (line.storedParts.empty()) return std::string(how) + ": " + line.message;
    std::string message = line.message;
    for (const char* unchanged : {" Nothing on the SD card was changed.", " Nothing was changed.",
                                  "\nNothing on the SD card was changed."}) {
        size_t at = message.find(unchanged);
        if (at != std::string::npos) message.erase(at, std::strlen(unchanged));
    }
    return std::string(how) + " after " + Joined(line.storedParts) + ": " + message;
}

}  // namespace

std::string ResultText(const CardLine& line) {
    switch (line.result) {
        case CardResult::Writing:
            return "writing";
        case CardResult::Written:
            return "written and read back";
        case CardResult::Checked:
            return line.verdict;
        case CardResult::DataLost:
            return line.setGoesOn ? "not written: " + line.verdict : line.verdict;
        case CardResult::Failed:
            return AfterParts("failed", line);
        case CardResult::NotKept:
            return AfterParts("not kept", line);
        case CardResult::WriteProtected:
            return "write-protected";
        case CardResult::Removed:
            return "removed";
        case CardResult::Stopped:
            return line.storedParts.empty() ? "stopped"
                                            : "stopped after " + Joined(line.storedParts);
    }
    return "";
}

CardCounts CountResults(const std::vector<CardLine>& lines) {
    CardCounts counts;
    for (const CardLine& line : lines) {
        if (line.result == CardResult::Written)
            ++counts.written;
        else if (line.result == CardResult::Writing)
            ++counts.writing;
        else if (line.result != CardResult::Checked)
            ++counts.notWritten;
        if (line.result == CardResult::DataLost) ++counts.dataLost;
        // A card checked and written, or checked only, that kept every byte.
        if (!line.verdict.empty() && !line.checkFoundLoss && line.result != CardResult::Writing)
            ++counts.genuine;
    }
    return counts;
}

CardBatch::CardBatch(const CardWork& work, Drives& drives, CardBatchView& view,
                     std::string recordPath)
    : work_(work),
      drives_(drives),
      view_(&view),
      record_(std::make_unique<RecordWriter>(std::move(recordPath))) {}

CardBatch::~CardBatch() { StopAndWait(); }

void CardBatch::StopAndWait() {
    Stop();
    while (Busy() || Recording()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Step();
    }
}

void CardBatch::Step() {
    TellRecordFailures();
    for (size_t i = 0; i < jobs_.size(); ++i) {
        Job& job = *jobs_[i];
        if (!job.running) continue;
        CardSink::Reading reading = job.sink->Read();
        CardLine& line = lines_[i];
        bool moved = line.step != reading.step || line.done != reading.done ||
                     line.total != reading.total || line.deviceCode != reading.deviceCode;
        line.step = reading.step;
        line.done = reading.done;
        line.total = reading.total;
        line.deviceCode = reading.deviceCode;
        line.storedParts = reading.storedParts;
        moved |= !reading.stretches.empty();  // a check under way: its chart moves
        line.stretches = reading.stretches;
        line.verdict = reading.verdict;
        line.checkFoundLoss = reading.dataLost;
        if (moved && view_) view_->CardChanged(i, line);
        for (const std::string& text : reading.messages)
            if (view_) view_->CardMessage(i, line, text);
        for (const PartEnd& end : reading.partsEnded)
            if (view_) view_->CardPartEnded(i, line, end);
        if (reading.finished) {
            line.message = reading.firstFailure;
            line.outcome = reading.outcome;
            Finish(i);
        }
    }
    // Cards gone for a while are forgotten (an eject makes a card vanish from the disk service
    // for a moment, which is no pulling); cards that came are taken.
    auto now = std::chrono::steady_clock::now();
    for (Known& card : known_) {
        char letter = card.key[0];
        if (Present(drives_, letter) && KeyOf(drives_, letter) == card.key) card.seen = now;
    }
    known_.erase(std::remove_if(known_.begin(), known_.end(),
                                [&](const Known& card) { return now - card.seen > kGoneAfter; }),
                 known_.end());
    if (!taking_) return;
    for (char letter : EveryCardLetters(drives_)) {
        std::string key = KeyOf(drives_, letter);
        bool known = std::any_of(known_.begin(), known_.end(),
                                 [&](const Known& card) { return card.key == key; });
        if (!known) Take(letter, key);
    }
}

void CardBatch::Take(char letter, const std::string& key) {
    known_.push_back({key, std::chrono::steady_clock::now()});
    CardLine line;
    line.card = Letter(letter);
    line.setGoesOn = work_.set != nullptr;
    line.reader = drives_.ReaderOf(letter);
    line.label = LabelOf(drives_.DescriptionOf(letter));
    lines_.push_back(line);
    jobs_.push_back(std::make_unique<Job>());
    jobs_.back()->key = key;
    size_t index = lines_.size() - 1;
    if (view_) view_->CardAdded(index, lines_[index]);
    Launch(index);
}

void CardBatch::Launch(size_t index) {
    Job& job = *jobs_[index];
    CardLine& line = lines_[index];
    line.result = CardResult::Writing;
    line.message.clear();
    line.outcome = STORE_OK;
    line.step.clear();
    line.storedParts.clear();
    line.stretches.clear();
    line.verdict.clear();
    line.checkFoundLoss = false;
    line.done = line.total = 0;
    job.sink = std::make_unique<CardSink>();
    job.drives = std::make_unique<DriveSnapshot>(drives_);
    job.running = true;
    CardSink* sink = job.sink.get();
    DriveSnapshot* drives = job.drives.get();
    CardWork work = work_;
    std::string card = line.card;
    Drives::Mounting mount = drives_.MountingOf(card[0]);
    Drives::Ejecting eject = drives_.EjectingOf(card[0]);
    job.thread = std::thread([sink, drives, work, card, mount, eject] {
        ThreadSeams seams(drives, sink);
        sink->Finish(CardLife(work, card, *drives, *sink, mount, eject));
    });
}

void CardBatch::Finish(size_t index) {
    Job& job = *jobs_[index];
    job.thread.join();
    job.running = false;
    CardLine& line = lines_[index];
    char letter = line.card[0];
    bool gone = !Present(drives_, letter) || KeyOf(drives_, letter) != job.key;
    // A card pulled in the middle of its check loses what it had not taken: no verdict on it.
    bool dataLost = line.checkFoundLoss;
    line.result = gone && (line.outcome != STORE_OK || dataLost) ? CardResult::Removed
                                                                 : ResultOf(line.outcome);
    // A check that found loss ends the card's work with the verdict; a card checked only and
    // found whole is checked, not written.
    if (dataLost && !gone) line.result = CardResult::DataLost;
    if (line.result == CardResult::Written && !work_.set) line.result = CardResult::Checked;
    if (view_) view_->CardEnded(index, line);
    Record(index);
}

void CardBatch::Record(size_t index) {
    const CardLine& line = lines_[index];
    CardRecordLine record;
    record.time = RecordTimeNow();
    record.volumeUuid = drives_.VolumeUuidOf(line.card[0]);
    record.label = line.label;
    record.deviceCode = line.deviceCode;
    if (work_.set) {
        record.firmware = work_.set->firmwareText;
        record.parameters = work_.set->parametersText;
        record.slideshow = work_.set->slideshowText;
        record.labels = work_.set->labelsText;
    }
    record.result = ResultText(line);
    // A card only checked has its verdict in the check's column, and in the result's its short
    // form, as the status line counts it.
    if (line.result == CardResult::Checked) record.result = "genuine";
    if (line.result == CardResult::DataLost && !work_.set) record.result = "counterfeit or failing";
    // A card taken out during its check has no verdict, whatever its reads said.
    record.check = line.result == CardResult::Removed ? "" : line.verdict;
    record_->Append(index, record);
}

void CardBatch::TellRecordFailures() {
    for (const auto& [index, error] : record_->Failures())
        if (view_ && index < lines_.size())
            view_->CardMessage(index, lines_[index],
                               MessageText("The record '%s' could not be written: %s",
                                           record_->Path().c_str(), error.c_str()));
}

void CardBatch::Stop() {
    taking_ = false;
    for (auto& job : jobs_)
        if (job->running) job->sink->RequestStop();
}

void CardBatch::RetryFailed() {
    taking_ = true;
    for (size_t i = 0; i < lines_.size(); ++i) {
        CardLine& line = lines_[i];
        char letter = line.card[0];
        if (!IsRetryable(line) || jobs_[i]->running || !Present(drives_, letter) ||
            KeyOf(drives_, letter) != jobs_[i]->key)
            continue;
        Launch(i);
        if (view_) view_->CardChanged(i, line);
    }
}

std::vector<CardLine> CardBatch::LatestLines() const {
    std::vector<CardLine> latest;
    for (size_t i = 0; i < lines_.size(); ++i) {
        bool newerLine = std::any_of(jobs_.begin() + static_cast<long>(i) + 1, jobs_.end(),
                                     [&](const auto& job) { return job->key == jobs_[i]->key; });
        if (!newerLine) latest.push_back(lines_[i]);
    }
    return latest;
}

bool CardBatch::Busy() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const auto& job) { return job->running; });
}

bool CardBatch::Recording() const { return record_->Pending(); }

StoreOutcome CardBatch::Worst() const {
    StoreOutcome worst = STORE_OK;
    for (const CardLine& line : lines_)
        if (line.result != CardResult::Writing) worst = Worse(worst, line.outcome);
    return worst;
}
