#pragma once
#include <string>

// Eleven short texts made from records 1 and 5 of the shared block, for the pages to show.
constexpr int SUMMARY_SLOTS = 11;

struct DeviceSummary {
    char texts[SUMMARY_SLOTS][16] = {};
};

DeviceSummary& SharedDeviceSummary();

// Sets every slot to the empty text.
void ClearDeviceSummary();

// Rebuilds the shared summary from the shared block; slots of absent records keep their texts.
void RebuildDeviceSummary();

// The text of slot i of the shared summary.
std::string SummarySlot(int i);
