#pragma once
#include <functional>

struct Workbench;

// One poll of the card drive for a page that shows card data: the drive is followed on the
// window's thread, and when the selection changed its \device.dat is read as a job apart from
// the window, so that a slow or stalled card never freezes it. The read holds no long work: the
// window stays enabled and the focus where it is, and typing goes on. Its result is applied to
// the workbench on the window's thread when it arrives (at the next poll, when long work holds
// the block then), and `applied` is called after. Returns the flags of DriveTracking::Poll.
unsigned PollCardApart(Workbench& bench, const std::function<void()>& applied = {});
