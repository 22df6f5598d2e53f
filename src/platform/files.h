#pragma once
#include <cstdio>
#include <string>
#include <vector>

// File operations on card paths or native paths; every path goes through NativePath.

FILE* OpenFile(const std::string& path, const char* mode);

// Writes the bytes as the whole file. 0 on success, -1 when the file cannot be created,
// -3 when not every byte reached the file (a short write, or an error at flush or close).
int WriteWholeFile(const std::string& path, const void* data, size_t size);

// Closes a file that was written, and tells whether everything written reached it.
bool CloseWrittenFile(FILE* file);

// Creates a directory; a directory already there also counts as success.
bool MakeDirectory(const std::string& path);

struct DirectoryEntry {
    std::string name;
    std::string fullPath;  // the directory path given, followed by the name
    bool isDirectory = false;
};
// Every entry of the directory except "." and "..", in the order the file system returns them.
std::vector<DirectoryEntry> ListDirectory(const std::string& directory);

// Copies a file onto a path, replacing a file there; false when not every byte arrived.
bool CopyFileReplacing(const std::string& source, const std::string& target);

bool DeleteFile(const std::string& path);
