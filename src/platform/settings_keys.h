#pragma once

// Every entry of the settings store, named once: its section, its entry and the default a
// missing entry reads as.
struct SettingsEntry {
    const char* section;
    const char* entry;
};

// The card drive last chosen ("E:"); "" for none.
inline constexpr SettingsEntry kChosenDrive{"Device", "Drive"};
inline constexpr const char* kChosenDriveDefault = "";

// The firmware package path last stored; "" for none.
inline constexpr SettingsEntry kFirmwarePackage{"Device", "Firmware"};
inline constexpr const char* kFirmwarePackageDefault = "";

// The main window's placement: how it was shown (1 normal, 3 maximised) and its normal frame.
// A missing or non-positive size means the first-run size, a missing corner 0, 0.
inline constexpr const char* kPlacementSection = "Main Window";
inline constexpr SettingsEntry kPlacementShow{kPlacementSection, "cmd"};
inline constexpr SettingsEntry kPlacementX{kPlacementSection, "x"};
inline constexpr SettingsEntry kPlacementY{kPlacementSection, "y"};
inline constexpr SettingsEntry kPlacementWidth{kPlacementSection, "w"};
inline constexpr SettingsEntry kPlacementHeight{kPlacementSection, "h"};

// The letter each volume seen got, one entry a letter ("E" = "UUID=..."); and the folder each
// file dialog last opened in, one entry a dialog.
inline constexpr const char* kVolumesSection = "Volumes";
inline constexpr const char* kFoldersSection = "Folders";
