#pragma once
#include <string>

class Prompt;

// A firmware package as it was when the set was prepared: its file (a .zip) or its folder's
// regular files copied into a private folder, so that every card of the set gets the same bytes
// whatever happens to the source meanwhile (a zip replaced, a folder removed, a master card
// pulled). The copy keeps the package's own name, and goes with the object.
class PackageSnapshot {
public:
    PackageSnapshot() = default;
    ~PackageSnapshot();
    PackageSnapshot(const PackageSnapshot&) = delete;
    PackageSnapshot& operator=(const PackageSnapshot&) = delete;

    // Copies the package at `source` (a card or native path); false with the message told
    // ("Could not read file! '...': reason") when it could not be read whole.
    bool Take(const std::string& source, Prompt& prompt);
    // Where the copy is: a path to store the package from.
    const std::string& Path() const { return path_; }

private:
    std::string folder_;  // the private folder, removed with the object
    std::string path_;
};
