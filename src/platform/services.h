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
