/*
 * Starts a workbench with the default labels and a reset device block.
 */
#include "workbench/workbench.h"

Workbench::Workbench() : labels(DefaultLabels()) { DeviceBlockReset(deviceBlock); }
