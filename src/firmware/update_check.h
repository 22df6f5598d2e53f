#pragma once

class Prompt;

// "Check for updates": opens the first address of links.txt in the system's browser, and says
// so with the address when no browser could be started.
void OpenUpdatePage(Prompt& prompt);
