/*
 * Gives a test its own scratch directory and small helpers that read and write whole files in
 * binary mode, so bytes and line ends pass through unchanged.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so the buffer must be writable and path_ is taken
    // from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "ludrin-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<uint8_t> ReadBytes(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& nativePath, const std::vector<uint8_t>& bytes) {
    std::ofstream out(nativePath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& nativePath, const std::string& text) {
    std::ofstream out(nativePath, std::ios::binary);
    out << text;
}

bool Exists(const std::string& nativePath) { return std::filesystem::exists(nativePath); }
