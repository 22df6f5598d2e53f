#pragma once

// "Check for updates": opens the first address of links.txt in the system's browser.
void OpenUpdatePage();
