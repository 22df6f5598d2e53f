#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A directory of its own for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& nativePath);
void WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::string& nativePath);
void WriteText(const std::string& nativePath, const std::string& text);
bool Exists(const std::string& nativePath);
