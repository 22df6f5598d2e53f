/*
 * Copies a firmware package into a fresh temporary folder and removes that folder with the object.
 * Take() is called once per object, and Path() is good only after it returned true.
 */
#include "batch/package_snapshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/prompt.h"

namespace fs = std::filesystem;

namespace {

// The name of the last part of a path, whatever its separators and a trailing one.
std::string LastName(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // Trailing separators go first, or "/media/app/" would give an empty name instead of "app".
    return FileNamePart(path);
}

bool Told(const std::string& path, std::error_code error, Prompt& prompt) {
    prompt.Show(
        MessageText("Could not read file! '%s': %s", path.c_str(), error.message().c_str()));
    return false;
}

}  // namespace

PackageSnapshot::~PackageSnapshot() {
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool PackageSnapshot::Take(const std::string& source, Prompt& prompt) {
    std::string native = NativePath(source);
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "ludrin-set-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern afterwards holds the real folder name.
    if (error || !::mkdtemp(pattern.data()))
        return Told(source, std::error_code(errno, std::generic_category()), prompt);
    // Set before any copying, so that the destructor also removes a copy that broke off halfway.
    folder_ = pattern;
    path_ = folder_ + "/" + LastName(native);
    if (!fs::is_directory(native, error)) {
        if (!fs::copy_file(native, path_, error)) return Told(source, error, prompt);
        return true;
    }
    // A folder package: its regular files, as the store takes them (no sub-folders).
    if (!fs::create_directory(path_, error)) return Told(source, error, prompt);
    for (const fs::directory_entry& entry : fs::directory_iterator(native, error)) {
        // Entries that are not regular files are skipped without failing the package.
        if (!entry.is_regular_file(error)) continue;
        std::string name = entry.path().filename().string();
        if (!fs::copy_file(entry.path(), path_ + "/" + name, error))
            return Told(entry.path().string(), error, prompt);
    }
    if (error) return Told(source, error, prompt);
    return true;
}
