#include "slideshow/slideshow_files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "slideshow/ordered_import.h"
#include "slideshow/picture_import.h"
#include "slideshow/slide_list.h"

namespace {

constexpr size_t kLinePiece = 291;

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

}  // namespace

bool AskToReplaceSlides(size_t slidesThere, Prompt& prompt, const std::function<void()>& clear) {
    if (slidesThere == 0) return true;
    PromptAnswer answer = prompt.Ask("Delete current image list?", PromptButtons::YesNoCancel);
    if (answer == PromptAnswer::Cancel) return false;
    if (answer == PromptAnswer::Yes) clear();
    return true;
}

bool ReadSlideshow(SlideList& slides, const std::string& playListPath, Prompt& prompt,
                   const std::function<bool()>& before, const std::function<void()>& appended,
                   size_t* refused) {
    FILE* file = OpenFile(playListPath, "rb");
    std::vector<std::string> lines;
    bool read = file && ReadLines(file, lines);
    if (file) std::fclose(file);
    if (!read) {
        prompt.Show("File could not be opened!");
        return false;
    }
    // Cancel (or the window closing) while the play list was read stops here, before a question.
    if (WorkStopped()) return false;
    if (before && !before()) return false;
    std::string dir = DirectoryPart(playListPath);
    std::vector<ListLine> listed;
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        ListLine parsed;
        if (!ParseLine(line, parsed)) continue;
        listed.push_back(parsed);
        paths.push_back(dir + parsed.name);
    }
    unsigned loaded = 0;
    bool whole = ImportInOrder(
        paths, "Loading slideshow...", prompt, [&](size_t index, OwnedPicture picture) {
            slides.Append(MakeListDisplayText(listed[index].name, listed[index].source),
                          std::move(picture));
            ++loaded;
            if (appended) appended();
        });
    if (whole && refused) *refused = paths.size() - loaded;
    if (!whole && !StoppingForClose())
        prompt.Show(MessageText("Cancelled: %u of %u slides were loaded", loaded,
                                static_cast<unsigned>(paths.size())));
    return true;
}
