#pragma once
#include <string>

class CardSession;

// Folders a store makes on the card, and takes away again when it wrote nothing into them.

// Creates a directory; a directory already there also counts as success. A directory made
// here is synced into its parent before success is reported.
bool MakeDirectory(const CardSession& session, const std::string& path);

// Removes the directory when it holds nothing (a store that made it and then wrote nothing
// leaves the card as it found it); anything else stays.
void RemoveDirectoryIfEmpty(const CardSession& session, const std::string& path);
