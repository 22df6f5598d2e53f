#pragma once
#include <string>
#include <vector>

#include "platform/services.h"
#include "support/fixed_drives.h"
#include "support/memory_settings_store.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_progress.h"
#include "support/scripted_prompt.h"
#include "support/temp_dir.h"

// Installs the doubles of every platform seam for the life of a test. The run's data is no part
// of it: a test that needs it makes its own Workbench.
class TestServices {
public:
    TestServices();
    ~TestServices();

    // Makes the drive letter stand for a fresh directory inside the test's own directory.
    std::string AddCard(char letter);

    MemorySettingsStore settings;
    FixedDrives drives;
    ScriptedPrompt prompt;
    ScriptedFileDialogs dialogs;
    ScriptedProgress progress;
    std::vector<std::string> openedUrls;
    bool browserOpens = true;  // what opening an address answers
    long long now = 1000;
    TempDir dir;
};
