#include "firmware/firmware_deployment.h"

#include <strings.h>
#include <unzip.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/replacing_file.h"

namespace {

constexpr size_t kNameBufferSize = 256;
const char* const kStoringLabel = "Storing firmware package...";

bool EndsWithIgnoringCase(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

std::string SavedMessage(unsigned count) { return MessageText("%u files saved to SD card", count); }

std::string CouldNotWrite(const std::string& target) {
    return MessageText("File '%s' could not be written\n", target.c_str());
}

// One member: read whole, checked by its CRC at close, then written. False ends the loop.
bool UnpackCurrentMember(unzFile zip, const std::string& cardRoot, unsigned& count,
                         Prompt& prompt) {
    char name[kNameBufferSize] = {};
    unz_file_info info{};
    // One byte is held back: the library leaves a name that fills its buffer unterminated.
    int err = unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) {
        prompt.Show(MessageText("unzGetCurrentFileInfo error %i\n", err));
        return false;
    }
    std::string target = FirmwareTargetPath(cardRoot, name);
    if (info.size_filename >= kNameBufferSize) {
        prompt.Show(CouldNotWrite(target));  // a name that does not fit is never cut and written
        return true;
    }
    err = unzOpenCurrentFile(zip);
    if (err != UNZ_OK) {
        prompt.Show(MessageText("unzOpenCurrentFile error %i\n", err));
        return false;
    }
    std::unique_ptr<char[]> buffer;
    bool readOk = false;
    if (info.uncompressed_size <= static_cast<uLong>(INT_MAX))
        buffer.reset(new (std::nothrow) char[info.uncompressed_size ? info.uncompressed_size : 1]);
    if (!buffer) {
        prompt.Show("Out of memory\n");
    } else {
        int got =
            unzReadCurrentFile(zip, buffer.get(), static_cast<unsigned>(info.uncompressed_size));
        readOk = got >= 0 && static_cast<uLong>(got) == info.uncompressed_size;
        if (!readOk) prompt.Show(MessageText("unzReadCurrentFile error %i\n", got));
    }
    err = unzCloseCurrentFile(zip);
    if (err != UNZ_OK) prompt.Show(MessageText("unzCloseCurrentFile error %i\n", err));
    if (!readOk || err != UNZ_OK) return false;

    if (!MemberNameIsConfined(name) ||
        WriteWholeFile(target, buffer.get(), info.uncompressed_size) != 0)
        prompt.Show(CouldNotWrite(target));
    else
        ++count;
    return true;
}

// Copies the files into the card's firmware directories with progress shown; a cancel stops
// after the current file, and the files copied so far stay and are counted.
unsigned CopyFiles(const std::vector<DirectoryEntry>& files, const std::string& cardRoot,
                   Prompt& prompt) {
    unsigned count = 0;
    ProgressScope progress(kStoringLabel, files.size());
    for (size_t done = 0; done < files.size() && progress.Advance(done); ++done) {
        const DirectoryEntry& entry = files[done];
        std::string target = FirmwareTargetPath(cardRoot, entry.name);
        // A Linux file name may hold backslashes; the card's paths would read them as folders.
        if (MemberNameIsConfined(entry.name) && CopyFileReplacing(entry.fullPath, target)) {
            ++count;
        } else {
            prompt.Show(
                MessageText("Failed to copy '%s' to '%s'", entry.fullPath.c_str(), target.c_str()));
        }
    }
    return count;
}

}  // namespace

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

std::string FirmwareTargetPath(const std::string& cardRoot, const std::string& name) {
    bool picture = name.size() >= 4 && EndsWithIgnoringCase(name, ".bmp");
    return cardRoot + (picture ? "\\firmware\\img\\" : "\\firmware\\") + name;
}

void StoreFirmwarePackage(const std::string& packagePath, const std::string& cardRoot,
                          Prompt& prompt) {
    if (packagePath.empty()) {
        prompt.Show("Please enter a file name or directory first");
        return;
    }
    for (const std::string& dir : {cardRoot + "\\firmware", cardRoot + "\\firmware\\img"}) {
        if (!MakeDirectory(dir)) {
            prompt.Show(MessageText("Failed to create directory '%s'", dir.c_str()));
            return;
        }
    }
    if (EndsWithIgnoringCase(packagePath, ".zip"))
        UnpackFirmwareZip(packagePath, cardRoot, prompt);
    else
        CopyFirmwareDirectory(packagePath, cardRoot, prompt);
}

void CopyFirmwareDirectory(const std::string& packagePath, const std::string& cardRoot,
                           Prompt& prompt) {
    // Copying the card's own firmware onto itself would only empty its files.
    if (IsSameOrInside(packagePath, cardRoot + "\\firmware")) {
        prompt.Show(
            MessageText("The package directory '%s' lies in the SD card's own firmware directory",
                        packagePath.c_str()));
        return;
    }
    std::vector<DirectoryEntry> files;
    for (const DirectoryEntry& entry : ListDirectory(WithTrailingSeparator(packagePath)))
        if (entry.isRegularFile) files.push_back(entry);  // not sub-directories, pipes, devices
    unsigned count = CopyFiles(files, cardRoot, prompt);
    if (count == 0)
        prompt.Show("The directory does not contain any file or copy failed");
    else
        prompt.Show(SavedMessage(count));
}

void UnpackFirmwareZip(const std::string& packagePath, const std::string& cardRoot,
                       Prompt& prompt) {
    unzFile zip = unzOpen(NativePath(packagePath).c_str());
    if (!zip) {
        prompt.Show(MessageText("Failed to open '%s'", packagePath.c_str()));
        return;
    }
    unsigned count = 0;
    int err = unzGoToFirstFile(zip);
    if (err != UNZ_OK) {
        prompt.Show(MessageText("unzGoToFirstFile error %i\n", err));
    } else {
        unz_global_info global{};
        unzGetGlobalInfo(zip, &global);
        ProgressScope progress(kStoringLabel, global.number_entry);
        size_t done = 0;
        while (progress.Advance(done++) && UnpackCurrentMember(zip, cardRoot, count, prompt) &&
               unzGoToNextFile(zip) == UNZ_OK) {}
    }
    if (count > 0) prompt.Show(SavedMessage(count));
    unzClose(zip);
}
