/*
 * Fetches a text of factory defaults over HTTP and puts its values into a parameter set, with
 * internal defaults as the fallback. CheckFactorySettings chains the steps: LinkList gives the
 * address, DownloadDefaults collects the text and ApplyDefaultsText picks the values out by name.
 * Each step runs only if the one before succeeded; when the chain fails without being stopped, the
 * user is asked about the internal defaults. DefaultsKeys, IntegerField and TimeIndex share one
 * numbering of the keys and must change together.
 */
#include "params/factory_defaults.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "net/http_get.h"
#include "net/link_list.h"
#include "params/parameter_set.h"
#include "platform/progress.h"
#include "platform/prompt.h"

// The position is the key's number: 0 to 12 are integers in the order of IntegerField, 13 to 26
// are times. Names are found by plain search, so one that begins another, as Portion begins
// PortionCust, has to come first in the text.
const char* const DefaultsKeys[27] = {
    "CwTemp",       "HwPreTemp", "HwTemp",   "Portion",  "Co2Cust",      "PortionCust",
    "TouchTones",   "Language",  "ExtraHot", "EcoMode",  "ExtraHotTemp", "EcoModeDelay",
    "WorkingTimer", "MonStart",  "TueStart", "WedStart", "ThuStart",     "FriStart",
    "SatStart",     "SunStart",  "MonEnd",   "TueEnd",   "WedEnd",       "ThuEnd",
    "FriEnd",       "SatEnd",    "SunEnd"};

namespace {

constexpr int kTimeLimitSeconds = 10;
constexpr size_t kMaxTextBytes = 1 << 20;  // a defaults text is a few hundred bytes
constexpr int kFirstTimeKey = 13;

int32_t* IntegerField(ParameterSet& p, int key) {
    ParameterFields& f = p.fields;
    int32_t* fields[kFirstTimeKey] = {&f.CwTemp,
                                      &f.HwPreTemp,
                                      &f.HwTemp,
                                      &f.Portion,
                                      &f.Co2Cust,
                                      &f.PortionCust,
                                      &f.TouchTones,
                                      &f.Language,
                                      &f.ExtraHot,
                                      &f.EcoMode,
                                      &p.extra.ExtraHotTemp,
                                      &p.extra.EcoModeDelay,
                                      &f.WorkingTimer};
    return fields[key];
}

// Working-time text index of a time key: starts of Monday to Sunday, then their ends.
int TimeIndex(int key) {
    // Starts and ends alternate in the set: MonStart, key 13, gives 0, MonEnd, key 20, gives 1,
    // and SunEnd, key 26, gives 13.
    int k = key - kFirstTimeKey;
    return k < 7 ? 2 * k : 2 * (k - 7) + 1;
}

// Skipped between a name and its value, so CwTemp = 5 yields 5. A value ends at the same bytes
// except the equals sign.
bool IsSeparator(unsigned char c) { return c <= 32 || c > 127 || c == '='; }
bool EndsValue(unsigned char c) { return c <= 32 || c > 127; }

// Reads a C integer as "%i" does: sign, then 0x for hexadecimal or 0 for octal.
bool ReadInteger(const char* text, int32_t& value, const char** end) {
    char* stop = nullptr;
    long long v = std::strtoll(text, &stop, 0);
    if (stop == text) return false;
    // Limits instead of wrapping: 3000000000 becomes 2147483647.
    value = static_cast<int32_t>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    if (end) *end = stop;
    return true;
}

}  // namespace

bool DownloadDefaults(const std::string& url, std::string& text, Prompt& prompt,
                      const SecondsClock& now) {
    // The limit covers connecting and every pass, also those in which data keeps arriving.
    long long start = now();
    HttpGet* stream = HttpGetOpen(url, kTimeLimitSeconds * 1000);
    if (!stream) {
        prompt.Show("Sorry, link is no valid URL");
        return false;
    }
    bool result = false;
    bool tooLong = false;
    size_t received = 0;  // counted apart from the text, which ends at a 0 byte
    int finished = 0;
    char buffer[4096];
    for (;;) {
        stream->Poll();
        uint32_t n = stream->Read(buffer, sizeof buffer);
        if (n > 0) {
            // Five bytes with a 0 as the third add two to the text but five to received, so the
            // size limit counts dropped bytes too.
            text.append(buffer, strnlen(buffer, n));
            received += n;
            if ((tooLong = received > kMaxTextBytes) || finished > 0) break;
        } else if (stream->IsDone()) {
            result = true;
            // A finished stream must stay empty for ten passes; data that still turns up ends the
            // loop at once, and Complete then decides.
            if (++finished == 10) break;
        }
        // With a start at 100, time is up at 111. The result is still false then, so the check
        // after the loop adds no second message.
        if (!result && now() > start + kTimeLimitSeconds) {
            prompt.Show("Sorry, timeout while downloading defaults");
            break;
        }
        if (WorkStopped()) break;  // Cancel, or the window closing: nothing more is said
        if (n == 0) stream->WaitForData(5);
    }
    if (WorkStopped()) {
        stream->Release();
        return false;
    }
    if (tooLong || (result && !stream->Complete())) {  // no more than a part of the text
        prompt.Show("Sorry, download of defaults incomplete");
        result = false;
    }
    stream->Release();
    return result;
}

// Names missing from the text leave their values alone. Values set before an error stay in p, and
// fillFields is not called then, so the caller must be ready to drop or reset p.
bool ApplyDefaultsText(ParameterSet& p, const std::string& text, Prompt& prompt,
                       const std::function<void()>& fillFields) {
    bool found = false;
    for (int key = 0; key < 27; ++key) {
        size_t at = text.find(DefaultsKeys[key]);
        if (at == std::string::npos) continue;
        size_t begin = at + std::char_traits<char>::length(DefaultsKeys[key]);
        while (begin < text.size() && IsSeparator(static_cast<unsigned char>(text[begin]))) ++begin;
        if (begin >= text.size()) continue;
        size_t end = begin;
        while (end < text.size() && !EndsValue(static_cast<unsigned char>(text[end]))) ++end;
        std::string value = text.substr(begin, end - begin);
        found = true;
        if (key < kFirstTimeKey) {
            int32_t number = 0;
            if (!ReadInteger(value.c_str(), number, nullptr)) {
                prompt.Show("Sorry, defaults file contains invalid integer values");
                return false;
            }
            *IntegerField(p, key) = number;
        } else {
            int32_t hour = 0, minute = 0;
            const char* rest = nullptr;
            // For 7:30 the hour stops at the colon and the minute is read behind it. Only the form
            // is tested; the text itself is stored, and the page parses it when showing it.
            bool valid = ReadInteger(value.c_str(), hour, &rest) && *rest == ':' &&
                         ReadInteger(rest + 1, minute, nullptr);
            if (!valid) {
                prompt.Show("Sorry, defaults file contains invalid time");
                return false;
            }
            p.workingTimeTexts[TimeIndex(key)] = value;
        }
    }
    if (!found) {
        prompt.Show("Sorry, defaults file does not contain valid data");
        return false;
    }
    fillFields();
    return true;
}

void CheckFactorySettings(ParameterSet& set, Prompt& prompt,
                          const std::function<void()>& fillFields, const SecondsClock& now) {
    std::string url, text;
    if (LinkList(1, url, prompt) && DownloadDefaults(url, text, prompt, now) &&
        ApplyDefaultsText(set, text, prompt, fillFields)) {
        prompt.Show("Defaults successfully downloaded and set");
        return;
    }
    // After a cancel the question about internal defaults would be out of place, so nothing more
    // is asked.
    if (WorkStopped()) return;
    if (prompt.Ask("Set internal defaults?", PromptButtons::YesNo) == PromptAnswer::Yes) {
        SetInternalDefaults(set);
        fillFields();
    }
}
