#pragma once
#include <string>

#include "ludrin_version.h"  // made by the build from the project's version

// The program's own version, as its version record gives it: "1, 1, 2, 1".
constexpr const char* kFileVersion = LUDRIN_FILE_VERSION;

// The title form of a version text: "1, 1, 2, 1" gives "1.12".
std::string FormatVersionText(const std::string& version);
