#pragma once
#include <functional>

struct Workbench;

// One poll of the card drive for a page that shows card data: the drive is followed on the
// window's thread, and when the selection changed its \device.dat is read as a job apart from
// the window, so that a slow or stalled card never freezes it. The read holds no long work: the
// window stays enabled and the focus where it is, and typing goes on. Its result is applied to
// the workbench on the window's thread when it arrives, and `applied` is called after; a result
// that comes after the person's own long work began (a load or store of the parameters, which
// has the block) is dropped, as is one overtaken by a newer read. Returns the flags of
// DriveTracking::Poll.
unsigned PollCardApart(Workbench& bench, const std::function<void()>& applied = {});
