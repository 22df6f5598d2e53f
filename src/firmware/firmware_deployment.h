#pragma once
#include <functional>
#include <string>

// Puts a firmware package, a directory or a .zip archive, on the card: its files into
// \firmware and its pictures (.bmp) into \firmware\img. Every message for the user goes to
// `message` in order, and the operation waits for it to return before going on.

using MessageCallback = std::function<void(const std::string& text)>;

void StoreFirmwarePackage(const std::string& packagePath, const std::string& cardRoot,
                          const MessageCallback& message);

std::string FirmwareTargetPath(const std::string& cardRoot, const std::string& name);

// Copies the regular files of the directory (not its sub-directories); a directory that is or
// lies inside the card's own \firmware is refused, and a name that would leave \firmware is
// reported as a failed copy.
void CopyFirmwareDirectory(const std::string& packagePath, const std::string& cardRoot,
                           const MessageCallback& message);

void UnpackFirmwareZip(const std::string& packagePath, const std::string& cardRoot,
                       const MessageCallback& message);

// True when an archive member's name stays inside the firmware directory: not absolute, no
// drive, no ".." component ('/' and '\' both separate components).
bool MemberNameIsConfined(const std::string& name);
