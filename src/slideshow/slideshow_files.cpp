#include "slideshow/slideshow_files.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "card/drive_tracking.h"
#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "platform/replacing_file.h"
#include "slideshow/ordered_import.h"
#include "slideshow/picture_import.h"
#include "slideshow/slide_list.h"

namespace {

constexpr size_t kLinePiece = 291;

void DeleteOldPictures(const std::string& dir) {
    for (const DirectoryEntry& e : ListDirectory(dir)) {
        bool bmp =
            e.name.size() >= 4 && strcasecmp(e.name.c_str() + e.name.size() - 4, ".bmp") == 0;
        if (bmp && !e.isDirectory) DeleteFile(e.fullPath);
    }
}

// The lines of a text file as a text-mode read with a 292-character buffer gives them:
// CR LF or LF ends a line, and a longer line comes in pieces of 291 characters. False on a
// read error, which is no shorter file.
bool ReadLines(FILE* file, std::vector<std::string>& lines) {
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    if (std::ferror(file)) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (size_t p = 0; p < line.size() || p == 0; p += kLinePiece) {
            lines.push_back(line.substr(p, kLinePiece));
            if (line.empty()) break;
        }
        start = end + 1;
    }
    return true;
}

// One play list line "pictNNNN.bmp[source]": the picture's name and its source.
struct ListLine {
    std::string name;
    std::string source;
};

// The line's picture name and source; false for a line without "[".
bool ParseLine(const std::string& line, ListLine& parsed) {
    size_t bracket = line.find('[');
    if (bracket == std::string::npos) return false;
    parsed.name = line.substr(0, bracket);
    parsed.source = line.substr(bracket + 1);
    std::string& source = parsed.source;
    while (!source.empty() && static_cast<unsigned char>(source.back()) < 32) source.pop_back();
    if (!source.empty() && source.back() == ']') source.pop_back();
    return true;
}

// Writes every slide's picture into `dir` and adds a play list line for each one written, with
// progress shown; the progress ends before the caller's messages. A cancel stops after the
// current picture. True when all were written.
bool WritePictures(const SlideList& slides, const std::string& dir, std::string& lines,
                   Prompt& prompt) {
    ProgressScope progress("Saving slideshow...", slides.Count());
    bool allWritten = true;
    for (unsigned i = 0; i < slides.Count(); ++i) {
        if (!progress.Advance(i)) return false;
        std::string picturePath = dir + PictureFileName(i);
        if (!SavePictureBmp(slides.Picture(i), picturePath)) {
            prompt.Show(MessageText("Failed to save '%s'", picturePath.c_str()));
            allWritten = false;
            continue;
        }
        lines += PictureFileName(i) + "[" + slides.SourceOf(i) + "]\r\n";
    }
    return allWritten;
}

}  // namespace

std::string PictureFileName(unsigned index) {
    char name[32];
    std::snprintf(name, sizeof name, "pict%04u.bmp", index);
    return name;
}

bool WriteSlideshow(const SlideList& slides, const std::string& playListPath,
                    SlideshowTarget target, Prompt& prompt) {
    ReplacingFile playList(playListPath);
    if (!playList.IsOpen()) {
        prompt.Show("Could not write to SD card!");
        return false;
    }
    std::string dir = DirectoryPart(playListPath);
    if (target == SlideshowTarget::Card) DeleteOldPictures(dir);
    std::string lines = "Time=5\r\n";
    bool allWritten = WritePictures(slides, dir, lines, prompt);
    if (!playList.Write(lines.data(), lines.size()) || !playList.Commit()) {
        prompt.Show("Could not write to SD card!");
        return false;
    }
    if (!allWritten) return false;
    prompt.Show(MessageText("Saved slideshow to '%s'", dir.c_str()));
    return true;
}

bool SaveSlideshowToCard(const SlideList& slides, const DriveTracking& drive, Prompt& prompt) {
    if (drive.SelectedDrive().empty()) {
        prompt.Show("SD card not inserted or no drive selected");
        return false;
    }
    std::string dir = drive.SelectedDrive() + "\\pictures";
    if (!MakeDirectory(dir)) {
        prompt.Show(MessageText("Failed to create directory '%s'", dir.c_str()));
        return false;
    }
    return WriteSlideshow(slides, dir + "\\slidshow.txt", SlideshowTarget::Card, prompt);
}

bool ReadSlideshow(SlideList& slides, const std::string& playListPath, Prompt& prompt,
                   const std::function<void()>& cleared, const std::function<void()>& appended) {
    FILE* file = OpenFile(playListPath, "rb");
    std::vector<std::string> lines;
    bool read = file && ReadLines(file, lines);
    if (file) std::fclose(file);
    if (!read) {
        prompt.Show("File could not be opened!");
        return false;
    }
    if (slides.Count() > 0) {
        PromptAnswer answer = prompt.Ask("Delete current image list?", PromptButtons::YesNoCancel);
        if (answer == PromptAnswer::Cancel) return false;
        if (answer == PromptAnswer::Yes) {
            slides.Clear();
            if (cleared) cleared();
        }
    }
    std::string dir = DirectoryPart(playListPath);
    std::vector<ListLine> listed;
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        ListLine parsed;
        if (!ParseLine(line, parsed)) continue;
        listed.push_back(parsed);
        paths.push_back(dir + parsed.name);
    }
    ImportInOrder(paths, "Loading slideshow...", prompt, [&](size_t index, OwnedPicture picture) {
        slides.Append(MakeListDisplayText(listed[index].name, listed[index].source),
                      std::move(picture));
        if (appended) appended();
    });
    return true;
}
