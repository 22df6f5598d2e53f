/*
 * Makes and recognises the blocks of a card check. Each block can be computed again from the run's
 * key and its number, so nothing written has to be remembered. A chunk is compared as a whole
 * first, and only a mismatch leads to judging it block by block.
 */
#include "check/check_blocks.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

namespace {

constexpr uint64_t kMark = 0x314b48435244555cULL;  // "\\UDRCHK1" read as a little-endian word
constexpr size_t kWords = kCheckBlock / 8;

uint64_t Load(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The block as written: mark, key, number, then the xorshift* stream of the key and number.
void FillBlock(unsigned char* data, uint64_t key, uint64_t number) {
    uint64_t words[kWords];
    words[0] = kMark;
    words[1] = key;
    words[2] = number;
    // The lowest bit is set because a xorshift state of 0 stays 0 and would fill the block with
    // zeros.
    uint64_t state = (key ^ (number * 0x9E3779B97F4A7C15ULL)) | 1;
    for (size_t i = 3; i < kWords; ++i) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        words[i] = state * 0x2545F4914F6CDD1DULL;
    }
    std::memcpy(data, words, kCheckBlock);
}

bool Is(const unsigned char* data, uint64_t key, uint64_t number) {
    unsigned char expected[kCheckBlock];
    FillBlock(expected, key, number);
    return std::memcmp(data, expected, kCheckBlock) == 0;
}

}  // namespace

void FillCheckBlocks(unsigned char* data, size_t count, uint64_t key, uint64_t first) {
    for (size_t i = 0; i < count; ++i) FillBlock(data + i * kCheckBlock, key, first + i);
}

BlockKind ClassifyCheckBlock(const unsigned char* data, uint64_t key, uint64_t number,
                             uint64_t blocks) {
    if (Is(data, key, number)) return BlockKind::Kept;
    // The number comes from the block's own header, after the mark and the key. The whole block is
    // then computed again, so a damaged copy of another block counts as lost. With 1,000 blocks
    // written, an intact block 900 found in place of block 5 is Overwritten.
    uint64_t other = Load(data + 16);
    if (Load(data) == kMark && Load(data + 8) == key && other != number && other < blocks &&
        Is(data, key, other))
        return BlockKind::Overwritten;
    return BlockKind::Lost;
}

BlockCounts ClassifyCheckBlocks(const unsigned char* data, const unsigned char* expected,
                                size_t count, uint64_t key, uint64_t first, uint64_t blocks) {
    BlockCounts counts;
    if (std::memcmp(data, expected, count * kCheckBlock) == 0) {
        counts.kept = count;
        return counts;
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* block = data + i * kCheckBlock;
        if (std::memcmp(block, expected + i * kCheckBlock, kCheckBlock) == 0) {
            ++counts.kept;
            continue;
        }
        BlockKind kind = ClassifyCheckBlock(block, key, first + i, blocks);
        (kind == BlockKind::Overwritten ? counts.overwritten
         : kind == BlockKind::Kept      ? counts.kept
                                        : counts.lost)++;
    }
    return counts;
}

uint64_t NewCheckKey() {
    uint64_t key = 0;
    // If the random source does not deliver all 8 bytes, the clock's count becomes the key.
    if (::getrandom(&key, sizeof key, 0) != sizeof key)
        key = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return key;
}
