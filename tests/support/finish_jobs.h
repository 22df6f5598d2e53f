#pragma once
#include <QElapsedTimer>
#include <QTest>

#include "ui/job_runner.h"

// Lets the window's event loop run until every job started from it has ended and its result
// was applied, as a person waits for the work to end. Timers and input scheduled meanwhile
// (a key at 200 ms, a message box's answer) are delivered as the work runs.
inline void FinishJobs(int timeoutMs = 60000) {
    QElapsedTimer waited;
    waited.start();
    while (JobsRunning() && waited.elapsed() < timeoutMs) QTest::qWait(5);
    QTest::qWait(5);  // what the last job's result queued for the window (a question) comes too
}
