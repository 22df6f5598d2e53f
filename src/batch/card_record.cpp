#include "batch/card_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

const std::vector<std::string> kColumns = {"time",     "volume UUID", "label",     "device code",
                                           "firmware", "parameters",  "slideshow", "labels",
                                           "result",   "check"};
// The column names of records written before cards were checked: the header is brought up to
// date at the next append (the lines before it have no check, which reads as empty).
const std::vector<std::string> kColumnsBeforeCheck(kColumns.begin(), kColumns.end() - 1);

std::string Quoted(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A message of several lines as one: the record keeps one line per card.
std::string OnOneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Writes all of the text with one call where the system allows it; an appended line lands
// whole, after every line before it.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string CardRecordPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    return base + "/ludrin/cards.csv";
}

std::string CsvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + Quoted(fields[i]);
    return line + "\n";
}

namespace {

// The record opened for appending and locked, as the file its path names now (a header brought
// up to date replaces the file under the lock); -1 with errno set.
int OpenLocked(const std::string& path) {
    for (;;) {
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        // The lock keeps the header single and each line whole against another program's append.
        ::flock(fd, LOCK_EX);
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
            opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
}

// A record whose header lacks the later columns gets today's header, the lines kept as they
// are: written beside it and renamed over it while its lock is held.
enum class Header { Current, Replaced, Failed };
Header UpdateHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    std::getline(in, first);
    if (first + "\n" != CsvLine(kColumnsBeforeCheck)) return Header::Current;
    std::string rest{std::istreambuf_iterator<char>(in), {}};
    std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Header::Failed;
    bool written = WriteAll(fd, CsvLine(kColumns) + rest) && ::fsync(fd) == 0;
    ::close(fd);
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return Header::Replaced;
    int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return Header::Failed;
}

}  // namespace

std::string AppendCardRecord(const std::string& path, const CardRecordLine& l) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    int fd = OpenLocked(path);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string text;
    Header header = Header::Current;
    if (::fstat(fd, &st) == 0 && st.st_size == 0)
        text = CsvLine(kColumns);
    else
        header = UpdateHeader(path);
    if (header != Header::Current) {
        // Failed: nothing is appended. Replaced: the line goes into the new file.
        std::string error = header == Header::Failed ? std::strerror(errno) : "";
        ::close(fd);
        if (!error.empty()) return error;
        fd = OpenLocked(path);
        if (fd < 0) return std::strerror(errno);
    }
    text += CsvLine({l.time, l.volumeUuid, l.label, l.deviceCode, l.firmware, l.parameters,
                     l.slideshow, l.labels, OnOneLine(l.result), l.check});
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string error = written ? "" : std::strerror(errno);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return error;
}

std::string RecordTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}
