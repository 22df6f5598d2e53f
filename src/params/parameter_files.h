#pragma once
#include <string>

class CardSession;

#include "stores/store_result.h"

class Prompt;
struct DeviceBlock;
struct DeviceSummary;
struct ParameterSet;

// Parameter files (velparam.dat on the card, .par on the PC) are the whole device block.

// Encodes records 4 and 7 (and keeps a record 3 in step) from the parameter set into the block,
// then writes the whole block to `path`. Returns a device block result code.
int StoreParameters(const CardSession& session, DeviceBlock& block, const ParameterSet& set,
                    const std::string& path);
int StoreParameters(DeviceBlock& block, const ParameterSet& set, const std::string& path);

// "Store on SD card": the parameters as velparam.dat in the root of the card drive `cardRoot`
// ("E:"), read back before they count. The card's own device.dat, where it has one, gives the
// block its identity and counter records (the block becomes that one); else the block given is
// used. Tells the outcome through the prompt as it happens and returns it.
StoreResult StoreParametersOnCard(DeviceBlock& block, const ParameterSet& set,
                                  const std::string& cardRoot, Prompt& prompt);

// Reads `path` into the block and takes its records 4 and 7 into the parameter set, with the
// working-time texts made from the pairs and the summary rebuilt. Shows "Could not read file!"
// or "No correct parameters in file!" and returns false on failure.
bool LoadParameters(DeviceBlock& block, ParameterSet& set, DeviceSummary& summary,
                    const std::string& path, Prompt& prompt);
