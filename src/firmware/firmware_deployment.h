#pragma once
#include <string>

#include "cardstore/store_room.h"
#include "firmware/firmware_package.h"
#include "stores/store_result.h"

class CardSession;
class Prompt;

// Puts a firmware package, a directory or a .zip archive, on the card: its files into
// \firmware and its pictures (.bmp) into \firmware\img. Every message for the user goes to the
// prompt in order, each waiting for the user before the work goes on; the outcome is returned.
StoreResult StoreFirmwarePackage(const std::string& packagePath, const std::string& cardRoot,
                                 Prompt& prompt);

std::string FirmwareTargetPath(const std::string& cardRoot, const std::string& name);

// The room the package takes on the card `cardRoot` ("E:"), against the room of the files it
// replaces there and the card's free room, as its store works it out.
StoreRoom FirmwarePackageRoom(const CardSession& session, const std::string& packagePath,
                              const std::string& cardRoot);

// Copies the regular files of the directory (not its sub-directories); a directory that is or
// lies inside the card's own \firmware is refused, and a name that would leave \firmware is
// reported as a failed copy.
// Each returns what it stored and how it ended.
StoreResult CopyFirmwareDirectory(const std::string& packagePath, const std::string& cardRoot,
                                  Prompt& prompt);

StoreResult UnpackFirmwareZip(const std::string& packagePath, const std::string& cardRoot,
                              Prompt& prompt);
