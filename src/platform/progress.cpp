#include "platform/progress.h"

#include "platform/services.h"

ProgressScope::ProgressScope(const std::string& label, size_t total)
    : progress_(services().progress) {
    if (progress_) progress_->Begin(label, total);
}

ProgressScope::~ProgressScope() {
    if (progress_) progress_->End();
}

bool ProgressScope::Advance(size_t done) { return !progress_ || progress_->Advance(done); }
