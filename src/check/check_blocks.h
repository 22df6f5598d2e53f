#pragma once
#include <cstddef>
#include <cstdint>

// The blocks a card check writes: each 4 kB block carries a mark, the run's key and its own
// number in the check, followed by bytes drawn from the key and the number. A block read back is
// one of three things: itself (kept), another block of this run (the card wrote it to two places:
// a counterfeit's wrap-around), or anything else (zeros, other bytes: lost).

constexpr size_t kCheckBlock = 4096;

enum class BlockKind { Kept, Overwritten, Lost };

// Fills `count` blocks at `data` (kCheckBlock each) with the blocks numbered from `first`.
void FillCheckBlocks(unsigned char* data, size_t count, uint64_t key, uint64_t first);

// What came back for block `number` at `data`; `blocks` is how many the check wrote, so that a
// block of this run is told from one of an earlier run with the same key.
BlockKind ClassifyCheckBlock(const unsigned char* data, uint64_t key, uint64_t number,
                             uint64_t blocks);

// How the blocks at `data`, numbered from `first`, came back: `expected` holds them as written
// (FillCheckBlocks), so that a chunk read back whole costs one comparison.
struct BlockCounts {
    uint64_t kept = 0, overwritten = 0, lost = 0;
};
BlockCounts ClassifyCheckBlocks(const unsigned char* data, const unsigned char* expected,
                                size_t count, uint64_t key, uint64_t first, uint64_t blocks);

// A key for a new run, from the system's random source.
uint64_t NewCheckKey();
