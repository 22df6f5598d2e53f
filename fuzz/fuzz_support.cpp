#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>

#include "platform/services.h"
#include "support/fixed_drives.h"
#include "support/memory_settings_store.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompt.h"

namespace {

// Answers every question with its first button and forgets the texts, so memory stays flat.
class QuietPrompt : public Prompt {
public:
    PromptAnswer Ask(const std::string&, PromptButtons buttons) override {
        return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
                   ? PromptAnswer::Yes
                   : PromptAnswer::Ok;
    }
};

}  // namespace

const std::string& Scratch() {
    static const std::string dir = [] {
        // The process id in the name keeps fuzzers running side by side out of each other's files.
        std::string d =
            (std::filesystem::temp_directory_path() / ("ludrin-fuzz-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Empties the directory but keeps it, because Scratch creates it only on its first call.
void ClearScratch() {
    for (const auto& e : std::filesystem::directory_iterator(Scratch()))
        std::filesystem::remove_all(e.path());
}

Prompt& QuietFuzzPrompt() {
    static QuietPrompt prompt;
    return prompt;
}

void InstallFuzzServices() {
    static MemorySettingsStore settings;
    static FixedDrives drives;
    Prompt& prompt = QuietFuzzPrompt();
    static ScriptedFileDialogs dialogs;
    Services& s = services();
    s.settings = &settings;
    s.drives = &drives;
    s.prompt = &prompt;
    s.dialogs = &dialogs;
    s.nowSeconds = [] { return 0LL; };
    s.executableDir = Scratch();
    // Drive E: maps to a folder that is not created here; a target that needs it makes it.
    drives.roots['E'] = Scratch() + "/card";
}
