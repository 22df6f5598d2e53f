#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cardstore/content_digest.h"

// Reading a written file back from the device itself, past the page cache, to learn whether the
// medium kept it: a worn or counterfeit card can take every write and keep nothing, and a read
// that the cache answers would never notice.

enum class ReadBackResult { Kept, Differs, Unreadable };

class CardSession;

// Reads the native file back from its device (O_DIRECT with an aligned buffer where the file
// system allows it; else its cached pages are written and dropped first and it is read afresh)
// and compares its size and digest with what was written. Unreadable leaves the read's errno.
ReadBackResult ReadBackFromDevice(const CardSession& session, const std::string& nativePath,
                                  const ContentDigest& written);

// Opens the native file so that its reads come from the device: O_DIRECT where the file system
// allows it (`direct`); else its pages are written out and dropped from the cache before a fresh
// descriptor reads. -1 with errno set.
int OpenPastTheCache(const CardSession& session, const std::string& nativePath, bool direct);

// One file of many to read back, and what its read-back gave.
struct ReadBackItem {
    std::string nativePath;
    const ContentDigest* written = nullptr;
    ReadBackResult result = ReadBackResult::Kept;
    int error = 0;  // the read's errno when Unreadable
};

// Reads the files back two at a time (a card serves two requests at once faster than one after
// the other). `checked`, called on the calling thread, is told how many are done, once for each
// count from 0 to all of them; when it answers false the reading stops after the files under
// way, and the result is false.
bool ReadBackMany(const CardSession& session, std::vector<ReadBackItem>& items,
                  const std::function<bool(size_t)>& checked);

// True for a card path ("E:\labels.dat"): what is written there is read back before it counts.
bool IsCardPath(const std::string& path);
