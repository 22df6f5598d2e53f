#pragma once
#include <functional>
#include <string>

class Prompt;

// Runs card work off the window's thread: `work` runs on a thread of its own while the window
// goes on painting and answering (the caller holds the window's long-work state, so that input
// that could change what the work uses is refused). The work's messages and questions go to
// `windowPrompt` on the window's thread and wait there for the answer, as before; its progress
// goes to the window's progress dialog, whose Cancel (or a close of the window) stops it at its
// next step. The work sees the drives as they were when it began. Returns when it has ended.
// Until the work shows progress of its own, the dialog (shown only when the work takes a while)
// says `label` with a busy bar, so that a slow card's single file is seen to be under way.
void RunJob(const std::function<void(Prompt& prompt)>& work, Prompt& windowPrompt,
            const std::string& label = "Please wait...");

// Runs `call` on the window's thread and waits for it: how a job shows what it has done so far
// (a slide that joined the list, fields filled from a download). Called on the window's thread
// it simply runs `call`.
void OnWindowThread(const std::function<void()>& call);
