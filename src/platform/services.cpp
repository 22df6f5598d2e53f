/*
 * Keeps the one shared Services, built on first use, and for each thread a pair of pointers that
 * override its drives and progress.
 */
#include "platform/services.h"

Services& services() {
    static Services instance;
    return instance;
}

std::vector<std::string> ProgramFileDirs() {
    std::vector<std::string> dirs{services().executableDir};
    if (!services().installedDataDir.empty()) dirs.push_back(services().installedDataDir);
    return dirs;
}

namespace {
thread_local Drives* threadDrives = nullptr;
thread_local Progress* threadProgress = nullptr;
}  // namespace

// A null override, even one handed to ThreadSeams, falls back to the shared pointer.
Drives* CurrentDrives() { return threadDrives ? threadDrives : services().drives; }

Progress* CurrentProgress() { return threadProgress ? threadProgress : services().progress; }

ThreadSeams::ThreadSeams(Drives* drives, Progress* progress)
    : drives_(threadDrives), progress_(threadProgress) {
    threadDrives = drives;
    threadProgress = progress;
}

// Puts back what the constructor saved, so nested objects must end in reverse order on their own
// thread.
ThreadSeams::~ThreadSeams() {
    threadDrives = drives_;
    threadProgress = progress_;
}
