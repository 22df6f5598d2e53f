/*
 * Points the global services record at this object's members and empties it again on destruction.
 * The record keeps raw pointers and lambdas that capture this, so nothing may use those services
 * after the object is gone.
 */
#include "support/test_services.h"

#include <filesystem>

#include "card/drive_tracking.h"
#include "slideshow/picture_batch.h"

TestServices::TestServices() {
    Services& s = services();
    s.settings = &settings;
    s.drives = &drives;
    s.prompt = &prompt;
    s.dialogs = &dialogs;
    s.progress = &progress;
    s.openUrl = [this](const std::string& url) {
        openedUrls.push_back(url);
        return browserOpens;
    };
    // Reads the member at call time, so a test moves the clock by assigning now.
    s.nowSeconds = [this] { return now; };
    s.executableDir = dir.path();
    SetCardPollIntervalMs(20);
    // Pictures are decoded by the real worker program, as in the running program.
    SetPictureWorkerProgram(LUDRIN_PICTURE_WORKER);
}

TestServices::~TestServices() {
    SetCardPollIntervalMs(1000);
    SetPictureWorkerProgram("");
    services() = Services{};
}

std::string TestServices::AddCard(char letter) {
    std::string root = dir / (std::string("card_") + letter);
    // An existing directory is accepted, so a second call with the same letter keeps its files.
    std::filesystem::create_directories(root);
    drives.roots[letter] = root;
    return root;
}
