#pragma once
#include <functional>
#include <string>

#include "slideshow/picture_import.h"

// How long one picture may take and how much memory a worker may hold. A worker that passes a
// limit is ended by the system; the program then reports that picture as not loadable.
struct PictureWorkerLimits {
    unsigned seconds = 30;  // processor time per picture; twice this in time on the clock
    unsigned memoryMb = 2048;
};

// The loop of a picture worker process: reads picture paths from `in`, decodes each with
// `decode` under the limits and answers on `out`, until `in` ends. Returns the exit code.
int RunPictureWorker(int in, int out, const PictureWorkerLimits& limits,
                     const std::function<DecodedPicture(const std::string&)>& decode);

// A worker's own command line: "--seconds N --memory-mb N"; false for anything else.
bool ReadWorkerArguments(int argc, char** argv, PictureWorkerLimits& limits);
