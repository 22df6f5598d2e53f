#pragma once

struct Workbench;

// One poll of the card drive for a page that shows card data: the drive is followed on the
// window's thread, and when the selection changed its \device.dat is read as a job, apart from
// the window, so that a slow or stalled card never freezes it. Returns the flags of
// DriveTracking::Poll.
unsigned PollCardApart(Workbench& bench);
