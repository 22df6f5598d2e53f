/*
 * Captions and message texts as UTF-8 literals, compiled into each file that includes them.
 */
#pragma once

// The program's string table.
constexpr const char* IDS_APP_NAME = "Ludrin";                  // 57344
constexpr const char* IDS_TAB_DEVICE = "Device";                // 129
constexpr const char* IDS_TAB_PARAMETER = "Parameter";          // 130
constexpr const char* IDS_TAB_IMAGES = "Images";                // 131
// A printf-style format that needs one string argument, unlike the plain captions.
constexpr const char* IDS_DELETE_IMAGE = "Delete image '%s'?";  // 132
constexpr const char* IDS_TAB_LABELS = "Labels";                // 133
constexpr const char* IDS_TAB_CARDS = "Cards";
