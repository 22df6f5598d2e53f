/*
 * Converts the label texts between a LabelSet in memory and the fixed-size record of a file.
 * Encoding and decoding work on bytes alone and share one slot layout. Reading and writing move a
 * record without looking at its content, so a caller decodes what it has read to learn whether it
 * is a labels record.
 */
#include "labels/labels_file.h"

#include <algorithm>
#include <cstdio>

#include "cardstore/card_session.h"
#include "cardstore/replacing_file.h"
#include "platform/files.h"

namespace {
// Four bytes of head and fifteen slots of 16 make 4 + 15 * 16 = 244 bytes; text 2 starts at byte
// 36.
constexpr int kFirstSlot = 4;
constexpr int kSlotSize = 16;
}  // namespace

int LabelLimit(int index) { return index >= 13 ? 15 : 10; }

LabelSet DefaultLabels() {
    return {"ambient", "chilled",   "sparkling", "hot",        "CO2",
            "empty",   "classic",   "medium",    "1,0 l",      "0,5 l",
            "0,2 l",   "extra hot", "hot",       "Preheating", "Ready to use"};
}

LabelsRecord EncodeLabels(const LabelSet& labels) {
    LabelsRecord record{};
    record[0] = 8;
    record[1] = 1;
    for (int i = 0; i < LABEL_COUNT; ++i) {
        // A longer text is cut to its limit, at most 15 bytes, so each slot keeps a zero byte at
        // its end, where DecodeLabels stops.
        size_t n = std::min(labels[i].size(), static_cast<size_t>(LabelLimit(i)));
        std::copy_n(labels[i].begin(), n, record.begin() + kFirstSlot + kSlotSize * i);
    }
    return record;
}

std::optional<LabelSet> DecodeLabels(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] != 8 || data[1] != 1) return std::nullopt;
    size = std::min(size, static_cast<size_t>(LABELS_RECORD_SIZE));
    LabelSet labels;
    for (int i = 0; i < LABEL_COUNT; ++i) {
        size_t start = kFirstSlot + kSlotSize * i;
        size_t end = start;
        while (end < size && data[end] != 0) ++end;
        // In a record cut short, a slot that begins past the end gives an empty text.
        labels[i] = start < size ? std::string(data + start, data + end) : std::string();
    }
    return labels;
}

bool ReadLabelsFile(const std::string& path, LabelsRecord& record, size_t& size) {
    FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    record.fill(0);
    // A short file is no error: `size` tells how much was there and the rest stays zero.
    size = std::fread(record.data(), 1, record.size(), f);
    bool readError = std::ferror(f);
    std::fclose(f);
    return !readError;
}

int WriteLabelsFile(const CardSession& session, const std::string& path,
                    const LabelsRecord& record) {
    return WriteWholeFile(session, path, record.data(), record.size());
}

int WriteLabelsFile(const std::string& path, const LabelsRecord& record) {
    return WriteLabelsFile(CardSession(CardPlaceOf(path)), path, record);
}
