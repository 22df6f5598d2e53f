#pragma once
#include <string>

// Doubles for the platform seams and a scratch directory for the fuzz targets.
void InstallFuzzServices();

// A directory of this process's own, made once and emptied by ClearScratch.
const std::string& Scratch();
void ClearScratch();
