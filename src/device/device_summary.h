#pragma once
#include <string>

struct DeviceBlock;

// Eleven short texts made from records 1 and 5 of the device block, for the pages to show.
constexpr int SUMMARY_SLOTS = 11;

struct DeviceSummary {
    char texts[SUMMARY_SLOTS][16] = {};

    // The text of slot i.
    std::string Slot(int i) const { return texts[i]; }
};

// Sets every slot to the empty text.
void ClearDeviceSummary(DeviceSummary& summary);

// Rebuilds the summary from the block; slots of absent records keep their texts.
void RebuildDeviceSummary(DeviceSummary& summary, DeviceBlock& block);
