/*
 * Keeps one label set for the whole process, filled with the defaults on first use.
 */
#include "labels/shared_labels.h"

LabelSet& SharedLabelSet() {
    static LabelSet labels = DefaultLabels();
    return labels;
}

void ResetLabelSet() { SharedLabelSet() = DefaultLabels(); }
