#pragma once
#include <string>

#include "platform/store_result.h"

class Prompt;

// Puts a firmware package, a directory or a .zip archive, on the card: its files into
// \firmware and its pictures (.bmp) into \firmware\img. Every message for the user goes to the
// prompt in order, each waiting for the user before the work goes on; the outcome is returned.
StoreResult StoreFirmwarePackage(const std::string& packagePath, const std::string& cardRoot,
                                 Prompt& prompt);

// Reads every member of a .zip package and checks its CRC and name, before any card is touched:
// false, with the damaged member named, when one fails. A directory package passes.
bool CheckFirmwarePackage(const std::string& packagePath, Prompt& prompt);

// True for what can be a firmware package: a directory, or a file named *.zip.
bool IsFirmwarePackage(const std::string& path);

std::string FirmwareTargetPath(const std::string& cardRoot, const std::string& name);

// Copies the regular files of the directory (not its sub-directories); a directory that is or
// lies inside the card's own \firmware is refused, and a name that would leave \firmware is
// reported as a failed copy.
// Each returns what it stored and how it ended.
StoreResult CopyFirmwareDirectory(const std::string& packagePath, const std::string& cardRoot,
                                  Prompt& prompt);

StoreResult UnpackFirmwareZip(const std::string& packagePath, const std::string& cardRoot,
                              Prompt& prompt);

// True when an archive member's name stays inside the firmware directory: not absolute, no
// drive, no ".." component ('/' and '\' both separate components).
bool MemberNameIsConfined(const std::string& name);
