// A slideshow play list read back from the PC.
#include <cstdio>

#include "fuzz_support.h"
#include "slideshow/slide_list.h"
#include "slideshow/slideshow_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (InstallFuzzServices(), true);
    (void)ready;
    std::string path = Scratch() + "/slidshow.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    SlideList slides;
    // The slide list may stay empty, as arbitrary bytes need not name a loadable picture; the loop
    // below then checks nothing.
    ReadSlideshow(slides, path, QuietFuzzPrompt(), {});
    for (size_t i = 0; i < slides.Count(); ++i) {
        std::string source = slides.SourceOf(i);
        // For each slide that was read, the text shown must contain the path it came from.
        if (slides.DisplayText(i).find(source) == std::string::npos) __builtin_trap();
    }
    slides.Clear();
    return 0;
}
