#pragma once
#include <cstddef>
#include <string>

#include "platform/file_calls.h"

// Writes that replace a file whole or not at all. The bytes go to a temporary file beside the
// target (".ludrin-XXXXXXXX.tmp"), are flushed to the device, and only then is the temporary
// renamed over the target and the directory synced. A write that fails at any step removes the
// temporary and leaves the old file as it was, so a full or pulled card never holds a cut-off file
// where the dispenser reads.

// One file being written in pieces; the target is a card path ("E:\labels.dat") or a native one.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();  // a file never committed is abandoned
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when the temporary could not be created, or the target exists and is no regular
    // file: nothing was touched.
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* data, size_t size);
    // Flushes, renames over the target and syncs the directory. True only when all of it worked.
    bool Commit();

private:
    void Abandon();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
};

// The bytes as the whole file. 0 on success, -1 when the file cannot be created, -3 when the
// bytes could not be written or synced; on failure the old file is left as it was.
int WriteWholeFile(const std::string& path, const void* data, size_t size);
