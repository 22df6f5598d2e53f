#include "card/mount_table_drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

// The mount table escapes blanks and a few other characters as a backslash and three octal digits.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        bool octal = field[i] == '\\';
        if (octal) {
            for (size_t k = 1; k <= 3; ++k)
                if (i + k >= field.size() || field[i + k] < '0' || field[i + k] > '7')
                    octal = false;
        }
        if (!octal) {
            out += field[i];
            continue;
        }
        out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                 (field[i + 3] - '0'));
        i += 3;
    }
    return out;
}

// Names under /dev/disk/by-label escape blanks and other characters as \xHH.
std::string UnescapeHex(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            out += static_cast<char>(std::strtoul(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The folders the desktop and the technician mount cards under. The escapes of the mount table
// never touch these leading folders, so a field is told before it is unescaped.
bool IsCardMountPoint(std::string_view path) {
    for (std::string_view base : {"/media/", "/run/media/", "/mnt/"})
        if (path.size() > base.size() && path.substr(0, base.size()) == base) return true;
    return false;
}

// The options field of a mount ("rw,nosuid,relatime") names "ro" for a read-only mount.
bool HasReadOnlyOption(std::string_view options) {
    for (size_t at = 0; at <= options.size();) {
        size_t end = std::min(options.find(',', at), options.size());
        if (options.substr(at, end - at) == "ro") return true;
        at = end + 1;
    }
    return false;
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Calls `found` with the unescaped name and the resolved device of every link in the directory.
template <typename Found>
void ForEachDeviceLink(const std::string& dir, Found found) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return;
    while (dirent* e = ::readdir(d.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string device = Resolved(dir + "/" + name);
        if (!device.empty()) found(UnescapeHex(name), device);
    }
}

}  // namespace

namespace {

// The first `most` fields of a line of the mount table, which blanks or tabs separate.
std::vector<std::string_view> FieldsOf(std::string_view line, size_t most) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (fields.size() < most) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        size_t end = line.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

}  // namespace

std::vector<MountedVolume> ParseMountTable(const std::string& mountTable) {
    // Read with plain string views: the table is read at every look at the drives (several
    // times while the window starts), and a stream per line cost more than the rest of it.
    std::vector<MountedVolume> root, cards;
    std::string_view table(mountTable);
    for (size_t start = 0; start < table.size();) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        std::vector<std::string_view> fields = FieldsOf(table.substr(start, end - start), 4);
        start = end + 1;
        if (fields.size() < 2) continue;
        bool isRoot = fields[1] == "/";
        if (!isRoot && !IsCardMountPoint(fields[1])) continue;
        MountedVolume volume;
        volume.device = Unescape(std::string(fields[0]));
        volume.mountPoint = Unescape(std::string(fields[1]));
        volume.readOnly = fields.size() > 3 && HasReadOnlyOption(fields[3]);
        if (isRoot)
            root = {volume};  // the last mount over / is the one seen
        else
            cards.push_back(volume);
    }
    std::stable_sort(
        cards.begin(), cards.end(),
        [](const MountedVolume& a, const MountedVolume& b) { return a.mountPoint < b.mountPoint; });
    // A mount point mounted over again shows the last volume mounted there.
    std::vector<MountedVolume> volumes = root;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i + 1 < cards.size() && cards[i + 1].mountPoint == cards[i].mountPoint) continue;
        volumes.push_back(cards[i]);
    }
    return volumes;
}

void NameVolumes(std::vector<MountedVolume>& volumes, const std::string& diskDir) {
    std::vector<std::string> devices;
    for (const MountedVolume& v : volumes)
        devices.push_back(v.device.empty() || v.device[0] != '/' ? std::string()
                                                                 : Resolved(v.device));
    auto name = [&](std::string MountedVolume::*field) {
        return [&, field](const std::string& text, const std::string& device) {
            for (size_t i = 0; i < volumes.size(); ++i)
                if (!devices[i].empty() && devices[i] == device) volumes[i].*field = text;
        };
    };
    ForEachDeviceLink(diskDir + "/by-uuid", name(&MountedVolume::uuid));
    ForEachDeviceLink(diskDir + "/by-label", name(&MountedVolume::label));
}

namespace {

// The mount points that the machine's own table mounts.
std::vector<std::string> FstabMountPoints(const std::string& fstab) {
    std::vector<std::string> points;
    std::string table = ReadAll(fstab);
    std::string_view text(table);
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::vector<std::string_view> fields = FieldsOf(text.substr(start, end - start), 2);
        start = end + 1;
        if (fields.size() == 2 && fields[0][0] != '#')
            points.push_back(Unescape(std::string(fields[1])));
    }
    return points;
}

bool IsRemovableMediaMountPoint(std::string_view path) {
    for (std::string_view base : {"/media/", "/run/media/"})
        if (path.size() > base.size() && path.substr(0, base.size()) == base) return true;
    return false;
}

}  // namespace

std::vector<std::string> SystemPaths() {
    std::vector<std::string> paths = {"/", "/home"};
    std::string program = Resolved("/proc/self/exe");
    if (!program.empty()) paths.push_back(program);
    return paths;
}

void MarkRemovableMedia(std::vector<MountedVolume>& volumes, const std::string& fstab,
                        const std::vector<std::string>& ownPaths) {
    std::vector<std::string> fixed = FstabMountPoints(fstab);
    std::vector<dev_t> own;
    for (const std::string& path : ownPaths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) own.push_back(st.st_dev);
    }
    for (MountedVolume& v : volumes) {
        struct stat st {};
        v.removableMedia = IsRemovableMediaMountPoint(v.mountPoint) &&
                           std::find(fixed.begin(), fixed.end(), v.mountPoint) == fixed.end() &&
                           ::stat(v.mountPoint.c_str(), &st) == 0 &&
                           std::find(own.begin(), own.end(), st.st_dev) == own.end();
    }
}

std::vector<MountedVolume> ReadMountedVolumes(const std::string& mountsFile,
                                              const std::string& diskDir,
                                              const std::string& fstab) {
    std::vector<MountedVolume> volumes = ParseMountTable(ReadAll(mountsFile));
    NameVolumes(volumes, diskDir);
    MarkRemovableMedia(volumes, fstab, SystemPaths());
    return volumes;
}
