#pragma once
#include <functional>
#include <string>

class LongWork;
class Prompt;

// Starts card work off the window's thread and returns at once: `work` runs on a thread of its
// own while the window goes on painting and answering. For as long as it runs the window's long
// work (`busy`) is held, so that input that could change what the work uses is refused and a
// close waits for it. The work's messages and questions go to `windowPrompt` on the window's
// thread and wait there for the answer; its progress goes to the window's progress dialog, whose
// Cancel (or a close of the window) stops it at its next step. The work sees the drives as they
// were when it began. Until the work shows progress of its own, the dialog (shown only when the
// work takes a while) says `label` with a busy bar, so that a slow card's single file is seen
// to be under way. When the work has ended, `done` runs on the window's thread (the result is
// applied there), then the long work ends.
void RunJob(LongWork& busy, const std::function<void(Prompt& prompt)>& work, Prompt& windowPrompt,
            const std::string& label = "Please wait...", const std::function<void()>& done = {});

// Work the user did not start (the card poll's read): it runs apart from the window without
// holding its long work, showing nothing and asking nothing, and `done` runs on the window's
// thread when it has ended.
void RunQuietJob(const std::function<void()>& work, const std::function<void()>& done);

// True while a job started from the window's thread has not ended (its `done` not yet run).
bool JobsRunning();

// Waits for every job still running (the program ending). Their `done` no longer runs.
void WaitForJobs();

// Runs `call` on the window's thread and waits for it: how a job shows what it has done so far
// (a slide that joined the list, fields filled from a download). Called on the window's thread
// it simply runs `call`.
void OnWindowThread(const std::function<void()>& call);
