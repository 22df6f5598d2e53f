#pragma once
#include <string>

// A message made from a printf format, as long as its text needs: a long path is never cut.
std::string MessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));
