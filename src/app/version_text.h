#pragma once
#include <string>

// The program's own version, as its version record gives it.
constexpr const char* kFileVersion = "1, 1, 2, 1";

// The title form of a version text: "1, 1, 2, 1" gives "1.12".
std::string FormatVersionText(const std::string& version);
