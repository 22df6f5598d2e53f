#pragma once
#include <atomic>
#include <cstddef>
#include <string>

// Shows how far a long piece of work has come and lets the user stop it. The work runs apart
// from the window (a job's thread, or the command line), which shows the count.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void Begin(const std::string& label, size_t total) = 0;
    // `done` of the total are finished; false once the user asked to stop.
    virtual bool Advance(size_t done) = 0;
    virtual void End() = 0;
    // Work that waits for something outside it (another store holding the card) before it can
    // begin: shown as a piece of work of its own, and said once where there is no dialog.
    virtual void BeginWaiting(const std::string& label) { Begin(label, 0); }
    // What the work under way does now ("writing", "reading back"), for those who follow it
    // without a dialog; the dialog's label stays.
    virtual void Phase(const char* phase) { (void)phase; }

    // The window is closing: the work under way, and any begun after it, stops at its next step
    // as it does on Cancel.
    virtual void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

private:
    std::atomic<bool> stopRequested_{false};
};

// True once the window asked the work to stop because it is closing. Work stopped so ends
// without a word on what it kept: nobody is left to read it.
bool StoppingForClose();

// True once the work under way was asked to stop, by Cancel or by the window closing: for work
// that has no steps to count, at the points where it could stop.
bool WorkStopped();

// One piece of work under the progress seam: begun when made, ended when it goes. Where no
// progress is set up, it never stops the work.
class ProgressScope {
public:
    ProgressScope(const std::string& label, size_t total);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    bool Advance(size_t done);
    void Phase(const char* phase) {
        if (progress_) progress_->Phase(phase);
    }

private:
    Progress* progress_;
};
