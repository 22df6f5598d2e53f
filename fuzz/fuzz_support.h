#pragma once
#include <string>

class Prompt;

// Doubles for the platform seams and a scratch directory for the fuzz targets.
void InstallFuzzServices();

// A prompt that answers every message with its first button and shows nothing.
Prompt& QuietFuzzPrompt();

// A directory of this process's own, made once and emptied by ClearScratch.
const std::string& Scratch();
void ClearScratch();
