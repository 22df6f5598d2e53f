#pragma once
#include <functional>
#include <string>

class Prompt;
struct ParameterSet;

// Factory defaults fetched as a text of "Key=value" tokens from the second address of
// links.txt. `fillFields` shows the parameter set in the page after it changed.

// The seconds of a clock that the download's time limit is counted on.
using SecondsClock = std::function<long long()>;

// The hidden "Check for factory settings" command: download and apply, or on any failure offer
// the built-in defaults.
void CheckFactorySettings(ParameterSet& set, Prompt& prompt,
                          const std::function<void()>& fillFields, const SecondsClock& now);

// Fetches the text at `url` into `text`. True when the transfer was seen to end whole; false on
// a refused address, a transfer cut short, a text of more than 1 MB, or the 10-second limit
// that connecting counts against too (each with its message).
bool DownloadDefaults(const std::string& url, std::string& text, Prompt& prompt,
                      const SecondsClock& now);

// Takes the values of the text over into the parameter set. True when at least one key was
// found and every value found was valid; otherwise a message and false.
bool ApplyDefaultsText(ParameterSet& set, const std::string& text, Prompt& prompt,
                       const std::function<void()>& fillFields);

// The keys in the order they are looked up.
extern const char* const DefaultsKeys[27];
