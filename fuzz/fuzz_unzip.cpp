// A firmware archive of any bytes, unpacked onto a card: nothing may land outside \firmware.
#include <cstdio>
#include <filesystem>

#include "firmware/firmware_deployment.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (InstallFuzzServices(), true);
    (void)ready;
    // Leftovers of the previous input would trip the checks below, so the scratch directory is
    // emptied first, which also means the card's folders must be made again each time.
    ClearScratch();
    fs::create_directories(Scratch() + "/card/firmware/img");
    std::string archive = Scratch() + "/fw.zip";
    FILE* f = std::fopen(archive.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    UnpackFirmwareZip(archive, "E:", QuietFuzzPrompt());
    // Two levels are checked: beside the card only the archive may exist, and on the card only the
    // firmware folder.
    for (const auto& e : fs::directory_iterator(Scratch()))
        if (e.path().filename() != "card" && e.path().filename() != "fw.zip") __builtin_trap();
    for (const auto& e : fs::directory_iterator(Scratch() + "/card"))
        if (e.path().filename() != "firmware") __builtin_trap();
    return 0;
}
