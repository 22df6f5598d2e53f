/*
 * Hands the work to the reset or clear call of each module that holds process-wide data; new
 * shared state needs its own line here.
 */
#include "support/process_data.h"

#include "card/drive_tracking.h"
#include "device/device_block.h"
#include "device/device_summary.h"
#include "labels/shared_labels.h"
#include "params/parameter_set.h"
#include "slideshow/slide_list.h"

void ResetProcessData() {
    ResetDriveTracking();
    DeviceBlockReset(SharedDeviceBlock());
    ClearDeviceSummary();
    ResetParameterSet();
    SharedSlideList().Clear();
    ResetLabelSet();
}
