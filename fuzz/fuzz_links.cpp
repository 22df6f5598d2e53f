// links.txt as a deployment may leave it.
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "net/link_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (InstallFuzzServices(), true);
    (void)ready;
    FILE* f = std::fopen((Scratch() + "/links.txt").c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int line = 0; line < 3; ++line) {
        std::string url;
        // An address the list gives always has a scheme: its own ("https://...") or "http://".
        if (LinkList(line, url, QuietFuzzPrompt()) &&
            (url.find("://") == std::string::npos || url.size() < 4))
            __builtin_trap();
    }
    return 0;
}
