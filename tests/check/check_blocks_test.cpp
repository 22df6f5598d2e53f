// How the card check tells what came back for a block: kept, another block of the same run (a
// card that wraps around), or lost (zeros, other bytes, a block of another run, one flipped bit).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "check/card_check.h"
#include "check/check_blocks.h"
#include "check/check_text.h"

namespace {

using Block = std::vector<unsigned char>;

Block Written(uint64_t key, uint64_t number) {
    Block b(kCheckBlock);
    FillCheckBlocks(b.data(), 1, key, number);
    return b;
}

TEST(CheckBlocks, WhatCameBackIsToldApart) {
    const uint64_t key = 0x1234567890abcdefULL, blocks = 1000;
    Block flipped = Written(key, 7);
    flipped[2000] ^= 0x10;
    Block random(kCheckBlock);
    for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<unsigned char>(i * 131 + 7);
    struct Case {
        const char* name;
        Block data;
        BlockKind kind;
    } cases[] = {
        {"itself", Written(key, 7), BlockKind::Kept},
        {"another block of the run", Written(key, 3), BlockKind::Overwritten},
        {"zeros", Block(kCheckBlock, 0), BlockKind::Lost},
        {"other bytes", random, BlockKind::Lost},
        {"one bit flipped", flipped, BlockKind::Lost},
        {"a block of another run", Written(key + 1, 7), BlockKind::Lost},
        {"a block numbered past the run", Written(key, blocks + 5), BlockKind::Lost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyCheckBlock(c.data.data(), key, 7, blocks), c.kind) << c.name;
}

TEST(CheckBlocks, AChunkIsCountedBlockByBlock) {
    const uint64_t key = 42, first = 100;
    const size_t count = 8;
    Block expected(count * kCheckBlock), read(count * kCheckBlock);
    FillCheckBlocks(expected.data(), count, key, first);
    read = expected;
    EXPECT_EQ(ClassifyCheckBlocks(read.data(), expected.data(), count, key, first, 200).kept,
              count);
    // Two blocks come back as zeros, one as the chunk's first block (written over it).
    std::memset(read.data() + 2 * kCheckBlock, 0, 2 * kCheckBlock);
    std::memcpy(read.data() + 5 * kCheckBlock, expected.data(), kCheckBlock);
    BlockCounts counts =
        ClassifyCheckBlocks(read.data(), expected.data(), count, key, first, 200);
    EXPECT_EQ(counts.kept, 5u);
    EXPECT_EQ(counts.lost, 2u);
    EXPECT_EQ(counts.overwritten, 1u);
}

TEST(CheckBlocks, EveryBlockOfARunDiffersFromEveryOther) {
    // Blocks with neighbouring numbers, and the same number under neighbouring keys, share no
    // stretch of 64 bytes past their marks: a block written twice is never taken for itself.
    Block a = Written(1, 0), b = Written(1, 1), c = Written(2, 0);
    for (size_t at = 64; at + 64 <= kCheckBlock; at += 64) {
        EXPECT_NE(std::memcmp(a.data() + at, b.data() + at, 64), 0) << at;
        EXPECT_NE(std::memcmp(a.data() + at, c.data() + at, 64), 0) << at;
    }
}

TEST(CheckText, TheVerdictSaysWhatHoldsAndHowFast) {
    CardCheckResult genuine;
    genuine.claimed = genuine.good = uint64_t(7.4 * (1 << 30));
    genuine.writeBytesPerSecond = 9.8 * (1 << 20);
    genuine.readBytesPerSecond = 21.0 * (1 << 20);
    EXPECT_EQ(VerdictText(genuine),
              "Genuine: 7.4 GB hold their data; writes 9.8 MB/s, reads 21.0 MB/s.");
    CardCheckResult fake;
    fake.claimed = uint64_t(29.7 * (1 << 30));
    fake.good = uint64_t(1.9 * (1 << 30));
    fake.lost = fake.claimed - fake.good;
    EXPECT_EQ(VerdictText(fake), "Counterfeit or failing: only 1.9 GB of 29.7 GB hold their data.");
    // A card that wraps around loses nothing to zeros, yet holds less than it claims.
    fake.lost = 0;
    fake.overwritten = 1;
    EXPECT_EQ(VerdictText(fake).rfind("Counterfeit or failing", 0), 0u);
}

TEST(CheckText, DurationsAndSizes) {
    EXPECT_EQ(SizeText(250ULL << 20), "250.0 MB");
    EXPECT_EQ(SizeText(3ULL << 30), "3.0 GB");
    EXPECT_EQ(DurationText(40), "40 s");
    EXPECT_EQ(DurationText(12 * 60 + 10), "12 min");
    EXPECT_EQ(DurationText(3900), "1 h 5 min");
    // A 32 GB card at 20 MB/s, written and read back: about an hour.
    EXPECT_EQ(CheckDurationText(32ULL << 30), "55 min");
}

}  // namespace
