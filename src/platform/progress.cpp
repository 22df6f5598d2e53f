#include "platform/progress.h"

#include "platform/services.h"

ProgressScope::ProgressScope(const std::string& label, size_t total)
    : progress_(CurrentProgress()) {
    if (progress_) progress_->Begin(label, total);
}

ProgressScope::~ProgressScope() {
    if (progress_) progress_->End();
}

bool StoppingForClose() { return CurrentProgress() && CurrentProgress()->StopRequested(); }

bool WorkStopped() {
    Progress* progress = CurrentProgress();
    return progress && (progress->StopRequested() || !progress->Advance(0));
}

bool ProgressScope::Advance(size_t done) {
    if (!progress_) return true;
    // Asked every step, so that the dialog and the window go on painting while it stops.
    bool goOn = progress_->Advance(done);
    return goOn && !progress_->StopRequested();
}
