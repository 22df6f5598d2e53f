#pragma once
#include <string>

// The address on line `lineIndex` (0-based) of links.txt beside the executable, with "http://"
// put in front when the line has no such scheme. On failure a message has been shown.
bool LinkList(int lineIndex, std::string& url);
