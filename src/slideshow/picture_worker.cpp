/*
 * Serves requests one after another: the memory cap is set once, then each path is read, decoded
 * with an alarm running, and its answer written whole before the next path is read. A decode that
 * a signal ends leaves no answer on `out`. A broken request stops the loop just as the end of
 * input does, with exit code 0.
 */
#include "slideshow/picture_worker.h"

#include <FreeImage.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "slideshow/picture_worker_protocol.h"

namespace {

// Address-space limits make no sense under the address and thread sanitizers, which reserve
// terabytes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif
#else
constexpr bool kLimitMemory = true;
#endif

void LimitMemory(unsigned megabytes) {
    if (!kLimitMemory) return;
    rlimit limit{};
    // The cast comes before the shift: in 32 bits 4096 << 20 would wrap to 0, while a 64-bit
    // rlim_t holds the 4294967296 bytes.
    limit.rlim_cur = limit.rlim_max = rlim_t(megabytes) << 20;
    setrlimit(RLIMIT_AS, &limit);
}

// The processor time allowed from now on: the time used so far plus `seconds`. Passing it
// ends the process with SIGXCPU; the alarm ends one that waits instead of computing.
void LimitTimeForNextPicture(unsigned seconds) {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    rlimit limit{};
    limit.rlim_cur = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + seconds;
    limit.rlim_max = limit.rlim_cur + 5;
    setrlimit(RLIMIT_CPU, &limit);
    alarm(2 * seconds);
}

// Takes 1 to 1000000 with nothing after the digits, so "30s" fails; on failure `value` keeps what
// it had. Zero is refused, as alarm(0) would set no alarm.
bool ReadNumber(const char* text, unsigned& value) {
    char* end = nullptr;
    unsigned long number = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || number == 0 || number > 1000000) return false;
    value = static_cast<unsigned>(number);
    return true;
}

}  // namespace

int RunPictureWorker(int in, int out, const PictureWorkerLimits& limits,
                     const std::function<DecodedPicture(const std::string&)>& decode) {
    LimitMemory(limits.memoryMb);
    std::string path;
    while (ReadRequest(in, path)) {
        LimitTimeForNextPicture(limits.seconds);
        DecodedPicture decoded = decode(path);
        // Without this the alarm would run on while the worker waits for its next request, and end
        // an idle process.
        alarm(0);
        std::vector<uint8_t> answer = EncodeAnswer(decoded);
        if (!WriteAll(out, answer.data(), answer.size())) return 1;
    }
    return 0;
}

// No arguments at all pass and leave the defaults. On false, `limits` may already hold values from
// earlier pairs.
bool ReadWorkerArguments(int argc, char** argv, PictureWorkerLimits& limits) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        if (std::strcmp(argv[i], "--seconds") == 0) {
            if (!ReadNumber(argv[i + 1], limits.seconds)) return false;
        } else if (std::strcmp(argv[i], "--memory-mb") == 0) {
            if (!ReadNumber(argv[i + 1], limits.memoryMb)) return false;
        } else {
            return false;
        }
    }
    return true;
}
