/*
 * Digests a stream in 32-byte blocks, each spread as four 8-byte words over four lanes. Add keeps
 * an incomplete block in pending_ until later bytes fill it, which makes the result independent of
 * how the stream was cut. Value folds the lanes, the length and the pending bytes together without
 * changing them, so adding may go on afterwards.
 */
#include "cardstore/content_digest.h"

#include <cstring>

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

// `bits` must lie between 1 and 63, as a shift by 64 is undefined.
uint64_t RotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

uint64_t Mix(uint64_t lane, uint64_t word) {
    return RotateLeft(lane + word * kPrime2, 31) * kPrime1;
}

uint64_t Word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

void ContentDigest::AddBlock(const unsigned char* block) {
    for (int i = 0; i < 4; ++i) lanes_[i] = Mix(lanes_[i], Word(block + 8 * i));
}

void ContentDigest::Add(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    total_ += size;
    if (pendingSize_ > 0) {
        // With 10 bytes pending and 50 added, 22 complete the block and the other 28 become the
        // new pending bytes.
        size_t take = sizeof pending_ - pendingSize_ < size ? sizeof pending_ - pendingSize_ : size;
        std::memcpy(pending_ + pendingSize_, bytes, take);
        pendingSize_ += take;
        bytes += take;
        size -= take;
        if (pendingSize_ < sizeof pending_) return;
        AddBlock(pending_);
        pendingSize_ = 0;
    }
    for (; size >= sizeof pending_; bytes += sizeof pending_, size -= sizeof pending_)
        AddBlock(bytes);
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

uint64_t ContentDigest::Value() const {
    uint64_t value = RotateLeft(lanes_[0], 1) + RotateLeft(lanes_[1], 7) +
                     RotateLeft(lanes_[2], 12) + RotateLeft(lanes_[3], 18);
    value ^= total_ * kPrime1;
    for (size_t i = 0; i < pendingSize_; ++i) value = RotateLeft(value ^ pending_[i], 11) * kPrime2;
    value ^= value >> 33;
    value *= kPrime2;
    value ^= value >> 29;
    return value;
}
