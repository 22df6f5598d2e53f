#include "slideshow/targa_check.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr long kHeaderSize = 18;

unsigned Word(const unsigned char* at) { return at[0] | at[1] << 8; }

// Where the image library's loader starts reading pixels: after the header and the image id,
// and after the colour map for the depths whose loader skips it (24 and 32 bits read on).
long PixelOffset(const unsigned char* header, unsigned depth) {
    unsigned idLength = header[0], mapType = header[1], mapLength = Word(header + 5),
             mapBits = header[7];
    long offset = kHeaderSize + idLength;
    if (mapType == 0) return offset;
    if (depth == 8) return offset + long(mapLength) * mapBits / 8;
    if (depth == 15 || depth == 16) return offset + long((mapBits + 7) / 8) * mapLength;
    return offset;
}

// Bytes one pixel takes in the file, or 0 for a depth the loader refuses by itself.
long FilePixelBytes(unsigned depth) {
    switch (depth) {
        case 8:
            return 1;
        case 15:
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

bool IsRunLengthEncoded(unsigned imageType) {
    return imageType == 9 || imageType == 10 || imageType == 11;
}

}  // namespace

bool TargaTooShortToLoad(const std::string& nativePath) {
    FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file) return false;  // the loader reports a missing file by itself
    unsigned char header[kHeaderSize];
    size_t got = std::fread(header, 1, sizeof header, file);
    bool sized = std::fseek(file, 0, SEEK_END) == 0;
    long fileSize = sized ? std::ftell(file) : -1;
    std::fclose(file);
    if (got < sizeof header || fileSize < 0) return true;
    unsigned depth = header[16], columns = Word(header + 12), rows = Word(header + 14);
    long pixelBytes = FilePixelBytes(depth);
    if (!IsRunLengthEncoded(header[2]) || pixelBytes == 0 || columns == 0 || rows == 0)
        return false;
    long available = fileSize - PixelOffset(header, depth);
    if (available / long(rows) < pixelBytes) return true;
    // The tightest run-length data: one packet of 128 equal pixels, a count byte and one pixel.
    uint64_t leastData = (uint64_t(columns) * rows + 127) / 128 * uint64_t(1 + pixelBytes);
    return uint64_t(available) < leastData;
}
