/*
 * Measures what a card keeps by filling its free room with numbered blocks, reading them back and
 * deleting the files. CheckCard turns away cards it cannot judge, then drives one CheckRun: Write,
 * then Read if the writing was neither stopped nor failed, then RemoveFiles in either case. Write
 * leaves the file list and the written total, from which Read takes its offsets, block numbers and
 * bounds. Both phases fill the same hundredths of the result and report through Moved, whose false
 * answer stops the run. Paced sizes the next request by the speed of the last one.
 */
#include "check/card_check.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include "cardstore/card_lock.h"
#include "cardstore/card_session.h"
#include "cardstore/file_calls.h"
#include "cardstore/read_back.h"
#include "check/check_blocks.h"
#include "check/check_text.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "stores/begin_store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kSlowestStretch = 64ULL << 20;
constexpr uint64_t kLeastRoom = 1ULL << 20;  // less says nothing about the card
// Writing fills the first half of the progress bar, reading the rest.
constexpr size_t kProgressUnits = 1000;

// Memory from posix_memalign goes back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

// Aligned to 4096 bytes because O_DIRECT needs aligned memory. Null when memory runs out, which
// Write tests before its first request.
Buffer AlignedBuffer() {
    void* raw = nullptr;
    if (::posix_memalign(&raw, 4096, kCheckChunk) != 0) return nullptr;
    return Buffer(static_cast<unsigned char*>(raw));
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct CheckFile {
    std::string path;
    uint64_t first = 0;  // its first byte in the room checked
    uint64_t bytes = 0;  // whole blocks written into it
};

// One run of the check on one card.
class CheckRun {
public:
    // `root` must end in "/": file names are appended to it as they are, and RemoveFiles cuts its
    // last character. `planned` must be a whole number of blocks.
    CheckRun(const CardSession& session, const std::string& root, uint64_t planned,
             CardCheckResult& result, StoreReport& report, const CheckMoved& moved)
        : session_(session),
          root_(root),
          planned_(planned),
          result_(result),
          report_(report),
          moved_(moved),
          key_(NewCheckKey()),
          progress_("Checking the SD card...", kProgressUnits) {
        // Spread indexes the hundredths without a check, so all of them must exist before the
        // first chunk.
        result_.stretches.assign(kCheckStretches, CheckStretch{});
    }

    // False when stopped; a failure that ends the check early is told and leaves `failed_`.
    bool Write();
    // False when stopped, as with Write. Must follow Write, since it goes through `files_` and
    // judges block numbers against `written_`.
    bool Read();
    void RemoveFiles();
    bool failed() const { return failed_; }
    bool ioErrors() const { return ioErrors_; }
    uint64_t written() const { return written_; }

private:
    // Spreads what a chunk at `at` found over the hundredths of the room it covers: `add` is
    // called for each with the chunk's share in it.
    void Spread(uint64_t at, uint64_t bytes,
                const std::function<void(CheckStretch&, double share)>& add);
    void NoteSlowest(uint64_t at, uint64_t bytes, double seconds);
    bool Moved(const char* phase, uint64_t done, uint64_t total, double elapsed);
    bool WriteFile(const CheckFile& file);
    bool ReadFile(const CheckFile& file);
    void Fail(const std::string& text);

    // The session, the result and the report are held by reference and must outlive the run.
    const CardSession& session_;
    std::string root_;
    uint64_t planned_;
    CardCheckResult& result_;
    StoreReport& report_;
    CheckMoved moved_;
    uint64_t key_;
    ProgressScope progress_;
    // `buffer_` holds the chunk going out or coming in, `expected_` the same blocks computed anew.
    // Each has room for kCheckChunk bytes, so `chunk_` may not grow past that.
    Buffer buffer_ = AlignedBuffer(), expected_ = AlignedBuffer();
    std::vector<CheckFile> files_;
    uint64_t written_ = 0, read_ = 0;
    double writeSeconds_ = 0, readSeconds_ = 0;
    // `full_` ends the writing but lets the reading follow; `failed_` skips the reading.
    bool full_ = false, failed_ = false, readErrorTold_ = false;
    bool ioErrors_ = false;  // a write or read the card refused
    // The bytes of the next request: about a quarter of a second of the card's pace, so that a
    // stop is heard soon also on a slow card, and a fast one gets requests it serves at speed.
    size_t chunk_ = 1 << 20;
    void Paced(size_t bytes, double seconds);
    std::deque<std::pair<uint64_t, double>> window_;  // the last 64 MB written: bytes, seconds
    // `windowAt_` is where the oldest chunk in the window began.
    uint64_t windowBytes_ = 0, windowAt_ = 0;
    double windowSeconds_ = 0;
};

void CheckRun::Paced(size_t bytes, double seconds) {
    constexpr size_t kLeast = 256 << 10, kStep = 64 << 10;
    if (bytes == 0 || seconds <= 0) return;
    double quarter = bytes / seconds / 4;
    // Compared as a double before the cast, since converting a value too large for size_t is
    // undefined.
    size_t size = quarter >= kCheckChunk ? kCheckChunk : static_cast<size_t>(quarter);
    // Steps of 64 kB keep a request a whole number of blocks, as block numbering and O_DIRECT
    // need. At 10 MB/s a quarter of a second is 2,621,440 bytes, exactly 40 steps; a very slow
    // card still gets 256 kB.
    chunk_ = std::max(kLeast, size - size % kStep);
}

void CheckRun::Fail(const std::string& text) {
    failed_ = true;
    report_.Failed(text);
}

void CheckRun::Spread(uint64_t at, uint64_t bytes,
                      const std::function<void(CheckStretch&, double share)>& add) {
    if (planned_ == 0 || bytes == 0) return;
    uint64_t end = at + bytes;
    while (at < end) {
        // With 1,000 bytes planned, each hundredth covers 10. A chunk of 20 bytes at 5 then gives
        // 5 bytes to the first, 10 to the second and 5 to the third: shares of 0.25, 0.5 and 0.25.
        int index = static_cast<int>(
            std::min<uint64_t>(at * kCheckStretches / planned_, kCheckStretches - 1));
        uint64_t stretchEnd = (static_cast<uint64_t>(index) + 1) * planned_ / kCheckStretches;
        // Rounding can put the end of a hundredth at `at` itself: with 150 planned and `at` 1, the
        // index is 0 and the end 150 / 100 = 1. Taking at least one byte keeps the loop moving.
        uint64_t part = std::min(end, std::max(stretchEnd, at + 1)) - at;
        if (index == kCheckStretches - 1) part = end - at;
        add(result_.stretches[index], static_cast<double>(part) / static_cast<double>(bytes));
        at += part;
    }
}

// Slides a window over the chunks written and keeps the lowest pace seen in it. Call it in the
// order of writing, since `windowAt_` moves on by the sizes of the chunks dropped.
void CheckRun::NoteSlowest(uint64_t at, uint64_t bytes, double seconds) {
    if (window_.empty()) windowAt_ = at;
    window_.emplace_back(bytes, seconds);
    windowBytes_ += bytes;
    windowSeconds_ += seconds;
    // The oldest chunk goes only while the others still make up 64 MB. With chunks of 4 MB, the
    // 17th is the first to push one out.
    while (window_.size() > 1 && windowBytes_ - window_.front().first >= kSlowestStretch) {
        windowBytes_ -= window_.front().first;
        windowSeconds_ -= window_.front().second;
        windowAt_ += window_.front().first;
        window_.pop_front();
    }
    // A window below 64 MB counts only when it reaches the end of the planned room, so a small
    // check still gets a figure while a short dip at the start of a large one does not.
    bool whole = windowBytes_ >= kSlowestStretch || at + bytes >= planned_;
    if (!whole || windowSeconds_ <= 0) return;
    double pace = windowBytes_ / windowSeconds_;
    // A pace of 0 means that no window has been counted yet.
    if (result_.slowestBytesPerSecond == 0 || pace < result_.slowestBytesPerSecond) {
        result_.slowestBytesPerSecond = pace;
        result_.slowestAt = windowAt_;
    }
}

bool CheckRun::Moved(const char* phase, uint64_t done, uint64_t total, double elapsed) {
    bool writing = std::strcmp(phase, "writing") == 0;
    // Half of the writing done gives 250 of the 1,000 units, half of the reading 750.
    size_t units = total == 0 ? 0 : static_cast<size_t>(done * (kProgressUnits / 2) / total);
    progress_.Phase(phase);
    bool goOn = progress_.Advance(writing ? units : kProgressUnits / 2 + units);
    if (moved_) {
        CardCheckState state;
        state.phase = phase;
        state.done = done;
        state.total = total;
        state.bytesPerSecond = elapsed > 0 ? done / elapsed : 0;
        // While writing, the whole reading still lies ahead: with 10 GB of 30 GB written at 10
        // MB/s, 20 GB to write and 30 GB to read make 5,120 seconds.
        if (state.bytesPerSecond > 0)
            // Reading back is taken to go at the writing's pace: most cards read faster.
            state.secondsLeft = (total - done) / state.bytesPerSecond +
                                (writing ? total / state.bytesPerSecond : 0);
        state.stretches = result_.stretches;
        moved_(state);
    }
    return goOn;
}

// Fills one file after another until the planned room is written, the card is full or a failure
// ends it. Returns true after a failure too, so the caller must also ask failed().
bool CheckRun::Write() {
    if (!buffer_ || !expected_) {
        Fail("The card check could not begin: not enough memory.");
        return true;
    }
    Moved("writing", 0, planned_, 0);
    for (unsigned number = 1; written_ < planned_ && !full_ && !failed_; ++number) {
        CheckFile file;
        file.path = root_ + MessageText(".ludrin-check-%04u.tmp", number);
        // Block numbers run on from file to file, so that a block from one file turning up in
        // another is recognised on reading.
        file.first = written_;
        if (!WriteFile(file)) return false;
    }
    return true;
}

bool CheckRun::WriteFile(const CheckFile& file) {
    const FileCalls& calls = session_.Calls();
    // O_EXCL refuses a name that exists already, so the check writes to, and later removes, only
    // files it created itself.
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    // Past the page cache where the file system allows it, so that the pace is the card's.
    int fd = session_.Open(file.path, flags | O_DIRECT, 0644);
    if (fd < 0 && errno == EINVAL) fd = session_.Open(file.path, flags, 0644);
    if (fd < 0) {
        // No room for another file is an ordinary end of the writing: what was written so far is
        // still read back.
        if (errno == ENOSPC)
            full_ = true;
        else
            Fail(MessageText("The card check could not write to the SD card: %s",
                             std::strerror(errno)));
        return true;
    }
    // Listed before its first write, so that RemoveFiles finds it however the writing ends. `kept`
    // stays valid because `files_` does not grow again within this call.
    files_.push_back(file);
    CheckFile& kept = files_.back();
    bool goOn = true;
    while (kept.bytes < kCheckFileBytes && written_ < planned_ && goOn) {
        // All three bounds are multiples of the block size, so a request does not end inside a
        // block.
        size_t size = static_cast<size_t>(
            std::min<uint64_t>({chunk_, planned_ - written_, kCheckFileBytes - kept.bytes}));
        FillCheckBlocks(buffer_.get(), size / kCheckBlock, key_, written_ / kCheckBlock);
        // The clock starts after the blocks are computed and runs through the flush below, so the
        // pace includes the wait for the card but not the computing.
        auto start = Clock::now();
        size_t done = 0;
        int error = 0;
        while (done < size) {
            ssize_t n = calls.write(fd, buffer_.get() + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write that takes nothing counts as no room left; without this the loop could
                // turn for ever.
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // Written through to the card before it counts, also where the file system took the
        // write into its cache after all.
        ::sync_file_range(
            fd, static_cast<off_t>(kept.bytes), static_cast<off_t>(done),
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        double seconds = Since(start);
        Paced(done, seconds);
        // Only whole blocks count: 10,000 bytes taken give 8,192. A remainder comes only with an
        // error, which ends the writing, so later blocks do not shift against their numbers.
        uint64_t whole = done - done % kCheckBlock;
        Spread(written_, whole, [&](CheckStretch& s, double share) {
            s.writeBytes += static_cast<uint64_t>(std::llround(whole * share));
            s.writeSeconds += seconds * share;
        });
        NoteSlowest(written_, whole, seconds);
        writeSeconds_ += seconds;
        kept.bytes += whole;
        written_ += whole;
        // A full file system adds nothing to `lost`, unlike the refused write below.
        if (error == ENOSPC) {
            full_ = true;
        } else if (error != 0) {
            ioErrors_ = true;
            // The card refuses to take more: what it did not take is lost room.
            report_.Tell(STORE_OK, MessageText("The SD card refused a write at %s: %s",
                                               SizeText(written_).c_str(), std::strerror(error)));
            result_.lost += planned_ - written_;
            // Ends the writing but not the check: the blocks the card did take are still read
            // back.
            full_ = true;
        }
        if (full_) break;
        goOn = Moved("writing", written_, planned_, writeSeconds_);
    }
    int synced = calls.fdatasync(fd);
    calls.close(fd);
    if (synced != 0 && !full_ && goOn)
        Fail(
            MessageText("The card check could not write to the SD card: %s", std::strerror(errno)));
    return goOn;
}

bool CheckRun::Read() {
    Moved("reading back", 0, written_, 0);
    for (const CheckFile& file : files_)
        if (!ReadFile(file)) return false;
    // Set only once every file has been read, so a check stopped earlier leaves both paces at 0.
    result_.writeBytesPerSecond = writeSeconds_ > 0 ? written_ / writeSeconds_ : 0;
    result_.readBytesPerSecond = readSeconds_ > 0 ? read_ / readSeconds_ : 0;
    return true;
}

bool CheckRun::ReadFile(const CheckFile& file) {
    const FileCalls& calls = session_.Calls();
    bool direct = true;
    int fd = OpenPastTheCache(session_, file.path, direct);
    // A file that cannot be opened does not end the check: the loop below then makes no reads and
    // counts the file as lost, chunk by chunk.
    int openError = fd < 0 ? errno : 0;
    uint64_t offset = 0;
    while (offset < file.bytes) {
        size_t size = static_cast<size_t>(std::min<uint64_t>(chunk_, file.bytes - offset));
        uint64_t at = file.first + offset, first = at / kCheckBlock;
        size_t done = 0;
        int error = openError;
        auto start = Clock::now();
        while (fd >= 0 && done < size) {
            ssize_t n =
                ::pread(fd, buffer_.get() + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EINVAL && direct) {
                // The file system took O_DIRECT at the open but refuses its reads.
                calls.close(fd);
                direct = false;
                fd = OpenPastTheCache(session_, file.path, direct);
                error = openError = fd < 0 ? errno : 0;
                continue;
            }
            if (n <= 0) {
                // The file ending before its recorded size means that written data is missing, so
                // it is treated as a read error.
                error = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<size_t>(n);
        }
        double seconds = Since(start);
        Paced(done, seconds);
        // The last, partly read block cannot be judged, so it joins the unread bytes.
        size_t whole = done - done % kCheckBlock;
        FillCheckBlocks(expected_.get(), whole / kCheckBlock, key_, first);
        BlockCounts counts =
            ClassifyCheckBlocks(buffer_.get(), expected_.get(), whole / kCheckBlock, key_, first,
                                written_ / kCheckBlock);
        // When 1 MB is asked for and the read fails after 10,000 bytes, two blocks are judged and
        // 1,040,384 bytes count as lost.
        uint64_t unread = size - whole;  // a read error loses the rest of the chunk
        ioErrors_ |= error != 0 && unread > 0;
        if (error != 0 && unread > 0 && !readErrorTold_) {
            readErrorTold_ = true;
            report_.Tell(STORE_OK, MessageText("The SD card could not be read at %s: %s",
                                               SizeText(at + whole).c_str(), std::strerror(error)));
        }
        // Each byte of the request goes into exactly one of the three sums: good, lost or
        // overwritten.
        uint64_t lost = counts.lost * kCheckBlock + unread;
        uint64_t overwritten = counts.overwritten * kCheckBlock;
        result_.good += counts.kept * kCheckBlock;
        result_.lost += lost;
        result_.overwritten += overwritten;
        Spread(at, size, [&](CheckStretch& s, double share) {
            s.readBytes += static_cast<uint64_t>(std::llround(size * share));
            s.readSeconds += seconds * share;
            // A loss anywhere in the chunk marks every hundredth it covers.
            s.lost += static_cast<uint64_t>(std::ceil(lost * share));
            s.overwritten += static_cast<uint64_t>(std::ceil(overwritten * share));
        });
        readSeconds_ += seconds;
        read_ += size;
        // Moves on by the full request even after an error, so that one bad spot does not end the
        // reading.
        offset += size;
        if (!Moved("reading back", read_, written_, readSeconds_)) {
            if (fd >= 0) calls.close(fd);
            return false;
        }
    }
    if (fd >= 0) calls.close(fd);
    return true;
}

void CheckRun::RemoveFiles() {
    for (const CheckFile& file : files_) session_.Unlink(file.path);
    if (!files_.empty()) SyncDirectory(session_, root_.substr(0, root_.size() - 1));
}

// True where the card's file system is served by a program through FUSE (ntfs-3g, exfat-fuse):
// such a program reads the card through the computer's block cache, so what comes back may be
// what was just written, from memory, whatever the card kept.
bool ServedThroughFuse(const std::string& root) {
    constexpr long kFuseMagic = 0x65735546;
    struct statfs fs {};
    // False also when statfs fails; CheckCard then asks for the room, and a failure there is
    // reported.
    return ::statfs(root.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kFuseMagic;
}

// The card's free room and its whole size, in bytes.
bool RoomOf(const std::string& root, uint64_t& free, uint64_t& size) {
    struct statvfs fs {};
    if (::statvfs(root.c_str(), &fs) != 0) return false;
    // Blocks reserved for the superuser are not in f_bavail, so they are not planned for. The cast
    // comes before the product, which could overflow a narrower type.
    free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    size = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
    return true;
}

}  // namespace

uint64_t FreeRoomOf(const std::string& nativeRoot) {
    uint64_t free = 0, size = 0;
    // A failure also gives 0, so UncheckableReason describes a volume it cannot measure as having
    // less than 1 MB free.
    return RoomOf(nativeRoot, free, size) ? free : 0;
}

std::string UncheckableReason(const std::string& nativeRoot) {
    if (ServedThroughFuse(nativeRoot)) return "its file system is run by a helper program (FUSE)";
    if (FreeRoomOf(nativeRoot) < kLeastRoom) return "less than 1 MB free";
    return "";
}

CardCheckResult CheckCard(const std::string& card, uint64_t limit, Prompt& prompt,
                          const CheckMoved& moved) {
    CardCheckResult result;
    StoreReport report(prompt);
    auto session = BeginStore(card + "\\", report);
    if (!session) {
        result.store = report.Result();
        return result;
    }
    const CardPlace& place = session->Place();
    std::string root = place.root;
    if (root.empty()) {
        report.Tell(STORE_NO_CARD, MessageText("No card drive '%s'", card.c_str()));
        result.store = report.Result();
        return result;
    }
    if (root.back() != '/') root += '/';
    if (ServedThroughFuse(root)) {
        report.Failed(
            "The SD card's file system is run by a helper program (FUSE, such as ntfs-3g or "
            "exfat-fuse), which may read back from the computer's memory what the card never "
            "kept: the check cannot tell what the card holds. Mount the card with the system's "
            "own driver (FAT32 or exFAT), then check it.");
        result.store = report.Result();
        return result;
    }
    uint64_t free = 0;
    if (!RoomOf(root, free, result.cardSize)) {
        report.Failed(MessageText("The card check could not begin: %s", std::strerror(errno)));
        result.store = report.Result();
        return result;
    }
    // A limit of 0 means the whole free room, and one above the free room is cut down to it.
    uint64_t room = limit > 0 ? std::min(limit, free) : free;
    // Cut to whole blocks: 10,000,000 bytes become 2,441 blocks, or 9,998,336 bytes.
    result.claimed = room - room % kCheckBlock;
    if (result.claimed < kLeastRoom) {
        report.Failed(result.claimed == 0
                          ? "The SD card has no free room to check."
                          : "The SD card has too little free room to check (less than 1 MB).");
        result.store = report.Result();
        return result;
    }
    CheckRun run(*session, root, result.claimed, result, report, moved);
    bool goOn = run.Write();
    if (goOn && !run.failed()) goOn = run.Read();
    // Runs after a stop or a failure as well, and before any message about what is left on the
    // card.
    run.RemoveFiles();
    // A card taken out in the middle refuses every request, as a failing one does: where its
    // drive is gone, it was not checked, and no verdict is given.
    if (run.ioErrors() && CardPlaceOf(card + "\\").root != place.root) {
        report.Tell(STORE_NO_CARD,
                    "The SD card was taken out during the check: it was not checked.");
        result.store = report.Result();
        return result;
    }
    // Only a stop makes `goOn` false: Write returns true after a failure, and Read is then
    // skipped.
    if (!goOn)
        report.Stopped("The card check was stopped. Nothing of it is left on the SD card.");
    else if (run.failed())
        report.Failed("The card check ended early. Nothing of it is left on the SD card.");
    else
        report.Mark(STORE_OK);
    result.store = report.Result();
    return result;
}
