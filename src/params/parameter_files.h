#pragma once
#include <string>

// Parameter files (velparam.dat on the card, .par on the PC) are the whole device block.

// Encodes records 4 and 7 (and keeps a record 3 in step) from the parameter set, then writes
// the whole shared block to `path`. Returns a device block result code.
int StoreParameters(const std::string& path);

// Reads `path` into the shared block and takes its records 4 and 7 into the parameter set,
// with the working-time texts made from the pairs and the summary rebuilt. Shows
// "Could not read file!" or "No correct parameters in file!" and returns false on failure.
bool LoadParameters(const std::string& path);
