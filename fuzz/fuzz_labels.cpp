// A labels file from anywhere: decoding, and encoding what was decoded.
#include "labels/labels_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto labels = DecodeLabels(data, size);
    if (!labels) return 0;
    LabelsRecord record = EncodeLabels(*labels);
    auto again = DecodeLabels(record.data(), record.size());
    if (!again) __builtin_trap();
    for (int i = 0; i < LABEL_COUNT; ++i)
        if ((*again)[i] != (*labels)[i].substr(0, static_cast<size_t>(LabelLimit(i))))
            __builtin_trap();
    return 0;
}
