#pragma once
#include <string>

// Card paths keep their drive form ("E:\pictures\pict0000.bmp") inside the program; this is
// the one place where they become native paths. A path without a drive letter that starts with
// a backslash belongs to no drive and maps to "" so that every file operation on it fails.
// Any other path is taken to be native already and is returned unchanged.
std::string NativePath(const std::string& path);

// The native path of the card path `path` ("E:\\pictures") beneath the card's mount point `root`
// ("/media/tech/SDCARD/pictures"); its letter is not looked at.
std::string NativePathUnder(std::string root, const std::string& path);

// Where a store writes: a card's drive ("E:") and its mount point, as the drive table tells them
// when the store begins. An empty letter stands for the PC's own files.
struct CardPlace {
    std::string letter;
    std::string root;
    bool lockSwitchOn = false;  // the drive table's word on the card's lock switch
};

// The place of a path: its card for a card path ("E:\\pictures"; an empty root when no card is
// at that letter), the PC for any other.
CardPlace CardPlaceOf(const std::string& path);

// Position of the last path separator ('\' or '/'), or npos.
size_t LastSeparator(const std::string& path);

// The text after the last separator, or the whole path when it has none.
std::string FileNamePart(const std::string& path);

// The path up to and including its last separator ("" when it has none).
std::string DirectoryPart(const std::string& path);

// The path followed by one separator: unchanged when it ends in '\' or '/'; otherwise '\' is
// added to a card path (drive form) and '/' to a native one.
std::string WithTrailingSeparator(const std::string& path);
