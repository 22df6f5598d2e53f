#pragma once
#include <string>

#include "labels/labels_file.h"

class DriveTracking;
class Prompt;

// The steps behind the Labels page's buttons that do not touch a field. Each tells its outcome
// through the prompt it is handed.

// Reads and decodes the file into `labels`; "Could not read file!" or "Wrong labels file!"
// and false on failure, with `labels` unchanged.
bool LoadLabels(const std::string& path, LabelSet& labels, Prompt& prompt);

// Encodes and writes `labels`; `failureText` on failure, else "Labels written successfully".
bool SaveLabels(const std::string& path, const LabelSet& labels, const char* failureText,
                Prompt& prompt);

// The card's labels file, or "" with "SD card not inserted or no drive selected" shown.
std::string CardLabelsPath(const DriveTracking& drive, Prompt& prompt);
