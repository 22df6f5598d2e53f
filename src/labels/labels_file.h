#pragma once

class CardSession;
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// labels.dat: the fifteen display texts of the dispenser, 244 bytes.

constexpr int LABEL_COUNT = 15;
constexpr int LABELS_RECORD_SIZE = 244;

using LabelSet = std::array<std::string, LABEL_COUNT>;  // Windows-1252, one byte a character
using LabelsRecord = std::array<uint8_t, LABELS_RECORD_SIZE>;

// Most bytes text i may hold: 10, or 15 for the two preheating texts.
int LabelLimit(int index);

LabelSet DefaultLabels();

LabelsRecord EncodeLabels(const LabelSet& labels);

// The texts of a record of `size` bytes (bytes past the end read as zero), or nothing when
// the mark bytes are wrong or fewer than two bytes are present.
std::optional<LabelSet> DecodeLabels(const uint8_t* data, size_t size);

// Reads up to 244 bytes; false when the file cannot be opened or read.
bool ReadLabelsFile(const std::string& path, LabelsRecord& record, size_t& size);

// Writes the 244 bytes (on the card: and reads them back); 0, or the WholeFileResult of the
// replacing write when not all of them reached the medium (the old file is then left as it was).
int WriteLabelsFile(const CardSession& session, const std::string& path,
                    const LabelsRecord& record);
int WriteLabelsFile(const std::string& path, const LabelsRecord& record);
