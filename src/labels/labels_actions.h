#pragma once
#include <string>

#include "labels/labels_file.h"
#include "stores/store_result.h"

class DriveTracking;
class Prompt;

// The steps behind the Labels page's buttons that do not touch a field, and the texts of its
// fields as they are stored and shown. Each tells its outcome through the prompt it is handed.

// Reads and decodes the file into `labels`; "Could not read file!" or "Wrong labels file!"
// and false on failure, with `labels` unchanged.
bool LoadLabels(const std::string& path, LabelSet& labels, Prompt& prompt);

// Encodes and writes `labels`; `failureText` on failure, else "Labels written successfully".
// Tells the outcome as it happens and returns it.
StoreResult SaveLabels(const std::string& path, const LabelSet& labels, const char* failureText,
                       Prompt& prompt);

// The card's labels file, or "" with "SD card not inserted or no drive selected" shown.
std::string CardLabelsPath(const DriveTracking& drive, Prompt& prompt);

// A text as typed (UTF-8) as the bytes stored for it, in Windows-1252. False after showing why
// it cannot be stored: "The character '%s' can not be stored in a label" for the first
// character that code page has no byte for, or "Please enter no more than %d characters." when
// it takes more than `limit` bytes.
bool StoredLabelText(const std::string& typed, int limit, std::string& stored, Prompt& prompt);

// A stored text as it is shown (UTF-8).
std::string ShownLabelText(const std::string& stored);
