#pragma once

#include <functional>
#include <string>

class Prompt;

// "Check for updates": opens the first address of links.txt in the system's browser through
// `openUrl`, and says so with the address when no browser could be started.
void OpenUpdatePage(Prompt& prompt, const std::function<bool(const std::string&)>& openUrl);
