#include "net/link_list.h"

#include <cctype>
#include <cstdio>

#include "platform/files.h"
#include "platform/prompt.h"
#include "platform/services.h"

namespace {

// Line `index` as a text-mode fgets into a 256-byte buffer would give it: CR LF reads as one
// line break, and each read takes at most 255 characters up to and including the line break.
bool ReadLine(FILE* file, int index, std::string& line) {
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::string normalised;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) normalised += text[i];
    size_t position = 0;
    for (int k = 0; k <= index; ++k) {
        if (position >= normalised.size()) {
            line.clear();
            return true;
        }
        size_t end = position;
        while (end < normalised.size() && end - position < 255 && normalised[end] != '\n') ++end;
        if (end < normalised.size() && end - position < 255 && normalised[end] == '\n') ++end;
        line = normalised.substr(position, end - position);
        position = end;
    }
    return true;
}

// "https://host", "ftp://host": a scheme name (a letter, then letters, digits, '+', '-', '.')
// before "://". Such an address is taken as it stands.
bool HasScheme(const std::string& line) {
    size_t colon = line.find("://");
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(line[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

bool LinkList(int lineIndex, std::string& url, Prompt& prompt) {
    FILE* file = nullptr;
    for (const std::string& dir : ProgramFileDirs())
        if (!file) file = OpenFile(dir + "/links.txt", "rb");
    if (!file) {
        prompt.Show("Sorry, link text file not found");
        return false;
    }
    std::string line;
    ReadLine(file, lineIndex, line);
    std::fclose(file);
    unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
    if (line.empty() || first <= ' ' || first == 127 || first > 127) {
        prompt.Show("Sorry, link text file error");
        return false;
    }
    size_t lineBreak = line.find('\n');
    if (lineBreak != std::string::npos) line.resize(lineBreak);
    url = HasScheme(line) ? line : "http://" + line;
    return true;
}
