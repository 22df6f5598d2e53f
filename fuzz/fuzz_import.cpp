// A picture file of any bytes under each picture extension: a slide comes out 240 x 320, 24-bit,
// or nothing does.
#include <FreeImage.h>

#include <cstdio>

#include "fuzz_support.h"
#include "slideshow/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (InstallFuzzServices(), true);
    (void)ready;
    if (size < 1) return 0;
    static const char* extensions[] = {"bmp", "png", "jpg", "gif", "tif", "pcx", "tga", "ico"};
    std::string path = Scratch() + "/picture." + extensions[data[0] % 8];
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (OwnedPicture slide = ImportPicture(path, QuietFuzzPrompt())) {
        if (FreeImage_GetWidth(slide.get()) != 240 || FreeImage_GetHeight(slide.get()) != 320 ||
            FreeImage_GetBPP(slide.get()) != 24)
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
