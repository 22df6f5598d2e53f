/*
 * Turns requests and answers into byte blocks and back, and moves such blocks through a pipe. A
 * pipe keeps no message boundaries, so a reader must learn from the first bytes how many follow: a
 * request leads with its length, and an answer's length follows from its fault. Both directions
 * share Put32 and Get32, so the number format has to change in both at once.
 */
#include "slideshow/picture_worker_protocol.h"

#include <FreeImage.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "slideshow/slide_list.h"

namespace {

// Checked before the path is allocated, so a garbled length cannot ask for gigabytes; exactly
// 65536 still passes.
constexpr uint32_t kLongestPath = 1 << 16;

// Lowest byte first: 320 (0x140) becomes 40 01 00 00.
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
}

// Each byte is widened before its shift; a plain uint8_t would become a signed int, and 128 or
// more shifted by 24 would not fit it.
uint32_t Get32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t size) {
    auto* at = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // A pipe may take only part of the block, so the loop goes on from the first byte not yet
        // written.
        ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* at = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the end of the input; bytes already read stay in `data`, but the block counts
        // as failed.
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::vector<uint8_t> EncodeRequest(const std::string& path) {
    std::vector<uint8_t> bytes;
    Put32(bytes, static_cast<uint32_t>(path.size()));
    bytes.insert(bytes.end(), path.begin(), path.end());
    return bytes;
}

bool ReadRequest(int fd, std::string& path) {
    uint8_t length[4];
    if (!ReadAll(fd, length, sizeof length)) return false;
    uint32_t size = Get32(length);
    if (size > kLongestPath) return false;
    // Sized first because ReadAll fills the string in place; an empty path needs no further read
    // and succeeds.
    path.assign(size, '\0');
    return ReadAll(fd, path.data(), size);
}

std::vector<uint8_t> EncodeAnswer(const DecodedPicture& decoded) {
    std::vector<uint8_t> bytes;
    Put32(bytes, static_cast<uint32_t>(decoded.fault));
    Put32(bytes, decoded.width);
    Put32(bytes, decoded.height);
    if (decoded.fault == PictureFault::None) {
        for (unsigned row = 0; row < SLIDE_HEIGHT; ++row) {
            // Without a fault the picture must be set and be 240 x 320 at 24 bits: the copy goes
            // by these constants, not by `width` and `height`.
            const BYTE* line = FreeImage_GetScanLine(decoded.picture.get(), static_cast<int>(row));
            bytes.insert(bytes.end(), line, line + SLIDE_WIDTH * 3);
        }
    }
    return bytes;
}

// Gives 12 for a fault and 12 + 230400 = 230412 for a slide.
size_t AnswerLength(const uint8_t* header) {
    bool slide = Get32(header) == static_cast<uint32_t>(PictureFault::None);
    return kAnswerHeaderBytes + (slide ? kSlidePixelBytes : 0);
}

DecodedPicture DecodeAnswer(const std::vector<uint8_t>& answer) {
    DecodedPicture loadFailed{PictureFault::CannotLoad};
    // The size test comes first, since AnswerLength reads the header.
    if (answer.size() < kAnswerHeaderBytes || answer.size() != AnswerLength(answer.data()))
        return loadFailed;
    uint32_t fault = Get32(answer.data());
    // Checked before the cast, so that `fault` holds only a named value: 4 is CannotConvert, 5 is
    // refused.
    if (fault > static_cast<uint32_t>(PictureFault::CannotConvert)) return loadFailed;
    DecodedPicture decoded{static_cast<PictureFault>(fault), Get32(answer.data() + 4),
                           Get32(answer.data() + 8)};
    if (decoded.fault != PictureFault::None) return decoded;
    decoded.picture.reset(FreeImage_Allocate(SLIDE_WIDTH, SLIDE_HEIGHT, 24, 0, 0, 0));
    if (!decoded.picture) return DecodedPicture{PictureFault::CannotConvert};
    const uint8_t* pixels = answer.data() + kAnswerHeaderBytes;
    for (unsigned row = 0; row < SLIDE_HEIGHT; ++row)
        std::memcpy(FreeImage_GetScanLine(decoded.picture.get(), static_cast<int>(row)),
                    pixels + row * SLIDE_WIDTH * 3, SLIDE_WIDTH * 3);
    return decoded;
}
