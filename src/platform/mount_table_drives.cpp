/*
 * Turns the text of the mount table into drive letters: the root file system becomes C, and
 * volumes mounted under the card folders get the others. Both queries go through Current, which
 * rereads the table and feeds the last assignment back in, so a volume keeps its letter while it
 * stays mounted. A query therefore also updates the stored assignment, and a volume absent at one
 * query loses its claim to its old letter.
 */
#include "platform/mount_table_drives.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The mount table escapes blanks and a few other characters as a backslash and three octal digits.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        bool octal = field[i] == '\\';
        if (octal) {
            for (size_t k = 1; k <= 3; ++k)
                if (i + k >= field.size() || field[i + k] < '0' || field[i + k] > '7') octal = false;
        }
        if (!octal) {
            out += field[i];
            continue;
        }
        // For example \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal
        // digits after it is copied as it stands.
        out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
        i += 3;
    }
    return out;
}

bool IsCardMountPoint(const std::string& path) {
    for (const char* base : {"/media/", "/run/media/", "/mnt/"}) {
        std::string b = base;
        // The path must be longer than the base, so the bare folder itself does not count as a
        // card.
        if (path.size() > b.size() && path.compare(0, b.size(), b) == 0) return true;
    }
    return false;
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

DriveLetters AssignDriveLetters(const std::string& mountTable, const DriveLetters& previous) {
    // The set drops repeated mount points and keeps them sorted for handing out new letters.
    std::set<std::string> cards;
    bool hasRoot = false;
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint)) continue;
        // Unescaped after the split, since a blank inside the mount point would otherwise break
        // the field in two.
        mountPoint = Unescape(mountPoint);
        if (mountPoint == "/") hasRoot = true;
        else if (IsCardMountPoint(mountPoint)) cards.insert(mountPoint);
    }
    std::map<char, std::string> letters;
    if (hasRoot) letters['C'] = "/";
    for (const auto& [letter, root] : previous) {
        // Erasing the volume here leaves just the newcomers for the loop below. If D was /media/a
        // and E was /media/b, and now /media/b and /media/c are mounted, E stays and /media/c
        // takes the freed D.
        if (letter != 'C' && cards.erase(root)) letters[letter] = root;
    }
    char next = 'D';
    for (const auto& m : cards) {  // the new ones, in sorted order
        while (next <= 'Z' && letters.count(next)) ++next;
        // Once Z is passed, the remaining volumes get no letter.
        if (next > 'Z') break;
        letters[next] = m;
    }
    return {letters.begin(), letters.end()};
}

MountTableDrives::MountTableDrives(std::string mountsFile) : mountsFile_(std::move(mountsFile)) {}

DriveLetters MountTableDrives::Current() {
    assigned_ = AssignDriveLetters(ReadAll(mountsFile_), assigned_);
    return assigned_;
}

uint32_t MountTableDrives::LogicalDriveMask() {
    uint32_t mask = 0;
    // Bit 0 stands for A, so C and E together give 4 + 16 = 20.
    for (const auto& [letter, root] : Current()) mask |= 1u << (letter - 'A');
    return mask;
}

std::string MountTableDrives::RootOf(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const auto& [l, root] : Current())
        if (l == letter) return root;
    return "";
}
