#pragma once
#include <string>

// A message made from a printf format ("'%s' is no image!"), as long as it needs: a long path
// is never cut.
std::string MessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));
