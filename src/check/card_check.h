#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stores/store_result.h"

class Prompt;

// A check of a card's medium: its free room is filled with files of self-identifying blocks
// (check_blocks.h), written past the page cache, read back from the device, and removed. It finds
// a card that keeps less than it claims (writes past its real size dropped, or written over the
// start again) and one that loses or garbles data, and it measures the card's pace along its
// room. The card's own files are never touched; the check holds the card's lock throughout, and
// a stop removes what it wrote.

// One hundredth of the room checked: how fast it was written and read, and what of it was lost.
struct CheckStretch {
    uint64_t writeBytes = 0, readBytes = 0;
    double writeSeconds = 0, readSeconds = 0;
    uint64_t lost = 0, overwritten = 0;
    double WritePace() const { return writeSeconds > 0 ? writeBytes / writeSeconds : 0; }
    double ReadPace() const { return readSeconds > 0 ? readBytes / readSeconds : 0; }
};
constexpr int kCheckStretches = 100;

// Where a check stands while it runs.
struct CardCheckState {
    const char* phase = "writing";  // "writing", "reading back"
    uint64_t done = 0, total = 0;   // bytes of the phase
    double bytesPerSecond = 0;      // the phase's pace so far
    double secondsLeft = 0;         // for the rest of the check, at the pace so far
    std::vector<CheckStretch> stretches;
};

struct CardCheckResult {
    // STORE_OK when the check ran through (whatever it found); else why it did not (no card,
    // write-protected, stopped, a failure), with the report's messages.
    StoreResult store;
    uint64_t cardSize = 0;     // the card's whole room
    uint64_t claimed = 0;      // the room checked: the free room, or --size of it
    uint64_t good = 0;         // bytes read back as written
    uint64_t lost = 0;         // zeros, other bytes, read errors, room the card refused to take
    uint64_t overwritten = 0;  // another block of the check came back: the card wraps around
    double writeBytesPerSecond = 0, readBytesPerSecond = 0;
    // The slowest 64 MB written (the whole room when it is smaller): its pace and where it began.
    double slowestBytesPerSecond = 0;
    uint64_t slowestAt = 0;
    std::vector<CheckStretch> stretches;
    bool Ran() const { return store.Stored(); }
    bool DataLost() const { return lost + overwritten > 0; }
};

using CheckMoved = std::function<void(const CardCheckState&)>;

// Checks the card drive `card` ("E:"); `limit` > 0 checks only that many bytes of its free room.
// Progress goes through the progress seam (its Cancel stops the check), the details of each step
// to `moved`, messages to `prompt`.
CardCheckResult CheckCard(const std::string& card, uint64_t limit, Prompt& prompt,
                          const CheckMoved& moved = {});

// The free room of the volume mounted at `nativeRoot` in bytes; 0 where it cannot be told.
uint64_t FreeRoomOf(const std::string& nativeRoot);

// Why the check would refuse the card at `nativeRoot` at once, in a few words for a question
// that names the cards ("its file system is run by a helper program (FUSE)", "less than 1 MB
// free"); "" when it would check it.
std::string UncheckableReason(const std::string& nativeRoot);

// The size of a check file, and the most one request of the check writes or reads.
constexpr uint64_t kCheckFileBytes = 1ULL << 30;  // FAT32 takes files below 4 GB
constexpr size_t kCheckChunk = 4 << 20;
