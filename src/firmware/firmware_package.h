#pragma once
#include <unzip.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

class Prompt;
class StoreReport;

// A firmware package as the PC holds it, a directory of files or a .zip archive: reading it and
// checking it (names, CRC, sizes), apart from storing it onto a card. The store reads its
// members through these, and the set of many cards checks a package with them before any card.

// True for a path that names a .zip package (the extension in any case).
bool IsZipPackage(const std::string& path);

// True for what can be a firmware package: a directory, or a file named *.zip.
bool IsFirmwarePackage(const std::string& path);

// True when an archive member's name stays inside the firmware directory: not absolute, no
// drive, no ".." component ('/' and '\' both separate components).
bool MemberNameIsConfined(const std::string& name);

// The regular files of a directory package (not sub-directories, pipes, devices).
std::vector<DirectoryEntry> PackageFiles(const std::string& packagePath);

// The members of an archive with their sizes, as its directory gives them.
std::vector<std::pair<std::string, long long>> ArchiveMembers(unzFile zip);

// How reading a member ended: done, or the failure's message for the user.
struct MemberRead {
    bool ok = true;
    std::string failure;
};

// The current member's name and information; on failure, the message to show. A name that does
// not fit the name buffer, or that would leave \firmware, is never cut and never written.
MemberRead CurrentMemberInfo(unzFile zip, char (&name)[256], unz_file_info& info);

// Reads the current member whole into `data`, its CRC checked at the close; on failure the
// message names the library's call and its code, as the library's own texts do, or says that
// the memory could not be had.
MemberRead ReadCurrentMember(unzFile zip, const unz_file_info& info, const char* name,
                             std::unique_ptr<char[]>& data);

// The current member's name, information and bytes: CurrentMemberInfo, then ReadCurrentMember.
MemberRead TakeCurrentMember(unzFile zip, char (&name)[256], unz_file_info& info,
                             std::unique_ptr<char[]>& data);

// Reads every member of the archive and checks its CRC and name; false, with the damaged member
// told to the report, when one fails.
bool CheckZipMembers(unzFile zip, StoreReport& report);

// Reads every member of a .zip package and checks its CRC and name, before any card is touched:
// false, with the damaged member named, when one fails. A directory package passes.
bool CheckFirmwarePackage(const std::string& packagePath, Prompt& prompt);
