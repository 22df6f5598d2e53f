#pragma once
#include <FreeImage.h>

#include <cstdint>
#include <string>

// A 24-bit picture whose pixel at column x, row y (counted from the bottom) tells its place:
// blue x % 256, green y % 256, red x / 256 + 16 * (y / 256).
inline FIBITMAP* MarkedPicture(unsigned w, unsigned h) {
    FIBITMAP* b = FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 24);
    for (unsigned y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(b, static_cast<int>(y));
        for (unsigned x = 0; x < w; ++x) {
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(x % 256);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(y % 256);
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(x / 256 + 16 * (y / 256));
        }
    }
    return b;
}

inline void SaveAs(FIBITMAP* b, FREE_IMAGE_FORMAT format, const std::string& path) {
    FreeImage_Save(format, b, path.c_str(), 0);
    FreeImage_Unload(b);
}

// The place a marked pixel came from.
inline std::pair<unsigned, unsigned> PlaceOf(FIBITMAP* b, unsigned x, unsigned y) {
    const BYTE* p = FreeImage_GetScanLine(b, static_cast<int>(y)) + 3 * x;
    unsigned red = p[FI_RGBA_RED];
    return {p[FI_RGBA_BLUE] + 256 * (red % 16), p[FI_RGBA_GREEN] + 256 * (red / 16)};
}

// A 16-bit greyscale picture whose value at column x, row y (counted from the bottom) is
// value(x, y).
template <typename Value>
FIBITMAP* GreyPicture16(unsigned w, unsigned h, Value value) {
    FIBITMAP* b = FreeImage_AllocateT(FIT_UINT16, static_cast<int>(w), static_cast<int>(h));
    for (unsigned y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(b, static_cast<int>(y)));
        for (unsigned x = 0; x < w; ++x) row[x] = value(x, y);
    }
    return b;
}
