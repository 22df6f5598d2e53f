#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/content_digest.h"

// Reading a written file back from the device itself, past the page cache, to learn whether the
// medium kept it: a worn or counterfeit card can take every write and keep nothing, and a read
// that the cache answers would never notice.

enum class ReadBackResult { Kept, Differs, Unreadable };

// Reads the native file back from its device (O_DIRECT with an aligned buffer where the file
// system allows it; else its cached pages are written and dropped first and it is read afresh)
// and compares its size and digest with what was written.
ReadBackResult ReadBackFromDevice(const std::string& nativePath, const ContentDigest& written);

// True for a card path ("E:\labels.dat"): what is written there is read back before it counts.
bool IsCardPath(const std::string& path);

// The message for files that the card did not keep: names them (or says how many when they are
// many), and whether the card's files are as they were.
std::string NotKeptText(const std::vector<std::string>& files, bool cardUnchanged);
