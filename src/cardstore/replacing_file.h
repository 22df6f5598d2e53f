#pragma once
#include <cstddef>
#include <string>

#include "cardstore/content_digest.h"
#include "cardstore/file_calls.h"

class CardSession;

// Writes that replace a file whole or not at all. The bytes go to a temporary file beside the
// target (".ludrin-XXXXXXXX.tmp"), are flushed to the device, and only then is the temporary
// renamed over the target and the directory synced. A write that fails at any step removes the
// temporary and leaves the old file as it was, so a full or pulled card never holds a cut-off file
// where the dispenser reads. A file for the card (a path in drive form) is read back from the
// device after the flush and replaces the old one only when the card gave the same bytes back.

// One file being written in pieces; the target is a card path ("E:\labels.dat") or a native one.
class ReplacingFile {
public:
    ReplacingFile(const CardSession& session, const std::string& path);
    ~ReplacingFile();  // a file never committed is abandoned
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when the temporary could not be created, or the target exists and is no regular
    // file: nothing was touched.
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* data, size_t size);
    // Flushes, reads back (on the card), renames over the target and syncs the directory. True
    // only when all of it worked.
    bool Commit();
    // True when the commit failed because the card did not give back what was written, or
    // could not be read back (ReadBackError() then tells the read's errno).
    bool NotKept() const { return notKept_; }
    int ReadBackError() const { return readBackError_; }
    // The errno of the step that failed; 0 when none did.
    int Error() const { return error_; }

private:
    void Abandon();
    bool Fail();
    const CardSession& session_;

    bool verify_ = false;
    ContentDigest written_;
    bool notKept_ = false;
    int readBackError_ = 0;
    int error_ = 0;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
};

enum WholeFileResult {
    WHOLE_FILE_OK = 0,
    WHOLE_FILE_ERR_CREATE = -1,     // the file cannot be created
    WHOLE_FILE_ERR_WRITE = -3,      // the bytes could not be written or synced
    WHOLE_FILE_ERR_NOT_KEPT = -7,   // the card gave other bytes back (or none)
    WHOLE_FILE_ERR_READ_ONLY = -8,  // the medium refused writes as read-only
    WHOLE_FILE_ERR_UNREAD = -9,     // the card's file could not be read back; errno tells why
};

// The bytes as the whole file; a WholeFileResult. On failure the old file is left as it was.
int WriteWholeFile(const CardSession& session, const std::string& path, const void* data,
                   size_t size);
