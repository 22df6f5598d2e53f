#include "batch/card_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "device/device_summary.h"
#include "device/parameter_records.h"
#include "firmware/firmware_deployment.h"
#include "labels/labels_actions.h"
#include "params/parameter_files.h"
#include "params/parameter_set.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "slideshow/ordered_import.h"
#include "slideshow/slideshow_files.h"

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The bytes of a file, or of every file in a folder and below.
unsigned long long SizeOf(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        auto size = fs::file_size(path, ec);
        return ec ? 0 : size;
    }
    unsigned long long total = 0;
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

std::string PartText(const std::string& path) {
    if (path.empty()) return "";
    std::string name = fs::path(WithoutTrailingSlash(path)).filename().string();
    return MessageText("%s (%llu bytes)", name.c_str(), SizeOf(path));
}

bool IsPictureName(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {".bmp", ".jpg", ".jpeg", ".png", ".gif", ".tif", ".tiff"})
        if (extension == known) return true;
    return false;
}

// The pictures of a folder, in the order of their names.
std::vector<std::string> PicturesInFolder(const std::string& folder) {
    std::vector<std::string> pictures;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && IsPictureName(entry.path().filename().string()))
            pictures.push_back(entry.path().string());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// True when the file can be opened for reading; else says which file and why, after the words
// the pages use.
bool Readable(const std::string& path, Prompt& prompt) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    prompt.Show(MessageText("Could not read file! '%s': %s", path.c_str(), std::strerror(errno)));
    return false;
}

// A parameter file that the pages would refuse is named with why, as "Load from PC" cannot say.
bool ParameterFileReadable(const std::string& path, Prompt& prompt) {
    DeviceBlock block;
    errno = 0;
    int read = DeviceBlockRead(block, path);
    if (read == DB_ERR_FORMAT) {
        prompt.Show(
            MessageText("Could not read file! '%s': not a parameter file (its records do not fit)",
                        path.c_str()));
        return false;
    }
    if (read != DB_OK) {
        prompt.Show(MessageText("Could not read file! '%s': %s", path.c_str(),
                                std::strerror(errno ? errno : EIO)));
        return false;
    }
    ParameterFields fields;
    if (DecodeParameterRecord(block, fields) != DB_OK) {
        prompt.Show(MessageText("No correct parameters in file! '%s'", path.c_str()));
        return false;
    }
    return true;
}

}  // namespace

bool CollectSlides(const std::vector<std::string>& paths, SlideList& slides, Prompt& prompt) {
    std::vector<std::string> pictures;
    bool whole = true;
    for (const std::string& path : paths) {
        if (WorkStopped()) return false;
        size_t refused = 0;
        bool listed = true;
        // Each play list is read on its own and its slides appended: the slideshows given are
        // put together, with no question about the slides read before.
        SlideList read;
        std::string playList = WithoutTrailingSlash(path) + "/slidshow.txt";
        std::error_code ec;
        if (!fs::exists(NativePath(path), ec)) {
            // A folder or picture that is not there says so, not that it is no picture.
            listed = Readable(NativePath(path), prompt);
        } else if (IsDirectory(path) && !fs::exists(playList, ec)) {
            // A folder of pictures without a play list: its pictures, in name order.
            std::vector<std::string> inFolder = PicturesInFolder(path);
            pictures.insert(pictures.end(), inFolder.begin(), inFolder.end());
        } else if (IsDirectory(path)) {
            listed = Readable(playList, prompt) &&
                     ReadSlideshow(read, playList, prompt, {}, {}, &refused);
        } else if (fs::path(path).extension() == ".txt") {
            listed = Readable(path, prompt) &&
                     ReadSlideshow(read, path, prompt, {}, {}, &refused);  // of any name
        } else {
            pictures.push_back(path);
        }
        while (read.Count() > 0) {
            auto slide = read.Remove(0);
            slides.Append(std::move(slide.first), std::move(slide.second));
        }
        whole = whole && listed && refused == 0;
    }
    size_t refused = 0;
    if (!pictures.empty() && !ImportSlides(
                                 slides, pictures, prompt, [] {}, &refused))
        return false;
    return whole && refused == 0 && !WorkStopped();
}

bool PrepareSet(const CardSet& set, PreparedSet& prepared, Prompt& prompt) {
    prepared.set = set;
    std::error_code ec;
    if (!set.firmware.empty() && !fs::exists(set.firmware, ec)) {
        prompt.Show(MessageText("Failed to open '%s'", set.firmware.c_str()));
        return false;
    }
    // A damaged package refuses the set: no card gets part of it. The package is then taken
    // once: every card gets those bytes, whatever happens to the source meanwhile.
    if (!set.firmware.empty()) {
        if (!CheckFirmwarePackage(set.firmware, prompt)) return false;
        prepared.firmware = std::make_shared<PackageSnapshot>();
        if (!prepared.firmware->Take(set.firmware, prompt)) return false;
    }
    if (!set.parameters.empty()) {
        // Loaded over the defaults, as the Parameter page loads it: a file without record 7
        // keeps the default extra-hot temperature and eco delay.
        SetInternalDefaults(prepared.parameters);
        DeviceSummary summary;
        if (!ParameterFileReadable(set.parameters, prompt)) return false;
        if (!LoadParameters(prepared.block, prepared.parameters, summary, set.parameters, prompt))
            return false;
        // What the Parameter page would refuse, no card gets.
        std::string refused = RefusedParametersText(prepared.parameters, set.parameters);
        if (!refused.empty()) {
            prompt.Show(refused);
            return false;
        }
    }
    if (!set.labels.empty()) {
        prepared.labels = DefaultLabels();
        if (!Readable(set.labels, prompt)) return false;
        if (!LoadLabels(set.labels, prepared.labels, prompt)) return false;
    }
    if (!set.slideshow.empty()) {
        // A picture refused refuses the set: no card gets a slideshow without it.
        if (!CollectSlides(set.slideshow, prepared.slides, prompt)) return false;
        if (prepared.slides.Count() == 0) {
            prompt.Show("No slides to save");
            return false;
        }
    }
    prepared.firmwareText = PartText(set.firmware);
    prepared.parametersText = PartText(set.parameters);
    prepared.labelsText = PartText(set.labels);
    for (const std::string& path : set.slideshow)
        prepared.slideshowText += (prepared.slideshowText.empty() ? "" : " + ") + PartText(path);
    return true;
}
