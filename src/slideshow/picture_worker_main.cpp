// ludrin-picture-worker: decodes pictures for the program in a process of its own, so that a
// picture the image library crashes or hangs on costs only that picture.
#include <FreeImage.h>
#include <unistd.h>

#include <cstdio>

#include "slideshow/picture_worker.h"

int main(int argc, char** argv) {
    PictureWorkerLimits limits;
    if (!ReadWorkerArguments(argc, argv, limits)) {
        std::fprintf(stderr, "Usage: ludrin-picture-worker [--seconds N] [--memory-mb N]\n");
        return 2;
    }
    FreeImage_Initialise();
    int code = RunPictureWorker(STDIN_FILENO, STDOUT_FILENO, limits, DecodePicture);
    FreeImage_DeInitialise();
    return code;
}
