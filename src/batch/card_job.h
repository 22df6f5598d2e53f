#pragma once
#include <string>

class CardSink;
struct PreparedSet;

// Writes the set onto the card drive `card` ("E:") as the four pages' buttons would, in their
// order (firmware, parameters, slideshow, labels), each staged and read back: first its device
// code is read from \device.dat, then the card's lock is taken for the whole set. A
// write-protected card is refused before anything is written; after a part that failed, the
// card gets no more of the set. Everything it says and its
// progress go to `sink`; a stop there ends it at its next step. Runs on the job's own thread,
// whose drives and progress are set (ThreadSeams).
void WriteSetOnCard(const PreparedSet& set, const std::string& card, CardSink& sink);

// What the table and the record say for a card without device data.
extern const char* const kNoDeviceData;
