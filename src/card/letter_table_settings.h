#pragma once
#include "card/volume_letters.h"

class SettingsStore;

// The table of known volumes in the settings: section "Volumes", one entry per letter ("D" to
// "Z") holding "<last seen> <identity>", empty for a letter that no known volume owns.
LetterTable ReadLetterTable(SettingsStore& settings);
void WriteLetterTable(SettingsStore& settings, const LetterTable& table);
