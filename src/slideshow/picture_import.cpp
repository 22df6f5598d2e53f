#include "slideshow/picture_import.h"

#include <FreeImage.h>

#include <cstdio>
#include <cstring>

#include "platform/replacing_file.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "slideshow/slide_list.h"
#include "slideshow/targa_check.h"

namespace {

constexpr uint64_t kDisplayRatio = 49152;           // 3:4 in 16.16 fixed point
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;  // 268 megapixels, far beyond any photograph

// True when the file's header claims more pixels than any photograph has. Such a header is
// refused before the pixels are loaded: for a 118-byte TGA claiming 59110 x 59110 pixels the
// image library spends 36 seconds and 6.8 GB before it gives up.
bool ClaimsTooManyPixels(FREE_IMAGE_FORMAT format, const std::string& nativePath) {
    if (!FreeImage_FIFSupportsNoPixels(format)) return false;
    FIBITMAP* header = FreeImage_Load(format, nativePath.c_str(), FIF_LOAD_NOPIXELS);
    if (!header) return false;
    uint64_t pixels = uint64_t(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return pixels > kMaxPixels;
}

FIBITMAP* Refuse(const char* format, const std::string& path, unsigned a = 0, unsigned b = 0) {
    ShowMessage(MessageText(format, path.c_str(), a, b));
    return nullptr;
}

// Refuses a picture below the display's size; true when it was refused.
bool RefuseTooSmall(const std::string& path, unsigned w, unsigned h) {
    if (w < SLIDE_WIDTH && h < SLIDE_HEIGHT)
        Refuse("'%s' is too small.\nWidth is %u (min. 240), height is %u (min. 320)", path, w, h);
    else if (w < SLIDE_WIDTH)
        Refuse("'%s' is too small.\nWidth is %u, min. 240 required", path, w);
    else if (h < SLIDE_HEIGHT)
        Refuse("'%s' is too small.\nHeight is %u, min. 320 required", path, h);
    else
        return false;
    return true;
}

// The 240 x 320 centre of a 24-bit picture at least that large, copied row by row.
FIBITMAP* CropToCentre(FIBITMAP* source) {
    FIBITMAP* slide = FreeImage_Allocate(SLIDE_WIDTH, SLIDE_HEIGHT, 24, 0, 0, 0);
    if (!slide) return nullptr;
    unsigned x0 = (FreeImage_GetWidth(source) - SLIDE_WIDTH) / 2;
    unsigned y0 = (FreeImage_GetHeight(source) - SLIDE_HEIGHT) / 2;
    const BYTE* from = FreeImage_GetBits(source);
    BYTE* to = FreeImage_GetBits(slide);
    unsigned fromPitch = FreeImage_GetPitch(source), toPitch = FreeImage_GetPitch(slide);
    for (unsigned k = 0; k < SLIDE_HEIGHT; ++k)
        std::memcpy(to + k * toPitch, from + (y0 + k) * fromPitch + x0 * 3, SLIDE_WIDTH * 3);
    return slide;
}

// Scales a 24-bit picture of at least 240 x 320 to fill the display, keeping its proportions
// (straight to 240 x 320 when it is exactly 3:4), then cuts it to the centre. The slide is always
// a new bitmap of its pixels alone: the source's metadata (EXIF blocks of many kilobytes) stays
// behind with the source.
FIBITMAP* FitToDisplay(FIBITMAP* picture, unsigned w, unsigned h) {
    uint64_t ratio = static_cast<uint64_t>(w) * 65536 / h;
    unsigned W = w, H = h;
    if (h != SLIDE_HEIGHT && ratio == kDisplayRatio) {
        W = SLIDE_WIDTH;
        H = SLIDE_HEIGHT;
    } else if (h != SLIDE_HEIGHT && ratio > kDisplayRatio) {
        W = static_cast<unsigned>(static_cast<uint64_t>(w) * SLIDE_HEIGHT / h);
        H = SLIDE_HEIGHT;
    } else if (w != SLIDE_WIDTH && ratio < kDisplayRatio) {
        W = SLIDE_WIDTH;
        H = static_cast<unsigned>(static_cast<uint64_t>(h) * SLIDE_WIDTH / w);
    }
    if (W != w || H != h) {
        FIBITMAP* scaled =
            FreeImage_Rescale(picture, static_cast<int>(W), static_cast<int>(H), FILTER_BOX);
        FreeImage_Unload(picture);
        if (!scaled) return nullptr;
        picture = scaled;
    }
    FIBITMAP* slide = CropToCentre(picture);
    FreeImage_Unload(picture);
    return slide;
}

}  // namespace

FIBITMAP* ImportPicture(const std::string& path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN) return Refuse("'%s' is no image!", path);
    std::string native = NativePath(path);
    if ((format == FIF_TARGA && TargaTooShortToLoad(native)) || ClaimsTooManyPixels(format, native))
        return Refuse("'%s' can not be loaded!", path);
    FIBITMAP* picture = FreeImage_Load(format, native.c_str(), 0);
    if (!picture) return Refuse("'%s' can not be loaded!", path);
    unsigned w = FreeImage_GetWidth(picture), h = FreeImage_GetHeight(picture);
    if (FreeImage_GetBPP(picture) != 24 || FreeImage_GetImageType(picture) != FIT_BITMAP) {
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(picture);
        FreeImage_Unload(picture);
        picture = converted;
    }
    if (RefuseTooSmall(path, w, h)) {
        if (picture) FreeImage_Unload(picture);
        return nullptr;
    }
    if (!picture) return Refuse("'%s' can not be converted!", path);
    FIBITMAP* slide = FitToDisplay(picture, w, h);
    if (!slide) return Refuse("'%s' can not be converted!", path);
    return slide;
}

std::string ImageFileFilter() {
    std::string patterns;
    for (int i = 0; i < FreeImage_GetFIFCount(); ++i) {
        auto format = static_cast<FREE_IMAGE_FORMAT>(i);
        const char* extensions = FreeImage_GetFIFExtensionList(format);
        if (!FreeImage_FIFSupportsReading(format) || !extensions) continue;
        std::string list = extensions;
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            std::string pattern = "*." + list.substr(start, end - start);
            if (end > start &&
                (";" + patterns + ";").find(";" + pattern + ";") == std::string::npos)
                patterns += (patterns.empty() ? "" : ";") + pattern;
            start = end + 1;
        }
    }
    return "Images|" + patterns + "|All Files (*.*)|*.*||";
}

bool SavePictureBmp(FIBITMAP* picture, const std::string& path) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (!memory) return false;
    BYTE* data = nullptr;
    DWORD size = 0;
    bool ok = FreeImage_SaveToMemory(FIF_BMP, picture, memory, BMP_DEFAULT) &&
              FreeImage_AcquireMemory(memory, &data, &size) &&
              WriteWholeFile(path, data, size) == 0;
    FreeImage_CloseMemory(memory);
    return ok;
}
