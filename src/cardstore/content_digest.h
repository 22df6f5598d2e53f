#pragma once
#include <cstddef>
#include <cstdint>

// A running 64-bit digest of a stream of bytes, fed in pieces of any size: the same bytes give
// the same value however they were cut. Four independent lanes keep it at memory speed, so that
// a store can keep the digest of what it writes and compare it with what the card gives back.
// Not a cryptographic hash: it tells a card that lost or changed bytes, not an adversary.
class ContentDigest {
public:
    void Add(const void* data, size_t size);
    uint64_t Value() const;
    uint64_t Size() const { return total_; }

private:
    void AddBlock(const unsigned char* block);

    uint64_t lanes_[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                          0x27D4EB2F165667C5ull};
    unsigned char pending_[32] = {};
    size_t pendingSize_ = 0;
    uint64_t total_ = 0;
};
