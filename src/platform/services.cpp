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
