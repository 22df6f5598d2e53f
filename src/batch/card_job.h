#pragma once
#include <functional>
#include <string>

#include "stores/store_result.h"

class Prompt;
struct PreparedSet;

// What the per-card routine tells its front end as it goes: a part begins ("firmware",
// "parameters", "slideshow", "labels") and a part ended with its result. `stopped` is asked
// before each part: true ends the set there.
struct SetWritingEvents {
    std::function<void(const char* part)> partBegins = [](const char*) {};
    std::function<void(const char* part, const StoreResult& result)> partEnded =
        [](const char*, const StoreResult&) {};
    std::function<bool()> stopped = [] { return false; };
};

// Writes the prepared set onto the card drive `card` ("E:") with the pages' own store functions,
// in their order (firmware, parameters, slideshow, labels), each staged and read back; the
// card's lock is held for the whole set. A write-protected card is refused before anything is
// written; after a part that did not succeed, the card gets no more of the set. Messages go to
// `prompt` as they happen; the whole set's result (every part's messages and files, the worst
// outcome) is returned. The window, the command line and the batch all store through this.
StoreResult WriteSetOnCard(const PreparedSet& set, const std::string& card, Prompt& prompt,
                           const SetWritingEvents& events = {});

// The device code of the card's \device.dat, or kNoDeviceData.
std::string DeviceCodeOn(const std::string& card);

// What the table and the record say for a card without device data.
extern const char* const kNoDeviceData;
