#pragma once
#include <functional>
#include <string>
#include <vector>

class SettingsStore;
class Drives;
class Prompt;
class FileDialogs;
class Progress;

// The seams between the program's logic and the machine it runs on. The application fills
// them with the real implementations at start-up; tests fill them with doubles.
struct Services {
    SettingsStore* settings = nullptr;
    Drives* drives = nullptr;
    Prompt* prompt = nullptr;
    FileDialogs* dialogs = nullptr;
    Progress* progress = nullptr;  // none: long work shows no progress and is not stopped
    // Opens the address in the system's browser; false when nothing could open it.
    std::function<bool(const std::string& url)> openUrl;
    std::function<long long()> nowSeconds;
    std::string executableDir;  // ends without a separator
    // Where an installed program keeps the files it would otherwise find beside itself
    // (share/ludrin beside the executable's bin/); ends without a separator.
    std::string installedDataDir;
};

Services& services();

// The folders where the program's own files (links.txt, the device picture) are looked for, in
// order: beside the executable first, then the installed data folder.
std::vector<std::string> ProgramFileDirs();

// The drives and the progress that work on the calling thread uses: those of services(), unless
// the thread runs a job that was handed its own (a copy of the drives taken when it began, the
// window's progress reached across threads). Logic asks these, never services() directly, for
// what it may use off the window's thread.
Drives* CurrentDrives();
Progress* CurrentProgress();

// For the life of this object the calling thread uses these drives and this progress.
class ThreadSeams {
public:
    ThreadSeams(Drives* drives, Progress* progress);
    ~ThreadSeams();
    ThreadSeams(const ThreadSeams&) = delete;
    ThreadSeams& operator=(const ThreadSeams&) = delete;

private:
    Drives* drives_;
    Progress* progress_;
};
