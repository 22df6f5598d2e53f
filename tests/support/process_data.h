#pragma once

// Puts every piece of process-wide data back to its start-up state: the selected and loaded
// drive, the device block and summary, the parameter set, the slide list and the labels.
void ResetProcessData();
