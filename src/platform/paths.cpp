/*
 * Converts between the drive form of paths and native ones, and splits either form into its parts.
 * The drive table from CurrentDrives supplies the mount point for a letter; without a table or a
 * root, a drive path becomes the empty string. The splitting helpers work on the text alone and
 * accept both separators.
 */
#include "platform/paths.h"

#include <cctype>

#include "platform/drives.h"
#include "platform/services.h"

std::string NativePath(const std::string& path) {
    bool hasDrive =
        path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (!hasDrive) return !path.empty() && path[0] == '\\' ? std::string() : path;
    Drives* drives = CurrentDrives();
    std::string root = drives ? drives->RootOf(path[0]) : std::string();
    return root.empty() ? std::string() : NativePathUnder(root, path);
}

// Needs a path of at least the two drive characters, which are cut off unchecked. With root
// /media/x, "E:\a\b" gives /media/x/a/b, "E:a" gives /media/x/a and "E:" gives /media/x.
std::string NativePathUnder(std::string root, const std::string& path) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string rest = path.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    if (rest.empty()) return root;
    if (rest[0] != '/') rest = "/" + rest;
    // A root of "/" is left out, as joining it would start the path with two slashes.
    return root == "/" ? rest : root + rest;
}

CardPlace CardPlaceOf(const std::string& path) {
    CardPlace place;
    if (path.size() < 2 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':')
        return place;
    // The letter is filled in even when no drive table is set, so an empty root with a letter
    // still tells a card path from a PC path.
    place.letter = std::string(1, static_cast<char>(std::toupper(path[0]))) + ":";
    if (Drives* drives = CurrentDrives()) {
        place.root = drives->RootOf(path[0]);
        place.lockSwitchOn = drives->IsWriteProtected(path[0]);
    }
    return place;
}

size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string FileNamePart(const std::string& path) {
    size_t p = LastSeparator(path);
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DirectoryPart(const std::string& path) {
    size_t p = LastSeparator(path);
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string WithTrailingSeparator(const std::string& path) {
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) return path;
    bool cardForm =
        (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') ||
        (!path.empty() && path[0] == '\\');
    return path + (cardForm ? '\\' : '/');
}
