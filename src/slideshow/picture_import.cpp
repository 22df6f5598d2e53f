#include "slideshow/picture_import.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cardstore/card_session.h"
#include "cardstore/replacing_file.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "slideshow/slide_list.h"
#include "slideshow/targa_check.h"

namespace {

constexpr uint64_t kDisplayRatio = 49152;           // 3:4 in 16.16 fixed point
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;  // 268 megapixels, far beyond any photograph

// The picture's size as its header gives it, without its pixels; false when the format cannot
// tell it that way or the header is unreadable.
bool HeaderSize(FREE_IMAGE_FORMAT format, const std::string& nativePath, unsigned& w, unsigned& h) {
    if (!FreeImage_FIFSupportsNoPixels(format)) return false;
    FIBITMAP* header = FreeImage_Load(format, nativePath.c_str(), FIF_LOAD_NOPIXELS);
    if (!header) return false;
    w = FreeImage_GetWidth(header);
    h = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return true;
}

DecodedPicture Fault(PictureFault fault, unsigned w = 0, unsigned h = 0) {
    return {fault, w, h, nullptr};
}

// The size a picture of w x h is scaled to before its centre is cut: the display's height or
// width with the proportions kept (240 x 320 itself when it is exactly 3:4), or its own size
// when one side already fits.
void ScaledSize(unsigned w, unsigned h, unsigned& W, unsigned& H) {
    uint64_t ratio = static_cast<uint64_t>(w) * 65536 / h;
    W = w;
    H = h;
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

// Scales a 24-bit picture to W x H unless it has that size, then cuts it to the centre. The
// slide is always a new bitmap of its pixels alone: the source's metadata (EXIF blocks of many
// kilobytes) stays behind with the source, which is released.
FIBITMAP* FitToDisplay(FIBITMAP* picture, unsigned W, unsigned H) {
    if (FreeImage_GetWidth(picture) != W || FreeImage_GetHeight(picture) != H) {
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

// Load flags that let the JPEG decoder work at 1/2, 1/4 or 1/8 of the full size: the smallest
// of these that still covers W x H. The decoder picks the largest reduction d with
// max(w, h) / d at least the hint the flags carry, so the hint max(w, h) / d asks for d itself.
int ReducedJpegFlags(unsigned w, unsigned h, unsigned W, unsigned H) {
    for (unsigned d : {8u, 4u, 2u}) {
        if ((w + d - 1) / d >= W && (h + d - 1) / d >= H)
            return static_cast<int>(std::max(w, h) / d) << 16;
    }
    return 0;
}

// Set while a load runs on this thread when the JPEG decoder met the file's end before the
// picture's (it fills the rest with grey and says so only as a warning), and when it warned of
// anything at all.
thread_local bool cutShort = false;
thread_local bool warned = false;

void NoteDecoderMessage(FREE_IMAGE_FORMAT format, const char* message) {
    if (format != FIF_JPEG) return;
    warned = true;
    if (message && std::strstr(message, "Premature end of JPEG file")) cutShort = true;
}

// A JPEG that lacks only its end marker, every bit of its picture present (as some cameras and
// copies leave it), loaded with the marker put back; null when the picture's data is cut short
// too (the decoder then warns of a data segment ended early) or the file cannot be read.
FIBITMAP* LoadWithEndMarker(const std::string& native, int flags) {
    std::ifstream in(native, std::ios::binary);
    if (!in) return nullptr;
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return nullptr;
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!memory) return nullptr;
    warned = false;
    FIBITMAP* picture = FreeImage_LoadFromMemory(FIF_JPEG, memory, flags);
    FreeImage_CloseMemory(memory);
    if (picture && warned) {
        FreeImage_Unload(picture);
        return nullptr;
    }
    return picture;
}

// Loads the file; a JPEG cut short is no picture.
FIBITMAP* LoadWhole(FREE_IMAGE_FORMAT format, const std::string& native, int flags) {
    static const bool listening = (FreeImage_SetOutputMessage(NoteDecoderMessage), true);
    (void)listening;
    cutShort = false;
    FIBITMAP* picture = FreeImage_Load(format, native.c_str(), flags);
    if (picture && cutShort) {
        FreeImage_Unload(picture);
        return LoadWithEndMarker(native, flags);
    }
    return picture;
}

// Loads the pixels, for a JPEG at the reduced size that still covers W x H when the full size
// is known; a reduced load that came out smaller than that is done again at full size.
FIBITMAP* LoadPixels(FREE_IMAGE_FORMAT format, const std::string& native, bool sized, unsigned w,
                     unsigned h) {
    if (format == FIF_JPEG && sized) {
        unsigned W, H;
        ScaledSize(w, h, W, H);
        if (int flags = ReducedJpegFlags(w, h, W, H)) {
            FIBITMAP* reduced = LoadWhole(format, native, flags);
            if (reduced && FreeImage_GetWidth(reduced) >= W && FreeImage_GetHeight(reduced) >= H)
                return reduced;
            if (reduced) FreeImage_Unload(reduced);
        }
    }
    return LoadWhole(format, native, 0);
}

// 16-bit greyscale as 24-bit colour, through the library's 8-bit greyscale: each value keeps its
// high byte, so the picture keeps its brightness (a dim one stays dim, a flat grey stays that
// grey) rather than being stretched between its darkest and brightest value.
FIBITMAP* GreyToTwentyFourBits(FIBITMAP* grey) {
    FIBITMAP* eight = FreeImage_ConvertTo8Bits(grey);
    if (!eight) return nullptr;
    FIBITMAP* converted = FreeImage_ConvertTo24Bits(eight);
    FreeImage_Unload(eight);
    return converted;
}

// The picture as 24-bit colour, or null. Standard bitmaps of any depth are converted, and so are
// pictures of 16 bits a channel as photo editors write them: colour (with or without alpha) and
// greyscale, each channel reduced to its high byte. Floating-point, signed and 32-bit integer
// pictures have no brightness scale of their own and are not converted.
FIBITMAP* ToTwentyFourBits(FIBITMAP* picture) {
    FREE_IMAGE_TYPE type = FreeImage_GetImageType(picture);
    if (type == FIT_BITMAP && FreeImage_GetBPP(picture) == 24) return picture;
    FIBITMAP* converted = nullptr;
    if (type == FIT_UINT16)
        converted = GreyToTwentyFourBits(picture);
    else if (type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16)
        converted = FreeImage_ConvertTo24Bits(picture);
    FreeImage_Unload(picture);
    return converted;
}

}  // namespace

DecodedPicture DecodePicture(const std::string& path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN) return Fault(PictureFault::NoImage);
    std::string native = NativePath(path);
    // A pipe or a device named like a picture would keep the decoder waiting for ever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) return Fault(PictureFault::CannotLoad);
    if (format == FIF_TARGA && TargaTooShortToLoad(native)) return Fault(PictureFault::CannotLoad);
    // A header that claims more pixels than any photograph has is refused before the pixels
    // are loaded: for a 118-byte TGA claiming 59110 x 59110 pixels the image library spends
    // 36 seconds and 6.8 GB before it gives up.
    unsigned w = 0, h = 0;
    bool sized = HeaderSize(format, native, w, h) && w > 0 && h > 0;
    if (sized && uint64_t(w) * h > kMaxPixels) return Fault(PictureFault::CannotLoad);
    FIBITMAP* picture = LoadPixels(format, native, sized, w, h);
    if (!picture) return Fault(PictureFault::CannotLoad);
    // Size checks and framing go by the full size, also when a JPEG was decoded at a fraction.
    if (format != FIF_JPEG || !sized) {
        w = FreeImage_GetWidth(picture);
        h = FreeImage_GetHeight(picture);
    }
    picture = ToTwentyFourBits(picture);
    if (w < SLIDE_WIDTH || h < SLIDE_HEIGHT) {
        if (picture) FreeImage_Unload(picture);
        return Fault(PictureFault::TooSmall, w, h);
    }
    if (!picture) return Fault(PictureFault::CannotConvert);
    unsigned W, H;
    ScaledSize(w, h, W, H);
    FIBITMAP* slide = FitToDisplay(picture, W, H);
    if (!slide) return Fault(PictureFault::CannotConvert);
    return {PictureFault::None, w, h, OwnedPicture(slide)};
}

OwnedPicture ReportPicture(const std::string& path, DecodedPicture decoded, Prompt& prompt) {
    auto show = [&](const char* format, unsigned a = 0, unsigned b = 0) {
        prompt.Show(MessageText(format, path.c_str(), a, b));
    };
    unsigned w = decoded.width, h = decoded.height;
    switch (decoded.fault) {
        case PictureFault::None:
            break;
        case PictureFault::NoImage:
            show("'%s' is no image!");
            break;
        case PictureFault::CannotLoad:
            show("'%s' can not be loaded!");
            break;
        case PictureFault::CannotConvert:
            show("'%s' can not be converted!");
            break;
        case PictureFault::TooSmall:
            if (w < SLIDE_WIDTH && h < SLIDE_HEIGHT)
                show("'%s' is too small.\nWidth is %u (min. 240), height is %u (min. 320)", w, h);
            else if (w < SLIDE_WIDTH)
                show("'%s' is too small.\nWidth is %u, min. 240 required", w);
            else
                show("'%s' is too small.\nHeight is %u, min. 320 required", h);
            break;
    }
    return std::move(decoded.picture);
}

OwnedPicture ImportPicture(const std::string& path, Prompt& prompt) {
    return ReportPicture(path, DecodePicture(path), prompt);
}

bool IsPictureCandidate(const std::string& path) {
    std::error_code error;
    return !std::filesystem::is_directory(NativePath(path), error);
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

bool EncodePictureBmp(FIBITMAP* picture, std::string& bytes) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (!memory) return false;
    BYTE* data = nullptr;
    DWORD size = 0;
    bool ok = FreeImage_SaveToMemory(FIF_BMP, picture, memory, BMP_DEFAULT) &&
              FreeImage_AcquireMemory(memory, &data, &size);
    if (ok) bytes.assign(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    return ok;
}

bool SavePictureBmp(FIBITMAP* picture, const std::string& path) {
    std::string bytes;
    return EncodePictureBmp(picture, bytes) &&
           WriteWholeFile(CardSession(), path, bytes.data(), bytes.size()) == 0;
}
