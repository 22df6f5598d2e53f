#pragma once
#include <cstdio>
#include <string>
#include <vector>

// File operations on card paths or native paths; every path goes through NativePath.

// Opens a file as fopen does; a directory is never opened as a file (null, errno EISDIR).
FILE* OpenFile(const std::string& path, const char* mode);

// Creates a directory; a directory already there also counts as success. A directory made
// here is synced into its parent before success is reported.
bool MakeDirectory(const std::string& path);

// True when `path` names a directory.
bool DirectoryExists(const std::string& path);

// Removes the directory when it holds nothing (a store that made it and then wrote nothing
// leaves the card as it found it); anything else stays.
void RemoveDirectoryIfEmpty(const std::string& path);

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
