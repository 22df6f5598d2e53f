#pragma once
#include <string>

class Prompt;

// The address on line `lineIndex` (0-based) of links.txt beside the executable, with "http://"
// put in front when the line has no such scheme. On failure the prompt has shown why.
bool LinkList(int lineIndex, std::string& url, Prompt& prompt);
