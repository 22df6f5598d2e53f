#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/paths.h"

FILE* OpenFile(const std::string& path, const char* mode) {
    std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    return std::fopen(native.c_str(), mode);
}

bool CloseWrittenFile(FILE* file) {
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && ok;
}

int WriteWholeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = OpenFile(path, "wb");
    if (!f) return -1;
    size_t written = size ? std::fwrite(data, 1, size, f) : 0;
    bool closed = CloseWrittenFile(f);
    return written == size && closed ? 0 : -3;
}

bool MakeDirectory(const std::string& path) {
    std::string native = NativePath(path);
    if (native.empty()) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (::mkdir(native.c_str(), 0777) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<DirectoryEntry> ListDirectory(const std::string& directory) {
    std::vector<DirectoryEntry> entries;
    std::string native = NativePath(directory);
    if (native.empty()) return entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.c_str()), ::closedir);
    if (!dir) return entries;
    std::string nativeDir = native.back() == '/' ? native : native + "/";
    while (dirent* e = ::readdir(dir.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        bool isDir = ::stat((nativeDir + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({name, directory + name, isDir});
    }
    return entries;
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    FILE* in = OpenFile(source, "rb");
    if (!in) return false;
    FILE* out = OpenFile(target, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    while (ok) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n == 0) {
            ok = !std::ferror(in);
            break;
        }
        ok = std::fwrite(buffer.data(), 1, n, out) == n;
    }
    std::fclose(in);
    return CloseWrittenFile(out) && ok;
}

bool DeleteFile(const std::string& path) {
    std::string native = NativePath(path);
    return !native.empty() && std::remove(native.c_str()) == 0;
}
