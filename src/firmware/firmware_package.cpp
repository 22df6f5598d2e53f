#include "firmware/firmware_package.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "stores/store_result.h"

namespace {

constexpr size_t kNameBufferSize = 256;

bool EndsWithIgnoringCase(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// What a package with a member that cannot be read or stored says: the package is one unit, so
// none of it goes onto the card. `why` is the library's own words for the failure.
std::string DamagedText(const std::string& member, const std::string& why) {
    return MessageText(
        "The firmware package is damaged: '%s' could not be read (%s). Nothing on the SD card "
        "was changed.",
        member.c_str(), why.c_str());
}

// A member whose name would put it outside \firmware.
std::string LeadsOutText(const std::string& member) {
    return MessageText(
        "The firmware package cannot be stored: '%s' leads out of \\firmware. Nothing on the SD "
        "card was changed.",
        member.c_str());
}

// A member too large to be held in memory.
std::string OutOfMemoryText(const std::string& member) {
    return MessageText(
        "Out of memory: '%s' of the firmware package could not be held. Nothing on the SD card "
        "was changed.",
        member.c_str());
}

}  // namespace

// Reads the current member whole, its CRC checked at the close; on failure the message names
// the library's call and its code, as the library's own texts do.
MemberRead ReadCurrentMember(unzFile zip, const unz_file_info& info, const char* name,
                             std::unique_ptr<char[]>& data) {
    if (info.uncompressed_size > static_cast<uLong>(INT_MAX)) return {false, OutOfMemoryText(name)};
    data.reset(new (std::nothrow) char[info.uncompressed_size ? info.uncompressed_size : 1]);
    if (!data) return {false, OutOfMemoryText(name)};
    int err = unzOpenCurrentFile(zip);
    if (err != UNZ_OK)
        return {false, DamagedText(name, MessageText("unzOpenCurrentFile error %i", err))};
    int got = unzReadCurrentFile(zip, data.get(), static_cast<unsigned>(info.uncompressed_size));
    err = unzCloseCurrentFile(zip);
    if (got < 0 || static_cast<uLong>(got) != info.uncompressed_size)
        return {false, DamagedText(name, MessageText("unzReadCurrentFile error %i", got))};
    if (err != UNZ_OK)
        return {false, DamagedText(name, MessageText("unzCloseCurrentFile error %i", err))};
    return {};
}

// The current member's name and information; on failure, the message to show. A name that does
// not fit the name buffer, or that would leave \firmware, is never cut and never written.
MemberRead CurrentMemberInfo(unzFile zip, char (&name)[256], unz_file_info& info) {
    // One byte is held back: the library leaves a name that fills its buffer unterminated.
    int err = unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    if (err != UNZ_OK)
        return {false, DamagedText("?", MessageText("unzGetCurrentFileInfo error %i", err))};
    if (info.size_filename >= sizeof name)
        return {false, DamagedText(name, "its name is longer than 255 characters")};
    if (!MemberNameIsConfined(name)) return {false, LeadsOutText(name)};
    return {};
}

bool IsZipPackage(const std::string& path) { return EndsWithIgnoringCase(path, ".zip"); }

MemberRead TakeCurrentMember(unzFile zip, char (&name)[256], unz_file_info& info,
                             std::unique_ptr<char[]>& data) {
    MemberRead read = CurrentMemberInfo(zip, name, info);
    return read.ok ? ReadCurrentMember(zip, info, name, data) : read;
}

bool CheckZipMembers(unzFile zip, StoreReport& report) {
    int err = unzGoToFirstFile(zip);
    for (; err == UNZ_OK; err = unzGoToNextFile(zip)) {
        char name[kNameBufferSize] = {};
        unz_file_info info{};
        std::unique_ptr<char[]> data;
        MemberRead read = TakeCurrentMember(zip, name, info, data);
        if (!read.ok) {
            report.Failed(read.failure);
            return false;
        }
    }
    return err == UNZ_END_OF_LIST_OF_FILE;
}

// The members of an archive with their sizes, as its directory gives them.
std::vector<std::pair<std::string, long long>> ArchiveMembers(unzFile zip) {
    std::vector<std::pair<std::string, long long>> members;
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) {
        char name[kNameBufferSize] = {};
        unz_file_info info{};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;
        members.emplace_back(name, static_cast<long long>(info.uncompressed_size));
    }
    return members;
}

std::vector<DirectoryEntry> PackageFiles(const std::string& packagePath) {
    std::vector<DirectoryEntry> files;
    for (const DirectoryEntry& entry : ListDirectory(WithTrailingSeparator(packagePath)))
        if (entry.isRegularFile) files.push_back(entry);
    return files;
}

bool MemberNameIsConfined(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool IsFirmwarePackage(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(NativePath(path), error)) return true;
    return EndsWithIgnoringCase(path, ".zip") &&
           std::filesystem::is_regular_file(NativePath(path), error);
}

bool CheckFirmwarePackage(const std::string& packagePath, Prompt& prompt) {
    if (!EndsWithIgnoringCase(packagePath, ".zip")) return true;
    StoreReport report(prompt);
    unzFile zip = unzOpen(NativePath(packagePath).c_str());
    if (!zip) {
        report.Failed(MessageText("Failed to open '%s'", packagePath.c_str()));
        return false;
    }
    bool whole = CheckZipMembers(zip, report);
    unzClose(zip);
    return whole;
}
