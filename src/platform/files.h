#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Reading files and folders on card paths or native paths; every path goes through NativePath.
// What a store writes goes through its card session instead (cardstore/).

// Opens a file as fopen does; a directory is never opened as a file (null, errno EISDIR).
FILE* OpenFile(const std::string& path, const char* mode);

// True when `path` names a directory.
bool DirectoryExists(const std::string& path);

struct DirectoryEntry {
    std::string name;
    std::string fullPath;  // the directory path given, followed by the name
    bool isDirectory = false;
    bool isRegularFile = false;  // not a directory, pipe, device or socket
};
// Every entry of the directory except "." and "..", in the order the file system returns them.
std::vector<DirectoryEntry> ListDirectory(const std::string& directory);

// True when `path` names the directory `directory` itself or something below it, however the
// two are written (links followed). False when either does not exist.
bool IsSameOrInside(const std::string& path, const std::string& directory);
