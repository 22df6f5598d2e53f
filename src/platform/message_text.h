#pragma once
#include <string>

// The one way the program tells the user something: a modal message with OK through the
// program's prompt. The text is made as long as it needs; a long path is never cut.

// A message made from a printf format ("'%s' is no image!").
std::string MessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the text with OK.
void ShowMessage(const std::string& text);
