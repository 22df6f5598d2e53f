// A picture worker whose decoder fails the way a faulty image library can, chosen by the file
// name: "crash" dies of a bad access, "spin" computes forever, "sleep" waits forever, "stop"
// stops itself (where no alarm can end it), "slow" takes half a second before it decodes. Other files are decoded as by the real worker.
#include <FreeImage.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "slideshow/picture_worker.h"

namespace {

bool Names(const std::string& path, const char* word) {
    return path.substr(path.find_last_of("/\\") + 1).find(word) != std::string::npos;
}

DecodedPicture FaultyDecode(const std::string& path) {
    if (Names(path, "crash")) raise(SIGSEGV);
    if (Names(path, "spin")) {
        for (volatile unsigned long n = 0;; n = n + 1) {}
    }
    if (Names(path, "sleep")) {
        for (;;) pause();
    }
    if (Names(path, "stop")) raise(SIGSTOP);
    if (Names(path, "slow")) usleep(500000);
    return DecodePicture(path);
}

}  // namespace

int main(int argc, char** argv) {
    PictureWorkerLimits limits;
    if (!ReadWorkerArguments(argc, argv, limits)) return 2;
    FreeImage_Initialise();
    return RunPictureWorker(STDIN_FILENO, STDOUT_FILENO, limits, FaultyDecode);
}
